#pragma once

#include "platform/ui/Dialogs.h"
#include "printdll/Quillon.h"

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

    // The visible preview windows, whoever made them.
    static QList<QWidget*> previews()
    {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->windowTitle() == QStringLiteral("数据打印"))
                out << w;
        }
        return out;
    }
    // Closes them and lets them go.
    static void closePreviews()
    {
        for (QWidget* w : previews())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir m_dir;
    ui::DialogScript dialogs;
};

} // namespace quillontest
