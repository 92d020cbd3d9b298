#pragma once

// The program's side of the print-preview library libquillon.so: the library is loaded by name
// (the program's own folder first, through its RUNPATH) at the first call of any of its functions,
// and each function is looked up by name at its own first call. A library or function that cannot
// be found makes the call fail with QuillonUnavailable instead of stopping the program. Texts go to
// the library in the system's code page, UTF-8.

#include <QString>
#include <cstdint>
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
    void* function(const char* name, void*& slot);

    QString m_libraryName;
    void* m_handle = nullptr;
    void* m_clear = nullptr;
    void* m_width = nullptr;
    void* m_add = nullptr;
    void* m_show = nullptr;
    void* m_save = nullptr;
};

} // namespace warehouse
