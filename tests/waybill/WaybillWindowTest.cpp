// The waybill window: print-mode frame and radios, sender lists, load with nulls, opening, tab, calibration.
#include "waybill/WaybillWindowFixture.h"

#include "platform/Geometry.h"
#include "platform/db/Database.h"
#include "waybill/WaybillPreview.h"

#include <QApplication>
#include <QDate>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace waybill;
using waybilltest::WaybillWindowFixture;

namespace {

class WaybillWindowTest : public WaybillWindowFixture { };

QRect twips(int left, int top, int width, int height) { return platform::twipsRect(left, top, width, height); }

} // namespace

// The print-mode frame ends at the picture's right edge by design, and some carriers' windows are
// narrower than that; its captions run wider in the installed fonts than in the design's. In every
// carrier's window the frame, its radios and their captions are shown whole, at the design's place.
TEST_F(WaybillWindowTest, PrintModeFrameAndItsCaptionsShowWholeInEveryCarrier)
{
    for (const CarrierDefinition* carrier : carriers::allCarriers()) {
        SCOPED_TRACE(carrier->name.toStdString());
        window.reset();
        useCarrier(*carrier);
        WaybillWindow& w = open();
        QApplication::processEvents();
        EXPECT_EQ(w.XPFrame4->geometry().topLeft(), twips(11640, 1080, 0, 0).topLeft());
        EXPECT_EQ(w.XPFrame4->height(), twips(0, 0, 0, 1215).height());
        for (QRadioButton* radio : w.XPRadPrint) {
            EXPECT_GE(radio->width(), radio->sizeHint().width()) << radio->text().toStdString();
            // The design's margin of 120 twips on the right of the radios too.
            EXPECT_LE(radio->geometry().right() + 1 + 120 / 15, w.XPFrame4->width()) << radio->text().toStdString();
        }
        EXPECT_EQ(w.XPRadPrint[0]->width(), w.XPRadPrint[1]->width());
        const QRect frameInWindow(w.XPFrame4->mapTo(&w, QPoint(0, 0)), w.XPFrame4->size());
        EXPECT_TRUE(w.Picture1->rect().contains(w.XPFrame4->geometry()));
        EXPECT_TRUE(w.rect().contains(frameInWindow));
        EXPECT_TRUE(w.rect().contains(w.SSTab1->geometry()));
        EXPECT_EQ(w.XPFrame1->width(), w.SSTab1->widget(0)->width());
        EXPECT_EQ(w.height(), carrier->clientTwips.height() / 15);
        EXPECT_GE(w.width(), carrier->clientTwips.width() / 15);
    }
}

TEST_F(WaybillWindowTest, PrintModeColumnChoosesTheRadioButton)
{
    struct Case {
        QVariant stored;
        bool templateMode;
    };
    const Case cases[] = {
        { QStringLiteral("模板打印"), true },
        { QStringLiteral("直接打印"), false },
        { QStringLiteral(""), false },
        { QVariant(), false },
        { QStringLiteral("模板"), false },
    };
    for (const Case& c : cases) {
        setSenderDefault(QStringLiteral("圆通速递"), c.stored);
        open();
        const std::string what = c.stored.isNull() ? "Null" : c.stored.toString().toStdString();
        EXPECT_EQ(window->XPRadPrint[0]->isChecked(), c.templateMode) << what;
        EXPECT_EQ(window->XPRadPrint[1]->isChecked(), !c.templateMode) << what;
        EXPECT_EQ(window->XPBut打印预览->isEnabled(), c.templateMode) << what;
        EXPECT_EQ(window->XPBut位置调整->isEnabled(), c.templateMode) << what;
    }
}

