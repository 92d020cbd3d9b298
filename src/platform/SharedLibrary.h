#pragma once

// A shared library loaded while the program runs rather than with it (dlopen), so that what it
// brings costs nothing until it is first needed, and its functions looked up by name (dlsym).
// Every symbol is bound when the library loads (RTLD_NOW) and kept from the rest of the program
// (RTLD_LOCAL). A library once loaded stays for the rest of the process (RTLD_NODELETE): its code
// may still run after the object that loaded it has gone (a thread's destructors, a window, a
// connection), so the object gives its handle back when it goes, and the code stays mapped.
// Failures throw SharedLibraryError with the dynamic loader's own reason, which names the file or
// the function it could not find, for the log, and the same in the shop's words for a message.

#include <QString>

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace platform {

class SharedLibraryError : public std::runtime_error {
public:
    // `reason`: the loader's own text (English, in the machine's words), for the log; `shown`: what
    // is missing, in the shop's words.
    SharedLibraryError(const std::string& reason, QString shown)
        : std::runtime_error(reason)
        , m_shown(std::move(shown))
    {
    }
    const QString& shown() const { return m_shown; }

private:
    QString m_shown;
};

class SharedLibrary {
public:
    // `file` as dlopen takes it: a path, or a name the loader looks for (the program's RUNPATH, then
    // the system's folders). Throws SharedLibraryError when it cannot be loaded.
    explicit SharedLibrary(const char* file);

    // The function `name` as a pointer of type `Function`, which the caller states exactly as the
    // library declares it. Throws SharedLibraryError when the library has no such function.
    template <typename Function> Function function(const char* name) const
    {
        static_assert(std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>>,
            "a function is looked up as a pointer to a function");
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    void* symbol(const char* name) const;

    struct Release {
        void operator()(void* handle) const;
    };
    QString m_file; // as the loader was asked for it, for the shop's words
    std::unique_ptr<void, Release> m_handle;
};

} // namespace platform
