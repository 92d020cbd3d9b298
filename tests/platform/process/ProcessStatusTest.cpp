// A field of a process's status is read by its whole name, its values split at white space.

#include "platform/process/ProcessStatus.h"
#include "support/EndedProcess.h"

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <unistd.h>

namespace {

const QByteArray Status = "Name:\tsoffice.bin\n"
                          "Tgid:\t4711\n"
                          "Pid:\t4711\n"
                          "PPid:\t4700\n"
                          "NSpid:\t4711\t3\n"
                          "NSpgid:\t4700\t1\n"
                          "Threads:\t12\n"
                          "SigQ:\t0/63412\n"
                          "Cpus_allowed_list:\t\n"
                          "voluntary_ctxt_switches:\t150";

struct FieldCase {
    const char* name;
    const char* key;
    QList<QByteArray> values;
};

void PrintTo(const FieldCase& row, std::ostream* out) { *out << row.name; }

class StatusFieldTest : public ::testing::TestWithParam<FieldCase> { };

TEST_P(StatusFieldTest, IsReadByItsWholeName)
{
    EXPECT_EQ(process::statusField(Status, GetParam().key), GetParam().values);
}

const FieldCase FieldCases[] = {
    { "OneValue", "Threads", { "12" } },
    { "EachNamespacesNumber", "NSpid", { "4711", "3" } },
    { "NotTheFieldItsNameEndsAnother", "Pid", { "4711" } },
    { "NotTheFieldItsNameBegins", "NS", {} },
    { "NotTheFieldThatSaysItsName", "Name", { "soffice.bin" } },
    { "NoneOfAnEmptyField", "Cpus_allowed_list", {} },
    { "TheLastLineWithoutItsEnd", "voluntary_ctxt_switches", { "150" } },
    { "NoneOfAMissingField", "Uid", {} },
    { "NoneOfAValueTakenForAName", "4711", {} },
};

INSTANTIATE_TEST_SUITE_P(Fields, StatusFieldTest, ::testing::ValuesIn(FieldCases),
    [](const ::testing::TestParamInfo<FieldCase>& row) { return std::string(row.param.name); });

// A live process's status is read; an ended one's, and no process's, is none.
TEST(ProcessStatusTest, IsReadOfALiveProcessAlone)
{
    EXPECT_EQ(process::statusField(qint64(::getpid()), "Pid"), QList<QByteArray> { QByteArray::number(::getpid()) });
    EXPECT_EQ(process::statusField(qint64(::getpid()), "PPid"), QList<QByteArray> { QByteArray::number(::getppid()) });
    EXPECT_TRUE(process::statusField(qint64(testsupport::endedProcess()), "Pid").isEmpty());
    EXPECT_TRUE(process::statusField(qint64(0), "Pid").isEmpty());
    EXPECT_TRUE(process::statusField(qint64(-1), "Pid").isEmpty());
}

} // namespace
