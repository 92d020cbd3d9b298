// A system call a signal interrupted is made again; any other answer is the caller's.
#include "platform/process/Interrupted.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct Answer {
    int result;
    int error;
};

struct InterruptedCase {
    const char* name;
    std::vector<Answer> answers;
    int calls;
    int result;
    int error;
};

TEST(InterruptedTest, OnlyAnInterruptedCallIsMadeAgain)
{
    const InterruptedCase cases[] = {
        { "answered at once", { { 7, 0 } }, 1, 7, 0 },
        { "interrupted twice, then answered", { { -1, EINTR }, { -1, EINTR }, { 3, 0 } }, 3, 3, 0 },
        { "interrupted, then refused", { { -1, EINTR }, { -1, EACCES } }, 2, -1, EACCES },
        { "refused at once", { { -1, EAGAIN }, { 5, 0 } }, 1, -1, EAGAIN },
        { "an end of file is an answer", { { 0, EINTR }, { 5, 0 } }, 1, 0, EINTR },
    };
    for (const InterruptedCase& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        const int result = process::retryInterrupted([&] {
            const Answer& answer = c.answers.at(size_t(calls++));
            errno = answer.error;
            return answer.result;
        });
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(errno, c.error);
    }
}

} // namespace
