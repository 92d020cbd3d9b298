// The windows of EMS国内特快, 汇通快运, 申通到付 and 申通快递: the shared waybill window over each
// carrier's definition, with what sets each apart, carrier by carrier in tables.

#include "waybill/WaybillWindowFixture.h"

#include "OfficeTestFiles.h"
#include "orders/RefusingTrigger.h"
#include "platform/db/Database.h"
#include "platform/ui/Desktop.h"
#include "support/Today.h"
#include "waybill/ConvertedPdf.h"
#include "waybill/Frm_kddyMain.h"
#include "waybill/PdfWords.h"
#include "waybill/WaybillBatch.h"
#include "waybill/WaybillRecordQuery.h"

#include <QApplication>
#include <QDate>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace waybill;
using waybilltest::WaybillWindowFixture;

namespace {

// Holds addresses, not copies. Windows are compared with their definition by address further down,
// which works because each carrier function returns the same object at every call.
const std::vector<const CarrierDefinition*>& fourCarriers()
{
    static const std::vector<const CarrierDefinition*> four
        = { &carriers::EMS国内特快(), &carriers::汇通快运(), &carriers::申通到付(), &carriers::申通快递() };
    return four;
}

std::string nameOf(const CarrierDefinition& carrier) { return carrier.name.toStdString(); }

// One text per field of any of the four carriers, none the start of another's, none starting with a
// character that pdftotext reads back as a radical; the receiver name keeps a blank at its end.
const QHash<QString, QString>& fieldTexts()
{
    static const QHash<QString, QString> texts = {
        { "jjbeizhu1", "易碎轻放" },
        { "jjbeizhu2", "到付" },
        { "jjbeizhu3", "加急" },
        { "jjbeizhu4", "请电话联系" },
        { "JJname", "王五" },
        { "JJshifaDi", "杭州" },
        { "sjname", "张三 " },
        { "sjshi2", "上海" },
        { "JJDanwei", "某某电商" },
        { "sjdanwei", "某某贸易" },
        { "JJDizhi", "西湖区三路128号" },
        { "sjdizhi", "世纪大道100号" },
        { "JJTel1", "0571-88886666" },
        { "JJTel2", "13800138000" },
        { "sjtel1", "13912345678" },
        { "sjtel2", "021-66668888" },
        { "JJwuName", "蓝牙耳机" },
        { "JJnum", "2" },
        { "jjqianname", "签名人" },
        { "jjnian", "2026" },
        { "jjyue", "12" },
        { "jjre", "09" },
        { "jjyonghucode", "K88" },
        { "jjyoubian", "310000" },
        { "sjyoubian", "200120" },
        { "jjjingbanren", "经办人甲" },
    };
    return texts;
}

// Works on the window opened last, so openFor must come before fill.
class FourCarrierWindowsTest : public WaybillWindowFixture {
protected:
    // Goes through the fields of the open carrier's own definition. A field without an entry in
    // fieldTexts gets an empty text.
    void fill()
    {
        for (const WaybillField& field : carrier().fields)
            window->setBoxText(field.name, fieldTexts().value(field.name));
    }

    // Removes the PDFs of the case before, so that the page count of a case covers its own print
    // alone. printedFiles gives bare names, hence the folder in front.
    void clearPrinted()
    {
        for (const QString& file : printedFiles())
            QFile::remove(m_pdfFolder + QLatin1Char('/') + file);
    }
};

} // namespace

