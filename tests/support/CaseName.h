// A table row's reason as a test name, so the name CTest registers stays the same from one listing
// to the next.
#pragma once

#include <cctype>
#include <string>

namespace testsupport {

// "a frame over the bottom edge moves up" gives "AFrameOverTheBottomEdgeMovesUp": each word
// capitalised, everything but ASCII letters and digits dropped. Without a name of its own, a row
// is listed by its index and its value printed beside it, and CTest names the test after that
// value: for a struct, its bytes, pointers and all, which differ at every run.
inline std::string caseName(const char* why)
{
    std::string name;
    bool wordStart = true;
    for (const char* c = why; *c; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (!std::isalnum(byte) || byte >= 0x80) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(byte)) : static_cast<char>(byte);
        wordStart = false;
    }
    return name;
}

} // namespace testsupport