TEST_F(WaybillWindowTest, SenderNamesAndCompanyListsComeFromTheDefaultsRecordsAndOrders)
{
    setSenderDefault(QStringLiteral("寄件人姓名"), QStringLiteral("王五"));
    for (const char* name : { "李四", "王五", "", "  ", "赵六", "李四" })
        db::exec(database(),
            QStringLiteral("INSERT INTO 圆通速递 (jilutime, JJname) VALUES ('2026-01-01 08:00:00', ?)"),
            { QString::fromUtf8(name) });
    db::exec(
        database(), QStringLiteral("INSERT INTO 圆通速递 (jilutime, JJname) VALUES ('2026-01-01 08:00:00', NULL)"));
    // The settings rows the program writes into basic_user are no sender names.
    db::exec(database(), QStringLiteral("INSERT INTO Basic_User VALUES ('999', 9, 9, 0, '16706535')"));
    for (const char* company : { "乙公司", "甲公司", "", "乙公司" })
        addOrder({ { QStringLiteral("单位名称"), QString::fromUtf8(company) } });
    addOrder({ { QStringLiteral("收货人姓名"), QStringLiteral("无单位") } });
    open();

    const auto items = [](QComboBox* list) {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
        return texts;
    };
    EXPECT_EQ(items(combo(QStringLiteral("JJname"))),
        (QStringList { QStringLiteral("王五"), QStringLiteral("李四"), QStringLiteral("赵六") }));
    EXPECT_EQ(
        items(combo(QStringLiteral("sjdanwei"))), (QStringList { QStringLiteral("乙公司"), QStringLiteral("甲公司") }));
    // Filling the lists chooses nothing: the boxes keep their own texts.
    EXPECT_EQ(text(QStringLiteral("JJname")), QStringLiteral("王五"));
    EXPECT_EQ(text(QStringLiteral("sjdanwei")), QString());
}

// Null columns read as empty texts, a missing defaults row leaves the boxes as created and
// chooses no print mode, and a load step that fails is reported while the window still opens.
TEST_F(WaybillWindowTest, LoadCopesWithNullsMissingRowsAndFailingSteps)
{
    setSenderDefault(QStringLiteral("寄件人姓名"), QVariant());
    setSenderDefault(QStringLiteral("单位地址"), QVariant());
    open();
    EXPECT_EQ(text(QStringLiteral("JJname")), QString());
    EXPECT_EQ(text(QStringLiteral("JJDizhi")), QString());
    EXPECT_EQ(combo(QStringLiteral("JJname"))->count(), 0);
    EXPECT_TRUE(dialogs.messages.empty());

    database().execute(QStringLiteral("DROP TRIGGER Basic_beizhu_keeps_its_row; DELETE FROM Basic_beizhu;"));
    open();
    for (const WaybillField& field : carrier().fields) {
        if (field.name != QStringLiteral("jjnian") && field.name != QStringLiteral("jjyue")
            && field.name != QStringLiteral("jjre")) {
            EXPECT_EQ(text(field.name), field.initialText) << field.name.toStdString();
        }
    }
    EXPECT_FALSE(window->XPRadPrint[0]->isChecked());
    EXPECT_FALSE(window->XPRadPrint[1]->isChecked());
    EXPECT_TRUE(dialogs.messages.empty());

    database().execute(QStringLiteral("DROP TABLE 圆通速递XY"));
    open();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("SQLiteForm_Load：")));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(
        window->boxGeometry(QStringLiteral("sjname")).left, carrier().field(QStringLiteral("sjname"))->design.left);
    EXPECT_EQ(window->Allup->text(), QString());
    EXPECT_EQ(window->Label3[0]->text(), QStringLiteral("(0mm)"));
}

// Every opening is a new window, shown modally; 返  回 closes it and drops what was typed.
TEST_F(WaybillWindowTest, EachOpeningIsANewModalWindowThatReturnCloses)
{
    std::vector<QString> opened;
    dialogs.modal = [&](QDialog& dialog) {
        auto& w = dynamic_cast<WaybillWindow&>(dialog);
        opened.push_back(w.objectName() + QLatin1Char('|') + w.boxText(QStringLiteral("sjname")) + QLatin1Char('|')
            + w.boxText(QStringLiteral("JJnum")));
        w.setBoxText(QStringLiteral("sjname"), QStringLiteral("张三"));
        w.setBoxText(QStringLiteral("JJnum"), QStringLiteral("5"));
        return int(QDialog::Rejected);
    };
    openWaybillWindow(carrier(), session());
    openWaybillWindow(carrier(), session());
    EXPECT_EQ(opened, (std::vector<QString> { QStringLiteral("Frm_圆通速递||1"), QStringLiteral("Frm_圆通速递||1") }));

    open();
    QTest::mouseClick(window->XPButton1, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), int(QDialog::Rejected));
}