// 申通快递 shows every failure of its direct print but a printer failing while it prints in a box of
// its own, without an icon; nothing is printed or stored. The others keep the shared messages.
TEST_F(FourCarrierWindowsTest, ExpressDirectPrintFailuresShowInItsOwnBox)
{
    // Prepares the refusal of a record for both carriers used below. The cases that type "refuse"
    // into sjname bring it about; the name that fill() types does not.
    orderstest::refuseInsertsOf(database(), QStringLiteral("申通快递"), QStringLiteral("sjname"));
    orderstest::refuseInsertsOf(database(), QStringLiteral("汇通快运"), QStringLiteral("sjname"));
    // One failure and the message it must show. arrange runs on a window already opened and
    // filled, so it only has to spoil one thing. pages is 1 only where the record fails after the
    // paper is out.
    struct Case {
        const CarrierDefinition* carrier;
        const char* what;
        std::function<void()> arrange;
        QString text;
        QString title;
        ui::Icon icon;
        int pages;
    };
    const QString importantBox = QStringLiteral("重要操作提示");
    // The last two cases repeat two of the failures on 汇通快运, to show that the same text comes
    // there under another title and with an icon. The overlong address is six characters repeated
    // 34 times, 204 in all.
    const Case cases[] = {
        { &carriers::申通快递(), "an offset being typed", [this] { window->Allup->setText(QStringLiteral("-")); },
            QStringLiteral("上下调整的值“-”不是毫米数，请输入数字。"), importantBox, ui::Icon::None, 0 },
        { &carriers::申通快递(), "a position beyond the print range",
            [this] { window->Allleft->setText(QStringLiteral("680")); }, QStringLiteral("打印机未准备好或有故障!"),
            importantBox, ui::Icon::None, 0 },
        { &carriers::申通快递(), "an address too long for the form",
            [this] { window->setBoxText(QStringLiteral("sjdizhi"), QStringLiteral("北京市朝阳区").repeated(34)); },
            QStringLiteral("“收件地址”的内容太长，超出了运单的打印范围，请缩短后再打印"), importantBox, ui::Icon::None,
            0 },
        { &carriers::申通快递(), "no printer",
            [this] { installPrinters(std::make_shared<report::PdfPrinterSource>(m_pdfFolder, QStringList())); },
            QStringLiteral("打印机未准备好或有故障!"), importantBox, ui::Icon::None, 0 },
        { &carriers::申通快递(), "a printer failing while it prints",
            [this] {
                // The printer is listed and so is found, but its folder is one the test never
                // makes, so it fails only when it writes. The empty printer list in the case
                // before fails earlier, with the same text in another box.
                installPrinters(std::make_shared<report::PdfPrinterSource>(
                    m_pdfFolder + QStringLiteral("/gone/away"), QStringList { QStringLiteral("PDF") }));
            },
            QStringLiteral("打印机未准备好或有故障!"), QStringLiteral("错误"), ui::Icon::Critical, 0 },
        { &carriers::申通快递(), "a record refused after the print",
            [this] { window->setBoxText(QStringLiteral("sjname"), QStringLiteral("refuse")); },
            QStringLiteral("运单已经打印，但打印记录未能保存：refused"), importantBox, ui::Icon::None, 1 },
        { &carriers::汇通快运(), "an offset being typed, elsewhere",
            [this] { window->Allup->setText(QStringLiteral("-")); },
            QStringLiteral("上下调整的值“-”不是毫米数，请输入数字。"), QStringLiteral("操作无效报告"),
            ui::Icon::Exclamation, 0 },
        { &carriers::汇通快运(), "a record refused, elsewhere",
            [this] { window->setBoxText(QStringLiteral("sjname"), QStringLiteral("refuse")); },
            QStringLiteral("运单已经打印，但打印记录未能保存：refused"), QStringLiteral("提示"), ui::Icon::Exclamation,
            1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case may have put in a failing printer, so a working one is installed again before
        // each window opens. The arrange step replaces it after the opening, so the print has to
        // use the printers installed at that moment.
        installPrinters(std::make_shared<report::PdfPrinterSource>(m_pdfFolder, QStringList { QStringLiteral("PDF") }));
        clearPrinted();
        openFor(*c.carrier);
        fill();
        c.arrange();
        // Taken after arrange, so that the comparison below covers the print alone. A failed print
        // must keep all that was typed, even when the page went out and only the record was
        // refused.
        const QHash<QString, QString> before = boxTexts();
        dialogs.messages.clear();
        // Button 1 is the direct print; button 0, used in the tests below, is the template print.
        QTest::mouseClick(window->XPBut单件打印[1], Qt::LeftButton);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.text);
        EXPECT_EQ(dialogs.messages[0].title, c.title);
        EXPECT_EQ(dialogs.messages[0].icon, c.icon);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
        EXPECT_EQ(printedFiles().size(), c.pages);
        // No record in any case, including those whose page was printed.
        EXPECT_EQ(recordCount(), 0);
        EXPECT_EQ(boxTexts(), before);
        // Done only when the waybill went out.
        EXPECT_EQ(window->windowTitle(), c.pages > 0 ? carrier().printedCaption() : carrier().caption);
    }
}

namespace {

// A window whose template print only counts its runs.
class CountingWindow : public WaybillWindow {
public:
    using WaybillWindow::WaybillWindow;
    // Set back to 0 by the delay test before each case; the batch test lets it add up over the
    // rows.
    int templatePrints = 0;

protected:
    // Replaces only the template print itself, so these tests need no office program. The delay
    // check, the batch and the captions still run as in the real window.
    void word_print() override { ++templatePrints; }
};

} // namespace

