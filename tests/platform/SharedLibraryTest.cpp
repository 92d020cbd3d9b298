// Libraries loaded by name while the program runs: a real one loads and its function runs, a
// library or function that is not there is refused with a reason that names it, and a library once
// loaded stays when the object that loaded it goes.
#include "platform/SharedLibrary.h"
#include "support/CaseName.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <ostream>

using platform::SharedLibrary;
using platform::SharedLibraryError;

namespace {

TEST(SharedLibraryTest, ASystemLibraryLoadsAndItsFunctionRuns)
{
    const SharedLibrary libm("libm.so.6");
    const auto hypotenuse = libm.function<double (*)(double, double)>("hypot");
    EXPECT_EQ(hypotenuse(3.0, 4.0), 5.0);
}

struct Missing {
    const char* why;
    const char* file;
    const char* function; // looked up once the file has loaded
    const char* named; // what the reason must name
    QString shown; // what the shop is told
};

void PrintTo(const Missing& c, std::ostream* os) { *os << c.why; }

class SharedLibraryMissingTest : public ::testing::TestWithParam<Missing> { };

TEST_P(SharedLibraryMissingTest, IsRefusedWithAReasonThatNamesIt)
{
    const Missing& c = GetParam();
    try {
        const SharedLibrary library(c.file);
        library.function<void (*)()>(c.function);
        FAIL() << "found " << c.function << " in " << c.file;
    } catch (const SharedLibraryError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(c.named));
        EXPECT_EQ(e.shown(), c.shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedLibraryMissingTest,
    ::testing::Values(Missing { "a library not on the machine", "libquorvella-not-installed.so.1", "anything",
                          "libquorvella-not-installed.so.1",
                          QStringLiteral("程序库 libquorvella-not-installed.so.1 未能载入（未安装或已损坏）") },
        // A file from outside named as a library is read by the loader, which refuses it.
        Missing { "a file that is no library", QV_SOURCE_DIR "/README.md", "anything", QV_SOURCE_DIR "/README.md",
            QStringLiteral("程序库 " QV_SOURCE_DIR "/README.md 未能载入（未安装或已损坏）") },
        Missing { "a function the library lacks", "libm.so.6", "quorvellaNoSuchFunction", "quorvellaNoSuchFunction",
            QStringLiteral("程序库 libm.so.6 中没有函数 quorvellaNoSuchFunction") }),
    [](const ::testing::TestParamInfo<Missing>& paramInfo) { return testsupport::caseName(paramInfo.param.why); });

// libcups, say, runs code of its own in a thread's destructors after its user has gone: the library
// stays loaded once the object is gone. The test's own program never loads it otherwise.
TEST(SharedLibraryTest, ALoadedLibraryStaysWhenItsObjectGoes)
{
    const char* file = "libcups.so.2";
    ASSERT_EQ(dlopen(file, RTLD_NOW | RTLD_NOLOAD), nullptr) << file << " was loaded before the test";
    {
        const SharedLibrary library(file);
    }
    void* stillThere = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(stillThere, nullptr);
    if (stillThere)
        dlclose(stillThere);
}

} // namespace
