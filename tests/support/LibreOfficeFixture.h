// The fixture of a test that runs the program's own LibreOffice: skipped where none is installed,
// in a data folder of the test's own.
#pragma once

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testsupport {

// `Base` (a fixture) with a data folder of the test's own as $QUORVELLA_HOME: the program keeps its
// LibreOffice profiles there, never in the developer's data folder, and a test starts from none.
// The test is skipped where LibreOffice is not installed.
template <typename Base> class WithLibreOffice : public Base {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            GTEST_SKIP() << "LibreOffice is not installed";
        Base::SetUp();
        ASSERT_TRUE(m_home.isValid());
        qputenv("QUORVELLA_HOME", m_home.path().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("QUORVELLA_HOME");
        Base::TearDown();
    }

    QTemporaryDir m_home;
};

} // namespace testsupport
