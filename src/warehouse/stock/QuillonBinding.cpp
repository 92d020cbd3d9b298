#include "warehouse/stock/QuillonBinding.h"

#include <dlfcn.h>

namespace warehouse {

QuillonBinding::QuillonBinding(QString libraryName)
    : m_libraryName(std::move(libraryName))
{
}

// The library holds live windows and is never unloaded.
QuillonBinding::~QuillonBinding() = default;

QuillonBinding& QuillonBinding::instance()
{
    static QuillonBinding binding;
    return binding;
}

void* QuillonBinding::function(const char* name, void*& slot)
{
    if (slot)
        return slot;
    if (!m_handle) {
        m_handle = dlopen(m_libraryName.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle)
            throw QuillonUnavailable(dlerror());
    }
    slot = dlsym(m_handle, name);
    if (!slot)
        throw QuillonUnavailable(std::string("no function ") + name + " in the print-preview library");
    return slot;
}

std::int32_t QuillonBinding::ClearPrintData()
{
    return reinterpret_cast<std::int32_t (*)()>(function("ClearPrintData", m_clear))();
}

std::int32_t QuillonBinding::SetPrintDataWidth(std::int32_t columns)
{
    return reinterpret_cast<std::int32_t (*)(std::int32_t)>(function("SetPrintDataWidth", m_width))(columns);
}

std::int32_t QuillonBinding::AddPrintData(const QString& text)
{
    auto* call = reinterpret_cast<std::int32_t (*)(const char*)>(function("AddPrintData", m_add));
    return call(text.toUtf8().constData());
}

std::int32_t QuillonBinding::ShowPrint(const QString& title)
{
    auto* call = reinterpret_cast<std::int32_t (*)(const char*)>(function("ShowPrint", m_show));
    return call(title.toUtf8().constData());
}

std::int32_t QuillonBinding::SaveToFile()
{
    return reinterpret_cast<std::int32_t (*)()>(function("SaveToFile", m_save))();
}

} // namespace warehouse
