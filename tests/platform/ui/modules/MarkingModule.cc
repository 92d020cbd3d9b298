// A stand-in for a certificate module (PKCS #11) a colleague names in a certificate store: loaded
// into a process, it leaves a mark at the path QV_MODULE_MARK names, and does nothing else.

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

[[gnu::constructor]] void markLoaded()
{
    const char* mark = std::getenv("QV_MODULE_MARK");
    if (!mark)
        return;
    const int fd = ::open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace
