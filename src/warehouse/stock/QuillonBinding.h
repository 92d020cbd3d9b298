#pragma once

// The program's side of the print-preview library libquillon.so: the library is loaded by name
// (the program's own folder first, through its RUNPATH) at the first call of any of its functions,
// and each function is looked up by name at its own first call. A library or function that cannot
// be found makes the call fail with QuillonUnavailable instead of stopping the program. Texts go to
// the library in the system's code page, UTF-8.

#include "platform/SharedLibrary.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace warehouse {

class QuillonUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class QuillonBinding {
public:
    // `libraryName` as dlopen takes it; tests name a library that does not exist.
    explicit QuillonBinding(QString libraryName = QStringLiteral("libquillon.so"));
    ~QuillonBinding();
    QuillonBinding(const QuillonBinding&) = delete;
    QuillonBinding& operator=(const QuillonBinding&) = delete;

    std::int32_t ClearPrintData();
    std::int32_t SetPrintDataWidth(std::int32_t columns);
    std::int32_t AddPrintData(const QString& text);
    std::int32_t ShowPrint(const QString& title);
    std::int32_t SaveToFile();

    // The binding the program uses.
    static QuillonBinding& instance();

private:
    // The function `name`, looked up into `slot` at its first call.
    template <typename Function> Function function(const char* name, Function& slot);

    QString m_libraryName;
    std::optional<platform::SharedLibrary> m_library;
    std::int32_t (*m_clear)() = nullptr;
    std::int32_t (*m_width)(std::int32_t) = nullptr;
    std::int32_t (*m_add)(const char*) = nullptr;
    std::int32_t (*m_show)(const char*) = nullptr;
    std::int32_t (*m_save)() = nullptr;
};

} // namespace warehouse