// 申通快递's delay beside the print buttons: the template print tests it first, and the wait after a
// template print is taken from it, ending in every case.
TEST_F(FourCarrierWindowsTest, ExpressDelayIsTestedBeforeATemplatePrint)
{
    const QString title = QStringLiteral("操作失败报告");
    const QString notANumber = QStringLiteral("延时请您输入数字型");
    const QString tooLong = QStringLiteral("延时不可大于60，请重新输入");
    // waitMs is what templateWait gives for the text, also where the print is refused: "60.5" is
    // refused, yet the wait is capped at 60000 ms. 60 itself is allowed, "0.5" gives 500 ms,
    // blanks around the number are ignored, and text that is no number, a negative number or
    // 0.0004 s, which is under a millisecond, gives 0.
    const struct {
        const char* delay;
        QString message;
        int waitMs;
    } cases[] = {
        { "abc", notANumber, 0 },
        { "", notANumber, 0 },
        { "60.5", tooLong, 60000 },
        { "61", tooLong, 60000 },
        { "60", "", 60000 },
        { "0.5", "", 500 },
        { " 5 ", "", 5000 },
        { "0", "", 0 },
        { "-3", "", 0 },
        { "0.0004", "", 0 },
    };
    CountingWindow w(carriers::申通快递());
    w.show();
    auto* delay = qobject_cast<QLineEdit*>(w.extraControl(QStringLiteral("Text_yanshi")));
    ASSERT_NE(delay, nullptr);
    // The box starts at 5, the same wait the carriers without a delay box have.
    EXPECT_EQ(delay->text(), QStringLiteral("5"));
    EXPECT_EQ(w.templateWait(), std::chrono::milliseconds(5000));
    EXPECT_EQ(qobject_cast<QLabel*>(w.extraControl(QStringLiteral("Label4")))->text(), QStringLiteral("打印延时："));
    EXPECT_EQ(qobject_cast<QLabel*>(w.extraControl(QStringLiteral("Label5")))->text(), QStringLiteral("秒"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        dialogs.messages.clear();
        w.templatePrints = 0;
        // Set back before each case, because the caption left by a finished print would hide that
        // the next one was refused.
        w.setWindowTitle(QStringLiteral("申通快递"));
        delay->setText(QString::fromUtf8(c.delay));
        QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
        EXPECT_EQ(w.templateWait(), std::chrono::milliseconds(c.waitMs));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            // The caption is complete as soon as the click returns, even with a delay of 60. The
            // wait belongs to the template print, which only counts here.
            EXPECT_EQ(w.templatePrints, 1);
            EXPECT_EQ(w.windowTitle(), QStringLiteral("申通快递--->>后台打印完成"));
            continue;
        }
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(dialogs.messages[0].title, title);
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::None);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
        EXPECT_EQ(w.templatePrints, 0);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("申通快递"));
    }

    // The direct print never asks about the delay.
    dialogs.messages.clear();
    delay->setText(QStringLiteral("abc"));
    QTest::mouseClick(w.XPBut单件打印[1], Qt::LeftButton);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    // The direct print is not replaced in CountingWindow, so it writes a real file. The template
    // prints above wrote none, which leaves exactly one.
    EXPECT_EQ(printedFiles().size(), 1);

    // Other carriers have no delay box and wait 5 seconds.
    CountingWindow other(carriers::申通到付());
    // extraControl gives null for a control the carrier does not have, so a caller has to test the
    // result.
    EXPECT_EQ(other.extraControl(QStringLiteral("Text_yanshi")), nullptr);
    EXPECT_EQ(other.templateWait(), std::chrono::milliseconds(5000));
    EXPECT_TRUE(other.extraTexts().isEmpty());
}

