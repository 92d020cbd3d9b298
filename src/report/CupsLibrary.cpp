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
            // The loader's reason is in the machine's English: the log keeps it, the shop reads what is missing.
            qWarning("libcups not loaded: %s", e.what());
            throw unavailable(e.shown());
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
    } catch (const platform::SharedLibraryError& e) {
        throw unavailable(e.shown());
    }
}

const CupsLibrary& CupsLibrary::instance()
{
    static const CupsLibrary library;
    return library;
}

} // namespace report
