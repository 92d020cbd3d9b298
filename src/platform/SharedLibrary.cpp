#include "platform/SharedLibrary.h"

#include <dlfcn.h>
#include <string>

namespace platform {

namespace {

    // dlerror's text for the call that just failed; it says nothing twice, so it is read once.
    std::string loaderReason(const std::string& otherwise)
    {
        const char* reason = dlerror();
        return reason ? std::string(reason) : otherwise;
    }

} // namespace

SharedLibrary::SharedLibrary(const char* file)
    : m_file(QString::fromLocal8Bit(file))
    , m_handle(dlopen(file, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
{
    if (!m_handle)
        throw SharedLibraryError(loaderReason(std::string("cannot load ") + file),
            QStringLiteral("程序库 %1 未能载入（未安装或已损坏）").arg(m_file));
}

void SharedLibrary::Release::operator()(void* handle) const { dlclose(handle); }

void* SharedLibrary::symbol(const char* name) const
{
    // A function's address is never null, so null alone says it is missing; the reason is the
    // loader's, from a slate cleared of any earlier failure.
    dlerror();
    void* address = dlsym(m_handle.get(), name);
    if (!address) {
        throw SharedLibraryError(loaderReason(std::string("no function ") + name),
            QStringLiteral("程序库 %1 中没有函数 %2").arg(m_file, QString::fromLatin1(name)));
    }
    return address;
}

} // namespace platform
