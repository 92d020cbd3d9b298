// The waybill window as an operator meets it the first time: an item and a receiver picked from
// their lists, a box dragged into place on the form, the layout saved, a waybill printed, and the
// window opened again with the box where it was left.

#include "PdfWords.h"
#include "WaybillWindowFixture.h"
#include "WindowMouse.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace waybill;
using waybilltest::WindowMouse;

namespace {

class WaybillNewUserTest : public waybilltest::WaybillWindowFixture {
protected:
    void clickBox(const char* field)
    {
        QWidget* box = window->box(QString::fromUtf8(field));
        if (auto* edit = qobject_cast<QPlainTextEdit*>(box))
            box = edit->viewport();
        WindowMouse(box, QPoint(5, 5)).click();
    }
};

} // namespace

TEST_F(WaybillNewUserTest, PickCalibrateSavePrintAndOpenAgain)
{
    db::exec(database(), QStringLiteral("INSERT INTO 物品 (物品编号, 物品名称, 物品数量, 备注) VALUES (?, ?, ?, ?)"),
        { QStringLiteral("00001"), QStringLiteral("茶叶"), QStringLiteral("3"), QStringLiteral("罐装") });
    addOrder({ { QStringLiteral("收货人姓名"), QStringLiteral("张三") },
        { QStringLiteral("联系手机"), QStringLiteral("13912345678") },
        { QStringLiteral("收货地址"), QStringLiteral("上海市浦东新区世纪大道100号") } });
    open();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    picks.chooseListRow(0);
    clickBox("JJwuName");
    picks.chooseListRow(0);
    clickBox("sjname");
    EXPECT_EQ(text(QStringLiteral("JJwuName")), QStringLiteral("茶叶"));
    EXPECT_EQ(text(QStringLiteral("JJnum")), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("sjname")), QStringLiteral("张三"));

    // Calibration on, the receiver's name dragged 4 pixels right and 2 down, calibration off.
    const BoxGeometry before = window->boxGeometry(QStringLiteral("sjname"));
    WindowMouse(window->XPButton_WeiTiao, QPoint(10, 10)).click();
    ASSERT_EQ(window->XPButton_WeiTiao->text(), QStringLiteral("关闭微调"));
    WindowMouse drag(window->box(QStringLiteral("sjname")), QPoint(8, 8));
    drag.press();
    drag.moveBy(2, 1);
    drag.moveBy(2, 1);
    drag.release();
    WindowMouse(window->XPButton_WeiTiao, QPoint(10, 10)).click();
    const BoxGeometry moved { before.left + 60, before.top + 30, before.width, before.height };
    EXPECT_EQ(window->boxGeometry(QStringLiteral("sjname")), moved);

    dialogs.answer(ui::Answer::Ok);
    WindowMouse(window->XPButton_BaoCWT, QPoint(10, 10)).click();
    ASSERT_EQ(dialogs.texts(), QStringList { QStringLiteral("微调参数保存成功！请返回") });

    QTest::mouseClick(window->XPBut单件打印[1], Qt::LeftButton);
    EXPECT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    const QStringList files = printedFiles();
    ASSERT_EQ(files.size(), 1);
    const auto words = waybilltest::pdfWords(m_pdfFolder + QLatin1Char('/') + files[0]);
    const waybilltest::PdfWord* name
        = waybilltest::wordAt(words, QStringLiteral("张三"), moved.left / 20.0, moved.top / 20.0);
    ASSERT_NE(name, nullptr);
    EXPECT_NEAR(name->xMin, moved.left / 20.0, 1.0);
    EXPECT_NEAR(name->yMin, moved.top / 20.0, 1.0);
    EXPECT_EQ(recordCount(), 1);
    EXPECT_EQ(
        db::scalar(database(), QStringLiteral("SELECT sjname FROM 圆通速递"))->toString(), QStringLiteral("张三"));
    EXPECT_EQ(
        db::scalar(database(), QStringLiteral("SELECT JJwuName FROM 圆通速递"))->toString(), QStringLiteral("茶叶"));
    EXPECT_TRUE(text(QStringLiteral("sjname")).isEmpty());

    // The next opening finds the box where the operator left it.
    window->close();
    open();
    EXPECT_EQ(window->boxGeometry(QStringLiteral("sjname")), moved);
}
