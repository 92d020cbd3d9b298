#pragma once

// libcups, loaded at the first call that needs it rather than with the program: linking it would
// load it and the dozen libraries behind it (TLS, Kerberos, Avahi, D-Bus) at every start, before
// the login window, for the few calls a template print makes. The functions are the headers' own
// declarations as typed pointers, looked up once when the library loads. A library that cannot be
// loaded, or that lacks one of them, makes the load throw CupsUnavailable, whose text says so in
// the words shown to the operator.

#include "platform/SharedLibrary.h"

#include <cups/cups.h>

#include <stdexcept>

namespace report {

class CupsUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CupsLibrary {
public:
    // `libraryName` as dlopen takes it; tests name libraries that are not libcups. Throws CupsUnavailable.
    explicit CupsLibrary(const char* libraryName = "libcups.so.2");
    CupsLibrary(const CupsLibrary&) = delete;
    CupsLibrary& operator=(const CupsLibrary&) = delete;

    // The library the program uses, loaded at the first call; a call after a failed load tries again.
    // Throws CupsUnavailable.
    static const CupsLibrary& instance();

    decltype(&::cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&::cupsCopyDestInfo) copyDestInfo = nullptr;
    decltype(&::cupsGetDestMediaCount) getDestMediaCount = nullptr;
    decltype(&::cupsGetDestMediaByIndex) getDestMediaByIndex = nullptr;
    decltype(&::cupsFindDestSupported) findDestSupported = nullptr;
    decltype(&::cupsFreeDests) freeDests = nullptr;
    decltype(&::cupsFreeDestInfo) freeDestInfo = nullptr;
    decltype(&::cupsLastErrorString) lastErrorString = nullptr;
    decltype(&::ippFindAttribute) findAttribute = nullptr;
    decltype(&::ippGetRange) getRange = nullptr;
    decltype(&::ippGetCount) getCount = nullptr;
    decltype(&::ippGetCollection) getCollection = nullptr;

private:
    template <typename Function> void resolve(Function& slot, const char* name);

    platform::SharedLibrary m_library;
};

} // namespace report
