// Express printing as a shop owner meets it the first day: from the main menu's 快递打印 tile to
// the 圆通速递 window, an item and a receiver picked, one waybill through the template, one
// printed directly, a batch of three, and then all five found in the records query, where one is
// ticked and deleted.

#include "OfficeTestFiles.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MenuLabel.h"
#include "platform/ui/RecordList.h"
#include "report/PrinterSource.h"
#include "shell/Frm_NewMain.h"
#include "shell/ShellWindowFixture.h"
#include "waybill/ConvertedPdf.h"
#include "waybill/ExpressMenu.h"
#include "waybill/Frm_CXdata.h"
#include "waybill/Frm_kddyMain.h"
#include "waybill/RecordsQueryFixture.h"
#include "waybill/WaybillWindow.h"
#include "waybill/carriers/Carriers.h"

#include "platform/db/Database.h"
#include "platform/ui/WindowRegistry.h"
#include "support/DesktopScript.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace waybill;

namespace {

// Plays one user's session inside the modal windows: the test puts a function in dialogs.modal,
// and a click on a menu entry runs it while the window is open. SetUp sends printing to PDF files
// under home() and lets a desktop script do the office conversion, and TearDown takes both down
// again. Answers to lists and message boxes are queued in picks and dialogs before the click that
// asks for them. What the session leaves behind is read back through recordedNames().
class ExpressNewUserTest : public shelltest::ShellWindowFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the print folder below is made under home().
        ShellWindowFixture::SetUp();
        const QString printed = home() + QStringLiteral("/printed");
        QDir().mkpath(printed);
        report::setPrinterSource(
            std::make_shared<report::PdfPrinterSource>(printed, QStringList { QStringLiteral("PDF") }));
        // LibreOffice's stand-in converts temp.docx by writing a PDF beside it.
        desktop = std::make_unique<testsupport::DesktopScript>();
        desktop->office = [](const testsupport::DesktopRequest& request) {
            waybilltest::writeConvertedPdf(request);
            return true;
        };
    }

    void TearDown() override
    {
        // Undone before the base tears down, so neither the script nor the PDF printers outlast
        // the home folder they work in.
        desktop.reset();
        report::setPrinterSource(nullptr);
        ShellWindowFixture::TearDown();
    }

    // Writes each value twice, to the receiver columns and to the user columns of the same row, so
    // a list reading either set shows the same person.
    void addCustomer(const char* name, const char* phone, const char* address)
    {
        db::exec(db(),
            QStringLiteral("INSERT INTO Basic_Khgl (收货人姓名, 联系手机, 收货地址, 用户姓名1, 联系电话1, 单位地址) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            { QString::fromUtf8(name), QString::fromUtf8(phone), QString::fromUtf8(address), QString::fromUtf8(name),
                QString::fromUtf8(phone), QString::fromUtf8(address) });
    }

    // Clicks just inside the box's top left corner. If the box opens a pick list, that list takes
    // the row queued in picks, so the row has to be chosen before this is called.
    static void clickBox(WaybillWindow& w, const char* field)
    {
        QTest::mouseClick(w.box(QString::fromUtf8(field)), Qt::LeftButton, {}, QPoint(5, 5));
    }

    // Keeps the event loop turning while it polls the window title, so the run's own timers can
    // fire. Returns false if the title has not come within 10 seconds.
    static bool waitForRunEnd(WaybillWindow& w)
    {
        return QTest::qWaitFor([&] { return w.windowTitle() == QStringLiteral("圆通速递--->>后台打印完成"); }, 10000);
    }

    // Reads the carrier's own record table in id order, so the comparisons check the order of the
    // records as well as the names.
    QStringList recordedNames()
    {
        QStringList names;
        db::Statement rows = db().prepare(QStringLiteral("SELECT sjname FROM 圆通速递 ORDER BY id"));
        while (rows.step())
            names << rows.columnText(0);
        return names;
    }

    // Held by pointer so that it starts after the base set-up and can be destroyed before the base
    // tear-down.
    std::unique_ptr<testsupport::DesktopScript> desktop;
};

} // namespace

