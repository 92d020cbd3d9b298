// 取消 of 读取全部数据 on the program's own progress dialog, as the operator gives it: the dialog's
// button pressed with the mouse, Escape, or the dialog closed, while a long import runs.
#include "orders/Frm_khgl.h"

#include "orders/OrdersSampleFiles.h"
#include "orders/OrdersTestHelpers.h"
#include "support/ProgressScript.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using orderstest::OrdersWindowFixture;

// Long enough that the run lets the events through many times before its end.
constexpr int Orders = 30000;

enum class Way { Click, PressThenReleaseLater, PressWhileTheActivationMoves, Escape, CloseDialog };

struct CancelCase {
    const char* name;
    Way way;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class OrdersImportCancelTest : public OrdersWindowFixture, public ::testing::WithParamInterface<CancelCase> {
protected:
    void SetUp() override
    {
        OrdersWindowFixture::SetUp();
        // Installing a second script and dropping it leaves none: the real progress dialog opens.
        {
            const testsupport::ProgressScript none;
        }
    }

    static QProgressDialog* progressDialog()
    {
        return qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
    }
};

TEST_P(OrdersImportCancelTest, TheOperatorsCancelStoresNothingAndSaysNothing)
{
    insert("已有");
    open();
    const QString file = home() + QStringLiteral("/sheet1.csv");
    orderstest::writeCsv(file, orderstest::sampleSheet(Orders));
    dialogs.fileName(file);
    window->XPFrame10->But读取Excel->click();
    ASSERT_TRUE(window->holdsWorkbook());
    window->XPFrame10->Text_qsdu->setText("2");
    dialogs.messages.clear();

    // Looks at the dialog each time the run lets the events through; acts once a third is stored.
    int step = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QProgressDialog* dialog = progressDialog();
        if (!dialog || !dialog->isVisible())
            return;
        auto* button = dialog->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        if (step == 0 && dialog->value() < Orders / 3)
            return;
        switch (GetParam().way) {
        case Way::Click:
            QTest::mouseClick(button, Qt::LeftButton);
            watch.stop();
            break;
        case Way::PressThenReleaseLater:
            // The button is let go at a later look, as a hand lets go after the run moved on.
            if (step == 0) {
                QTest::mousePress(button, Qt::LeftButton);
            } else {
                QTest::mouseRelease(button, Qt::LeftButton);
                watch.stop();
            }
            break;
        case Way::PressWhileTheActivationMoves:
            // A window manager may hand the activation to another window as the press arrives
            // (openbox does, while the run holds the events back); the button is then let go.
            if (step == 0) {
                QTest::mousePress(button, Qt::LeftButton);
                window->activateWindow();
            } else {
                QTest::mouseRelease(button, Qt::LeftButton);
                watch.stop();
            }
            break;
        case Way::Escape:
            QTest::keyClick(dialog, Qt::Key_Escape);
            watch.stop();
            break;
        case Way::CloseDialog:
            dialog->close();
            watch.stop();
            break;
        }
        ++step;
    });
    watch.start();
    window->XPFrame10->XPBut读取全部->click();
    watch.stop();

    EXPECT_GT(step, 0) << "the run ended before the operator could act";
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(" | ").toStdString();
    const QStringList names = storedNames();
    EXPECT_EQ(names.size(), 1) << "rows stored";
    EXPECT_EQ(names.value(0), "已有");
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), "2");
    EXPECT_FALSE(window->XPFrame10->busy());
    EXPECT_EQ(progressDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, OrdersImportCancelTest,
    ::testing::Values(CancelCase { "Click", Way::Click },
        CancelCase { "PressThenReleaseLater", Way::PressThenReleaseLater },
        CancelCase { "PressWhileTheActivationMoves", Way::PressWhileTheActivationMoves },
        CancelCase { "Escape", Way::Escape }, CancelCase { "CloseDialog", Way::CloseDialog }),
    [](const ::testing::TestParamInfo<CancelCase>& param) { return std::string(param.param.name); });

} // namespace
