#pragma once

// For a test that kills a program in the middle of its work: the program is this test program,
// started again to run the same test alone, which takes the child's way when it finds a variable
// in its environment.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

// Starts this test program in `child`, running only the test now running, with `variable` set to
// `value` in its environment and its output channels as `channels` says.
inline void startThisTestAgain(
    QProcess& child, const QString& variable, const QString& value, QProcess::ProcessChannelMode channels)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(variable, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(channels);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=%1.%2")
                .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name())) });
}

} // namespace testsupport
