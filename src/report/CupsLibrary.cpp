#include "report/CupsLibrary.h"

#include <QString>

#include <dlfcn.h>

namespace report {

namespace {

    CupsUnavailable unavailable(const QString& reason)
    {
        return CupsUnavailable(QStringLiteral("无法载入 CUPS 的程序库：%1").arg(reason).toStdString());
    }

} // namespace

// libcups keeps data per thread whose destructors run when a thread ends, after the handle may have
// been closed: RTLD_NODELETE keeps its code mapped for them.
CupsLibrary::CupsLibrary(const char* libraryName)
    : m_handle(dlopen(libraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
{
    if (!m_handle)
        throw unavailable(QString::fromLocal8Bit(dlerror()));
    resolve(getNamedDest, "cupsGetNamedDest");
    resolve(copyDestInfo, "cupsCopyDestInfo");
    resolve(getDestMediaCount, "cupsGetDestMediaCount");
    resolve(getDestMediaByIndex, "cupsGetDestMediaByIndex");
    resolve(findDestSupported, "cupsFindDestSupported");
    resolve(freeDests, "cupsFreeDests");
    resolve(freeDestInfo, "cupsFreeDestInfo");
    resolve(lastErrorString, "cupsLastErrorString");
    resolve(findAttribute, "ippFindAttribute");
    resolve(getRange, "ippGetRange");
    resolve(getCount, "ippGetCount");
    resolve(getCollection, "ippGetCollection");
}

CupsLibrary::~CupsLibrary() = default;

void CupsLibrary::Close::operator()(void* handle) const { dlclose(handle); }

template <typename Function> void CupsLibrary::resolve(Function& slot, const char* name)
{
    slot = reinterpret_cast<Function>(dlsym(m_handle.get(), name));
    if (!slot)
        throw unavailable(QStringLiteral("其中没有函数 %1").arg(QString::fromLatin1(name)));
}

const CupsLibrary& CupsLibrary::instance()
{
    static const CupsLibrary library;
    return library;
}

} // namespace report
