#pragma once

// A shared library loaded while the program runs rather than with it (dlopen), so that what it
// brings costs nothing until it is first needed, and its functions looked up by name (dlsym).
// Every symbol is bound when the library loads (RTLD_NOW) and kept from the rest of the program
// (RTLD_LOCAL). A library once loaded stays for the rest of the process (RTLD_NODELETE): its code
// may still run after the object that loaded it has gone (a thread's destructors, a window, a
// connection), so the object gives its handle back when it goes, and the code stays mapped.
// Failures throw SharedLibraryError with the dynamic loader's own reason, which names the file or
// the function it could not find; callers word it for their own readers.

#include <memory>
#include <stdexcept>
#include <type_traits>

namespace platform {

class SharedLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
    std::unique_ptr<void, Release> m_handle;
};

} // namespace platform
