// The print library on a scratch folder with the dialog script, an empty buffer and no preview open.
#pragma once

#include "platform/ui/Dialogs.h"
#include "printdll/Quillon.h"
#include "printdll/QuillonPreviews.h"
#include "support/DialogScript.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace quillontest {

// The library needs no database: a scratch folder, the dialog script, and an empty buffer and no
// preview at the start and the end of each test.
class QuillonFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        quillon::ClearPrintData();
    }
    void TearDown() override
    {
        closePreviews();
        quillon::ClearPrintData();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    static QList<QWidget*> previews() { return quillontest::previews(); }
    static void closePreviews() { quillontest::closePreviews(); }
    QTemporaryDir m_dir;
    testsupport::DialogScript dialogs;
};

} // namespace quillontest
