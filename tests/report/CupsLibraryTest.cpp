// libcups loaded at its first use: the library on this machine has every function the queue's
// papers need, and a library that cannot stand in for it is refused in the operator's words.

#include "report/CupsLibrary.h"

#include <gtest/gtest.h>
#include <ostream>

using report::CupsLibrary;
using report::CupsUnavailable;

TEST(LibcupsLoadTest, TheInstalledLibcupsHasEveryFunction)
{
    // Each function is looked up by its name when the library loads: a misspelt or vanished one
    // throws here.
    EXPECT_NO_THROW(CupsLibrary::instance());
}

struct NotLibcups {
    const char* library;
    const char* message; // what the refusal says
};

void PrintTo(const NotLibcups& c, std::ostream* os) { *os << c.library; }

class LibcupsRefusalTest : public ::testing::TestWithParam<NotLibcups> { };

TEST_P(LibcupsRefusalTest, RefusedWithTheReason)
{
    try {
        CupsLibrary library(GetParam().library);
        FAIL() << "loaded " << GetParam().library;
    } catch (const CupsUnavailable& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8(GetParam().message));
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibcupsRefusalTest,
    ::testing::Values(
        // Not on the machine: the file named, in the shop's words (the loader's English goes to the log).
        NotLibcups { "libcups-not-installed.so.2",
            "无法载入 CUPS 的程序库：程序库 libcups-not-installed.so.2 未能载入（未安装或已损坏）" },
        // A library that loads but has none of libcups' functions: the first one missed is named.
        NotLibcups { "libz.so.1", "无法载入 CUPS 的程序库：程序库 libz.so.1 中没有函数 cupsGetNamedDest" }));
