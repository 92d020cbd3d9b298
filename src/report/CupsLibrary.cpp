#include "report/CupsLibrary.h"

#include <QString>

namespace report {

namespace {

    CupsUnavailable unavailable(const QString& reason)
    {
        return CupsUnavailable(QStringLiteral("无法载入 CUPS 的程序库：%1").arg(reason).toStdString());
    }

    // libcups keeps data per thread whose destructors run when a thread ends, after this object may
    // have gone: the library stays loaded for them (platform::SharedLibrary).
    platform::SharedLibrary load(const char* libraryName)
    {
        try {
            return platform::SharedLibrary(libraryName);
        } catch (const platform::SharedLibraryError& e) {
            throw unavailable(QString::fromLocal8Bit(e.what()));
        }
    }

} // namespace

CupsLibrary::CupsLibrary(const char* libraryName)
    : m_library(load(libraryName))
{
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

template <typename Function> void CupsLibrary::resolve(Function& slot, const char* name)
{
    try {
        slot = m_library.function<Function>(name);
    } catch (const platform::SharedLibraryError&) {
        throw unavailable(QStringLiteral("其中没有函数 %1").arg(QString::fromLatin1(name)));
    }
}

const CupsLibrary& CupsLibrary::instance()
{
    static const CupsLibrary library;
    return library;
}

} // namespace report
