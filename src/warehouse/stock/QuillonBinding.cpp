/*
 * Forwards each print call to a library function through a pointer that is found once and kept.
 * Every wrapper goes through function(), which loads the library if needed and stores the pointer
 * in that wrapper's own slot; instance() shares one binding among its callers.
 */
#include "warehouse/stock/QuillonBinding.h"

namespace warehouse {

QuillonBinding::QuillonBinding(QString libraryName)
    : m_libraryName(std::move(libraryName))
{
}

// The library holds live windows and stays loaded when the binding goes (platform::SharedLibrary).
QuillonBinding::~QuillonBinding() = default;

QuillonBinding& QuillonBinding::instance()
{
    static QuillonBinding binding;
    return binding;
}

// A failed load leaves m_library empty and a failed lookup leaves the slot null, so the next call
// tries again.
template <typename Function> Function QuillonBinding::function(const char* name, Function& slot)
{
    if (slot)
        return slot;
    if (!m_library) {
        try {
            m_library.emplace(m_libraryName.toLocal8Bit().constData());
        } catch (const platform::SharedLibraryError& e) {
            throw QuillonUnavailable(e.what());
        }
    }
    try {
        slot = m_library->function<Function>(name);
    } catch (const platform::SharedLibraryError&) {
        throw QuillonUnavailable(std::string("no function ") + name + " in the print-preview library");
    }
    return slot;
}

std::int32_t QuillonBinding::ClearPrintData() { return function("ClearPrintData", m_clear)(); }

std::int32_t QuillonBinding::SetPrintDataWidth(std::int32_t columns)
{
    return function("SetPrintDataWidth", m_width)(columns);
}

std::int32_t QuillonBinding::AddPrintData(const QString& text)
{
    // The UTF-8 buffer is a temporary that lives only until the call returns.
    return function("AddPrintData", m_add)(text.toUtf8().constData());
}

std::int32_t QuillonBinding::ShowPrint(const QString& title)
{
    return function("ShowPrint", m_show)(title.toUtf8().constData());
}

std::int32_t QuillonBinding::SaveToFile() { return function("SaveToFile", m_save)(); }

} // namespace warehouse