// Tab leaves an address box for the next box in every carrier's window, as it leaves a one-line
// box; the address keeps its text, with no tab character to print.
TEST_F(WaybillWindowTest, TabLeavesTheAddressBoxesWithoutTypingIntoThem)
{
    for (const CarrierDefinition* c : carriers::allCarriers()) {
        SCOPED_TRACE(c->name.toStdString());
        openFor(*c);
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        int addressBoxes = 0;
        for (const WaybillField& f : c->fields) {
            if (f.kind != BoxKind::MultiLineText)
                continue;
            ++addressBoxes;
            auto* box = qobject_cast<QPlainTextEdit*>(window->box(f.name));
            ASSERT_NE(box, nullptr) << f.name.toStdString();
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("No. 1 Road"));
            QTest::keyClick(box, Qt::Key_Tab);
            EXPECT_FALSE(box->hasFocus()) << f.name.toStdString();
            EXPECT_EQ(text(f.name), QStringLiteral("No. 1 Road")) << f.name.toStdString();
        }
        EXPECT_EQ(addressBoxes, 2);
    }
}

// Calibration works on the window's own boxes: the proxies stand in for the combo boxes while it
// is on, the save takes the combo fields from them, and the pickers still open on a click.
TEST_F(WaybillWindowTest, CalibrationMovesTheWindowsBoxesAndTheSaveStoresThem)
{
    open();
    ASSERT_NE(window->calibration(), nullptr);
    QTest::mouseClick(window->XPButton_WeiTiao, Qt::LeftButton);
    EXPECT_EQ(window->XPButton_WeiTiao->text(), QStringLiteral("关闭微调"));
    EXPECT_TRUE(window->XPFrame2->isVisible());
    EXPECT_TRUE(window->Text_Add[0]->isVisible());
    EXPECT_EQ(window->Text_Add[0]->text(), QStringLiteral("代单位名称框移动,关闭微调时还原"));
    EXPECT_FALSE(window->box(QStringLiteral("sjdanwei"))->isVisible());

    // What a drag of the proxy leaves: the combo box follows only at the switch off, so a print
    // meanwhile still takes the combo box's place.
    window->setProxyGeometry(0, { 7005, 1995, 2895, 270 });
    window->setBoxGeometry(QStringLiteral("sjname"), { 7005, 1575, 855, 270 });
    EXPECT_EQ(window->currentBoxes().value(QStringLiteral("sjdanwei")).left, 6720);
    window->XPButton_BaoCWT_Click();
    EXPECT_EQ(
        db::scalar(database(), QStringLiteral("SELECT sjdanwei FROM 圆通速递XY WHERE XY = 'X'"))->toDouble(), 7005);
    EXPECT_EQ(db::scalar(database(), QStringLiteral("SELECT sjname FROM 圆通速递XY WHERE XY = 'Y'"))->toDouble(), 1575);

    clickBox(window->box(QStringLiteral("sjname")));
    EXPECT_EQ(picks.picks.size(), 1u);

    QTest::mouseClick(window->XPButton_WeiTiao, Qt::LeftButton);
    EXPECT_EQ(window->XPButton_WeiTiao->text(), QStringLiteral("开启微调"));
    EXPECT_FALSE(window->XPFrame2->isVisible());
    EXPECT_TRUE(window->box(QStringLiteral("sjdanwei"))->isVisible());
    EXPECT_EQ(window->currentBoxes().value(QStringLiteral("sjdanwei")).left, 7005);
}