// A template batch, or its continue, with a refused delay stops before its first row; pausing shows
// 申通快递's own caption.
TEST_F(FourCarrierWindowsTest, ExpressBatchTestsTheDelayAndShowsItsPause)
{
    for (const char* name : { "甲", "乙", "丙" })
        addOrder({ { "用户姓名1", QString::fromUtf8(name) }, { "单位名称", QStringLiteral("某公司") } });
    // Stored before the window is made, because the window takes its print mode from it. The batch
    // below needs the template mode, since the direct print never looks at the delay.
    setSenderDefault(QStringLiteral("申通快递"), QStringLiteral("模板打印"));
    CountingWindow w(carriers::申通快递());
    w.show();
    ASSERT_TRUE(w.XPRadPrint[0]->isChecked());
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    ASSERT_EQ(w.ListView2->topLevelItemCount(), 3);
    // Only checked rows are printed, so all three are checked and three prints are expected at the
    // end.
    for (int row = 0; row < 3; ++row)
        w.ListView2->topLevelItem(row)->setCheckState(0, Qt::Checked);
    auto* delay = qobject_cast<QLineEdit*>(w.extraControl(QStringLiteral("Text_yanshi")));
    delay->setText(QStringLiteral("abc"));

    // The delay is checked before the pass starts: the refusal shows, and no pass is left to print.
    QTest::mouseClick(w.XPBut批量打印, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("延时请您输入数字型"));
    EXPECT_FALSE(w.batch().passRunning());
    EXPECT_EQ(w.templatePrints, 0);

    // A sound delay starts the pass; a pause before its first row shows the paused caption.
    delay->setText(QStringLiteral("5"));
    dialogs.messages.clear();
    QTest::mouseClick(w.XPBut批量打印, Qt::LeftButton);
    // The click only starts the pass; its rows are worked off from the event loop. The pause
    // therefore arrives before the first row, and qWaitFor then runs the loop until the pass has
    // stopped.
    ASSERT_TRUE(w.batch().passRunning());
    QTest::mouseClick(w.XPBut暂停, Qt::LeftButton);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("申通快递--->>打印暂停中..."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.batch().passRunning(); }, 5000));
    // The pause button has become the continue button, so the clicks on it below resume the batch.
    EXPECT_EQ(w.XPBut暂停->text(), QStringLiteral("继续批打"));
    EXPECT_EQ(w.templatePrints, 0);

    // Continuing with a refused delay prints nothing; with a sound one the pass goes on.
    delay->setText(QStringLiteral("61"));
    QTest::mouseClick(w.XPBut暂停, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The refusal leaves the batch paused: no pass runs, the button still says continue, and the
    // operator can correct the delay and press it again.
    EXPECT_FALSE(w.batch().passRunning());
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("延时不可大于60，请重新输入"));
    EXPECT_EQ(w.XPBut暂停->text(), QStringLiteral("继续批打"));
    EXPECT_EQ(w.templatePrints, 0);
    delay->setText(QStringLiteral("1"));
    QTest::mouseClick(w.XPBut暂停, Qt::LeftButton);
    // All three rows are printed now, since the pause came before the first one. The 5000 ms are
    // only an upper limit; the wait ends as soon as the condition holds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.templatePrints == 3 && !w.batch().passRunning(); }, 5000));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("申通快递--->>后台打印完成"));

    // Other carriers pause without a caption of their own.
    CountingWindow other(carriers::汇通快运());
    other.show();
    QTest::mouseClick(other.XPBu批量选择, Qt::LeftButton);
    other.ListView2->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // A known caption is set first, so that a change made by the pause would show.
    other.setWindowTitle(QStringLiteral("汇通快运"));
    QTest::mouseClick(other.XPBut批量打印, Qt::LeftButton);
    QTest::mouseClick(other.XPBut暂停, Qt::LeftButton);
    EXPECT_EQ(other.windowTitle(), QStringLiteral("汇通快运"));
    // Lets the pass end before the window goes out of scope at the end of the test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !other.batch().passRunning(); }, 5000));
}