TEST_F(ExpressNewUserTest, TemplateDirectAndBatchPrintsAreFoundAndOneIsDeleted)
{
    db::exec(db(), QStringLiteral("INSERT INTO 物品 (物品编号, 物品名称, 物品数量, 备注) VALUES (?, ?, ?, ?)"),
        { QStringLiteral("00001"), QStringLiteral("茶叶"), QStringLiteral("3"), QString() });
    // The order matters: the picks below expect 张三 at row 0 of the receiver list and 李四 at row 1.
    addCustomer("张三", "13911111111", "上海市世纪大道1号");
    addCustomer("李四", "13922222222", "北京市长安街2号");
    addCustomer("王五", "13933333333", "广州市天河路3号");

    auto* mainMenu = new shell::Frm_NewMain(testsupport::program());
    // The window deletes itself when closed, so the test keeps no owner for it.
    mainMenu->setAttribute(Qt::WA_DeleteOnClose);
    mainMenu->show();
    mainMenu->OpenTileMenu(2);
    Frm_kddyMain* menu = ui::openedWindow<Frm_kddyMain>();
    ASSERT_NE(menu, nullptr);

    bool waybillDriven = false;
    // Must be in place before the menu entry is clicked, because that click does not return until
    // the waybill window is done with.
    dialogs.modal = [&](QDialog& dialog) {
        auto* w = dynamic_cast<WaybillWindow*>(&dialog);
        if (!w)
            return int(QDialog::Rejected);
        waybillDriven = true;
        // The hook stands in for the dialog's own loop, so the window is shown here for the mouse
        // clicks to reach its widgets.
        w->show();
        picks.chooseListRow(0);
        clickBox(*w, "JJwuName");
        picks.chooseListRow(0);
        clickBox(*w, "sjname");
        EXPECT_EQ(w->boxText(QStringLiteral("sjname")), QStringLiteral("张三"));

        // Through the template: the wait after printing is cut short.
        QTest::mouseClick(w->XPRadPrint[0], Qt::LeftButton);
        QTest::mouseClick(w->XPBut单件打印[0], Qt::LeftButton);
        // Found by object name. If there is no such timer, the wait below runs out and fails the
        // expectation instead of following a null pointer.
        auto* wait = w->findChild<QTimer*>(QStringLiteral("templateWait"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return wait && wait->isActive(); }, 10000));
        // Restarting the running timer with an interval of 0 makes it fire on the next turn of the
        // event loop.
        if (wait)
            wait->start(0);
        EXPECT_TRUE(waitForRunEnd(*w));
        // The run empties the boxes, so the next waybill has to pick its receiver and its item
        // again.
        EXPECT_TRUE(w->boxText(QStringLiteral("sjname")).isEmpty());

        // Directly, for the second receiver.
        picks.chooseListRow(1);
        clickBox(*w, "sjname");
        picks.chooseListRow(0);
        clickBox(*w, "JJwuName");
        // Index 1 of the radio and print button arrays is the direct way; index 0, used above, is
        // the template.
        QTest::mouseClick(w->XPRadPrint[1], Qt::LeftButton);
        QTest::mouseClick(w->XPBut单件打印[1], Qt::LeftButton);
        EXPECT_TRUE(waitForRunEnd(*w));

        // A batch of all three in the address book.
        QTest::mouseClick(w->XPBu批量选择, Qt::LeftButton);
        EXPECT_EQ(w->ListView2->topLevelItemCount(), 3);
        for (int row = 0; row < w->ListView2->topLevelItemCount(); ++row)
            w->ListView2->topLevelItem(row)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(w->XPBut批量打印, Qt::LeftButton);
        // The batch is followed by its own running state, not by the window title as the single
        // prints are.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w->batch().passRunning(); }, 10000));
        return int(QDialog::Rejected);
    };
    shelltest::mouseClick(menu->Label_CD.at(size_t(waybill::expressMenuIndex(waybill::carriers::圆通速递()))));
    // Checked right after the click: without this flag a window that never opened would pass
    // unnoticed, since the expectations inside the hook would not run.
    ASSERT_TRUE(waybillDriven);
    // 张三 from the template, 李四 printed directly, then the batch in address book order.
    EXPECT_EQ(recordedNames(), QStringList({ "张三", "李四", "张三", "李四", "王五" }));

    // The records query lists all five; the ticked one goes.
    bool queryDriven = false;
    dialogs.modal = [&](QDialog& dialog) {
        auto* query = dynamic_cast<Frm_CXdata*>(&dialog);
        if (!query)
            return int(QDialog::Rejected);
        queryDriven = true;
        query->XPRadioButton1[size_t(waybilltest::圆通速递)]->click();
        query->Comd_CXData->click();
        ui::RecordListModel& list = *query->ListView1->records();
        EXPECT_EQ(list.rowCount(), 5);
        for (int row = 0; row < list.rowCount(); ++row) {
            // Column 5 holds the receiver's name. 李四 occurs twice, and the break leaves only the
            // first match ticked.
            if (list.text(row, 5) == QStringLiteral("李四")) {
                list.setChecked(row, true);
                break;
            }
        }
        // Queued before the click, since the delete button asks for confirmation while it is being
        // clicked.
        dialogs.answer(ui::Answer::Ok);
        query->XPBu数据删除->click();
        EXPECT_EQ(list.rowCount(), 4);
        return int(QDialog::Rejected);
    };
    shelltest::mouseClick(
        menu->Label_CD.at(size_t(waybill::expressMenuIndex(waybill::ExpressMenuAction::RecordsQuery))));
    ASSERT_TRUE(queryDriven);
    // The direct print of 李四 is the one gone. Had the batch's record been deleted instead, the
    // list would read 张三, 李四, 张三, 王五.
    EXPECT_EQ(recordedNames(), QStringList({ "张三", "张三", "李四", "王五" }));
    // Five waybills in three runs leave exactly one such message; on failure all the message texts
    // are printed.
    EXPECT_EQ(dialogs.texts().filter(QStringLiteral("快递单打印完毕")).size(), 1)
        << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}