TEST_F(FourCarrierWindowsTest, Screens)
{
    // Fixed before the windows open, so that the pictures show these two colours whatever was set
    // before.
    SenderInputColor = 16706535;
    ReceiverInputColor = 0xD8F0FF;
    for (const CarrierDefinition* c : fourCarriers()) {
        openFor(*c);
        fill();
        QApplication::processEvents();
        testsupport::saveScreen(window.get(), QStringLiteral("Frm_") + c->name);
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// As a new operator: each carrier from the express menu, a template print (its wait cut short, but
// for 申通快递's delay of 0, which means none) and a direct print, both then found by the records
// query under the carrier's radio.
TEST_F(FourCarrierWindowsTest, EachCarrierFromTheMenuPrintsAndIsFoundInTheRecordsQuery)
{
    // LibreOffice's stand-in converts temp.docx by writing a PDF beside it.
    ui::DesktopScript officeDesktop;
    // The template print is the real one in this test, unlike in CountingWindow, so the office
    // program has to be answered for and the wait really runs.
    officeDesktop.office = [](const ui::DesktopRequest& request) {
        waybilltest::writeConvertedPdf(request);
        return true;
    };
    // The menu and the records query number the carriers differently: 汇通快运 is menu entry 3 but
    // query radio 1. Each row gives both numbers for one carrier.
    const struct {
        const CarrierDefinition* carrier;
        int menuEntry;
        int queryRadio;
    } cases[] = {
        { &carriers::申通快递(), 0, 0 },
        { &carriers::汇通快运(), 3, 1 },
        { &carriers::申通到付(), 6, 6 },
        { &carriers::EMS国内特快(), 7, 4 },
    };
    waybill::Frm_kddyMain menu;
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(*c.carrier));
        EXPECT_EQ(queryCarrierName(c.queryRadio), c.carrier->name);
        // Set inside the hook and tested after the click. Without it a menu entry that opened
        // nothing would skip every check in the hook unnoticed.
        bool opened = false;
        // The menu runs the carrier's window as a modal dialog, and this hook stands in for that
        // run. It works the window as an operator would and then returns Rejected to end it.
        dialogs.modal = [&](QDialog& dialog) {
            auto* w = dynamic_cast<WaybillWindow*>(&dialog);
            // EXPECT and a return by hand, because the ASSERT macros return without a value and do
            // not compile in a lambda that returns an int.
            EXPECT_NE(w, nullptr);
            if (!w)
                return int(QDialog::Rejected);
            opened = true;
            w->show();
            EXPECT_EQ(&w->carrier(), c.carrier);
            // The caption is the sign of a finished print, for the template and the direct print
            // alike.
            const auto printed = [w] { return w->windowTitle() == w->carrier().printedCaption(); };

            w->setBoxText(QStringLiteral("sjname"), QStringLiteral("模板收件人"));
            w->setBoxText(QStringLiteral("sjshi2"), QStringLiteral("苏州"));
            QTest::mouseClick(w->XPRadPrint[0], Qt::LeftButton);
            // Found by its object name, so renaming the timer in the window breaks this lookup.
            // The result can be null, which the condition below allows for.
            auto* wait = w->findChild<QTimer*>(QStringLiteral("templateWait"));
            if (auto* delay = qobject_cast<QLineEdit*>(w->extraControl(QStringLiteral("Text_yanshi"))))
                delay->setText(QStringLiteral("0"));
            QTest::mouseClick(w->XPBut单件打印[0], Qt::LeftButton);
            if (c.carrier != &carriers::申通快递()) {
                // The timer starts only after the conversion, so the test waits for it to become
                // active and checks the real 5 seconds. start(0) then restarts it with no
                // interval, and it fires at the next turn of the event loop.
                EXPECT_TRUE(QTest::qWaitFor([&] { return wait && wait->isActive(); }, 10000));
                EXPECT_EQ(wait->interval(), 5000);
                wait->start(0);
            }
            EXPECT_TRUE(QTest::qWaitFor(printed, 10000));
            if (c.carrier == &carriers::申通快递()) {
                EXPECT_EQ(wait->interval(), 0);
            }
            // A successful print empties the receiver's name, which is why the direct print below
            // fills the boxes again.
            EXPECT_EQ(w->boxText(QStringLiteral("sjname")), QString());

            w->setBoxText(QStringLiteral("sjname"), QStringLiteral("直接收件人"));
            w->setBoxText(QStringLiteral("sjshi2"), QStringLiteral("南京"));
            // The template print has left the finished caption. Without this the check after the
            // direct print would pass even if nothing had been printed.
            w->setWindowTitle(c.carrier->name);
            QTest::mouseClick(w->XPBut单件打印[1], Qt::LeftButton);
            // The direct print has no wait, so it is complete when the click returns.
            EXPECT_TRUE(printed());
            return int(QDialog::Rejected);
        };
        // Keeps the day before and after the whole run, so that the query's date range still
        // covers both records when midnight falls in between.
        const testsupport::DaysAround days = testsupport::daysAround([&] { menu.Label_CD_Click(c.menuEntry); });
        EXPECT_TRUE(opened);
        // The query has no condition on the receiver, only the radio and the days. Two rows for
        // each carrier therefore also show that the records of the carriers printed earlier do not
        // mix in.
        const std::vector<QStringList> found
            = runWaybillQuery(database(), { c.queryRadio, ReceiverCondition::None, {}, days.before, days.after });
        ASSERT_EQ(found.size(), 2u);
        // The rows come in the order they were printed, the template print first.
        EXPECT_TRUE(found[0].contains(QStringLiteral("模板收件人")));
        EXPECT_TRUE(found[0].contains(QStringLiteral("苏州")));
        EXPECT_TRUE(found[1].contains(QStringLiteral("直接收件人")));
        EXPECT_TRUE(found[1].contains(QStringLiteral("南京")));
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}
