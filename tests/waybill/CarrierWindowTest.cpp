// Every carrier's waybill window as it opens: one window class, its controls in place, the defaults loaded.
#include "waybill/CarrierRows.h"

#include "support/Today.h"
#include "waybill/ExpressPrintSettings.h"
#include "waybill/WaybillPreview.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeWidget>

using namespace carriertest;

namespace {

// The test of this suite names its carriers itself and opens each with openFor(), so it takes no
// row parameter.
class CarrierWindowPictureTest : public CarrierCase { };
// Each test of this suite runs once per entry of CarrierRows: GetParam() is the row with the
// expected title, tab caption, dates and loaded texts, and carrier() is the definition being
// opened.
class CarrierWindowTest : public CarrierRowCase { };

} // namespace

// One window class over every carrier, named after it, with the controls every carrier's window
// has at their places, the carrier's own picture, boxes and proxies, and the batch list.
TEST_P(CarrierWindowTest, OneClassNamedAfterTheCarrierWithItsControls)
{
    // The expected sizes come from this row and not from carrier(), so a wrong size in the
    // definition cannot confirm itself. The client area and the picture box are in twips, the
    // picture in pixels.
    const DefinitionRow& defined = definitionRow(carrier());
    const QSize client = defined.client;
    const QSize pictureBox = defined.pictureBox;
    WaybillWindow& w = open();
    EXPECT_STREQ(w.metaObject()->className(), "waybill::WaybillWindow");
    EXPECT_EQ(w.objectName(), QStringLiteral("Frm_") + carrier().name);
    EXPECT_EQ(w.windowTitle(), GetParam().title);
    // At least the carrier's client area: wider only where the print-mode frame needs it.
    EXPECT_EQ(w.height(), client.height() / 15);
    EXPECT_GE(w.width(), client.width() / 15);
    // A wrong tab count ends the test here, because the checks below read both pages.
    ASSERT_EQ(w.SSTab1->count(), 2);
    EXPECT_EQ(w.SSTab1->tabText(0), GetParam().tab);
    EXPECT_EQ(w.SSTab1->tabText(1), QStringLiteral("直接打印预览"));
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    ASSERT_FALSE(w.Picture1->pixmap().isNull());
    EXPECT_EQ(w.Picture1->pixmap().size(), defined.picture);

    // One expected control: its caption, its place relative to its parent, and its state right
    // after opening.
    struct Control {
        QWidget* widget;
        QString caption;
        QRect geometry;
        bool visible;
        bool enabled;
    };
    // Reads the caption by widget kind, since buttons, group boxes and labels keep it in different
    // properties. Any other widget, such as a list or a scroll bar, gives an empty string, which
    // is why those rows expect QString().
    const auto caption = [](QWidget* widget) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            return button->text();
        if (auto* frame = qobject_cast<QGroupBox*>(widget))
            return frame->title();
        if (auto* label = qobject_cast<QLabel*>(widget))
            return label->text();
        return QString();
    };
    // These must match to the pixel. At 15 twips to a pixel, twips(11760, 3720, 1335, 375) is a
    // button at 784, 248, 89 pixels wide and 25 high. The two flags after the geometry are visible
    // and enabled; isVisible() is also false for a widget whose parent is hidden.
    const Control controls[] = {
        { w.XPFrame3, QStringLiteral("批量选择"), twips(2400, 0, 9255, 5535), false, true },
        { w.ListView2, QString(), twips(120, 360, 9045, 4980), false, true },
        { w.XPFrame2, QStringLiteral("模板整体打印位置调整"), twips(6960, 4080, 3735, 1695), false, true },
        { w.XPBut单件打印[0], QStringLiteral("模板打印"), twips(11760, 3720, 1335, 375), true, true },
        { w.XPBu批量选择, QStringLiteral("批量选择>>>"), twips(11760, 4680, 1335, 375), true, true },
        { w.XPBut批量打印, QStringLiteral("批量打印"), twips(11760, 5160, 1335, 375), true, false },
        { w.XPBut暂停, QStringLiteral("暂停批打"), twips(11760, 5640, 1335, 375), true, false },
        { w.XPButStop, QStringLiteral("停止批打"), twips(11760, 6120, 1335, 375), true, false },
        { w.XPButton_WeiTiao, QStringLiteral("开启微调"), twips(3600, 120, 1335, 375), true, true },
        { w.XPButton_BaoCWT, QStringLiteral("保存微调"), twips(5160, 120, 1335, 375), true, true },
        { w.XPBut单件打印[1], QStringLiteral("直接打印"), twips(6720, 120, 1335, 375), true, true },
        { w.XPButton1, QStringLiteral("返  回"), twips(8340, 120, 1335, 375), true, true },
        { w.Comd_printwork, QStringLiteral("打印"), twips(11040, 60, 1095, 375), false, true },
        { w.Label3[4], QStringLiteral("上下调整："), twips(120, 600, 975, 255), false, true },
        { w.Allup, QString(), twips(1080, 480, 735, 375), false, true },
        { w.VScroll1, QString(), twips(1920, 480, 375, 375), false, true },
        { w.Label3[0], QStringLiteral("(0mm)"), twips(2280, 600, 1095, 255), false, true },
        { w.Label3[5], QStringLiteral("左右调整："), twips(120, 1080, 975, 255), false, true },
        { w.Allleft, QString(), twips(1080, 960, 735, 390), false, true },
        { w.HScroll1, QString(), twips(1920, 960, 375, 375), false, true },
        { w.Label3[2], QStringLiteral("(0mm)"), twips(2280, 1080, 1095, 255), false, true },
    };
    // These keep the design's place and height; their width may grow to show the print-mode frame
    // whole (PrintModeFrameAndItsCaptionsShowWholeInEveryCarrier). The tabs fill the client area
    // within its border, and the direct-print frame closes the first one.
    const Control widening[] = {
        { w.Picture1, QString(), twips(0, 0, pictureBox.width(), pictureBox.height()), true, true },
        { w.XPFrame4, QStringLiteral("打印模式"), twips(11640, 1080, 1575, 1215), true, true },
        { w.XPRadPrint[0], QStringLiteral("Word模板打印"), twips(120, 360, 1335, 255), true, true },
        { w.XPRadPrint[1], QStringLiteral("直接打印"), twips(120, 720, 1335, 255), true, true },
        { w.XPFrame1, QStringLiteral("直接打印"), twips(0, client.height() - 1005, client.width() - 60, 540), true,
            true },
        { w.Picture2, QString(), twips(0, 0, client.width() - 60, client.height() - 390), false, true },
    };
    for (const Control& c : controls) {
        // The pointer is tested before objectName() reads through it; a missing control ends the
        // whole test, not just this turn of the loop.
        ASSERT_NE(c.widget, nullptr);
        const std::string name = c.widget->objectName().toStdString();
        EXPECT_EQ(caption(c.widget), c.caption) << name;
        EXPECT_EQ(c.widget->geometry(), c.geometry) << name;
        EXPECT_EQ(c.widget->isVisible(), c.visible) << name;
        EXPECT_EQ(c.widget->isEnabled(), c.enabled) << name;
    }
    for (const Control& c : widening) {
        ASSERT_NE(c.widget, nullptr);
        const std::string name = c.widget->objectName().toStdString();
        EXPECT_EQ(caption(c.widget), c.caption) << name;
        // Position and height are compared exactly and the width only from below, so a control may
        // grow to the right but may not move or become taller.
        EXPECT_EQ(c.widget->pos(), c.geometry.topLeft()) << name;
        EXPECT_EQ(c.widget->height(), c.geometry.height()) << name;
        EXPECT_GE(c.widget->width(), c.geometry.width()) << name;
        EXPECT_EQ(c.widget->isVisible(), c.visible) << name;
        EXPECT_EQ(c.widget->isEnabled(), c.enabled) << name;
    }
    EXPECT_EQ(w.XPFrame1->parentWidget(), w.SSTab1->widget(0));
    // Picture2 belongs to the second page. That page is hidden while the first tab is current, so
    // the table above expects Picture2 not to be visible.
    EXPECT_EQ(w.Picture2->parentWidget(), w.SSTab1->widget(1));

    // The boxes come from the field list: name, kind and created geometry.
    for (const WaybillField& field : carrier().fields) {
        // Boxes are looked up by field name, while the widget itself carries field.box as its
        // object name; the two may differ.
        QWidget* box = w.box(field.name);
        ASSERT_NE(box, nullptr) << field.name.toStdString();
        EXPECT_EQ(box->objectName(), field.box);
        EXPECT_EQ(box->parentWidget(), w.Picture1);
        EXPECT_TRUE(box->isVisible());
        const char* kind = field.kind == BoxKind::Combo ? "QComboBox"
            : field.kind == BoxKind::MultiLineText      ? "QPlainTextEdit"
                                                        : "QLineEdit";
        // className() gives the exact class, so a subclass with its own Q_OBJECT would fail here
        // where a qobject_cast would still pass.
        EXPECT_STREQ(box->metaObject()->className(), kind) << field.name.toStdString();
        EXPECT_EQ(box->geometry(), twips(field.design.left, field.design.top, field.design.width, field.design.height))
            << field.name.toStdString();
    }
    // The province lists, where the carrier has them.
    for (const char* provinces : { "JJShen", "sjshen" }) {
        // A carrier without this list gives a null pointer and the check is skipped. With 31
        // entries the last index is 30, so the count and the last name together catch a list that
        // is cut short or extended.
        if (QComboBox* list = combo(QString::fromUtf8(provinces))) {
            EXPECT_EQ(list->count(), 31) << provinces;
            EXPECT_EQ(list->itemText(30), QStringLiteral("青海")) << provinces;
        }
    }
    // Each proxy has its text box on the picture beside the carrier's own boxes, and the box stays
    // hidden after opening.
    for (const ComboProxy& proxy : carrier().proxies) {
        ASSERT_NE(w.Text_Add.at(proxy.index), nullptr);
        EXPECT_FALSE(w.Text_Add.at(proxy.index)->isVisible());
        EXPECT_EQ(w.Text_Add.at(proxy.index)->parentWidget(), w.Picture1);
    }

    // The batch list's six columns, the second hidden.
    ASSERT_EQ(w.ListView2->columnCount(), 6);
    const QStringList headers { QStringLiteral("用户姓名"), QStringLiteral("  用户姓名"), QStringLiteral("联系电话"),
        QStringLiteral("市"), QStringLiteral("单位地址"), QStringLiteral("单位名称") };
    // Column widths in twips. The division by 15 below drops the fraction, so 1100 becomes 73
    // pixels and 1000 becomes 66.
    const int widths[] = { 1100, 0, 1800, 1000, 2800, 2500 };
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(w.ListView2->headerItem()->text(c), headers.at(c));
        // Column 1 is left out of the width check because it is hidden; isColumnHidden() below
        // tests it instead.
        if (c != 1) {
            EXPECT_EQ(w.ListView2->header()->sectionSize(c), widths[c] / 15) << c;
        }
    }
    EXPECT_TRUE(w.ListView2->isColumnHidden(1));
    EXPECT_EQ(w.ListView2->topLevelItemCount(), 0);
    // Opening must not raise a message box; if one appears, its text is printed with the failure.
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// Opening fills the sender defaults the carrier takes and today's date in its date boxes, in the
// sender and receiver colours, with direct print chosen; the window is the carrier's, of its size.
TEST_P(CarrierWindowTest, LoadFillsTheSenderDefaultsDatesCaptionsAndColours)
{
    const CarrierRow& row = GetParam();
    // The defaults have to be stored before open() runs, as the window fills its boxes while it
    // opens.
    for (auto it = senderDefaults().constBegin(); it != senderDefaults().constEnd(); ++it)
        setSenderDefault(it.key(), it.value());
    // The window is opened inside the callback so that the dates around the opening are known. If
    // midnight passes meanwhile, a date box may show either day and the test still holds.
    const testsupport::DaysAround days = testsupport::daysAround([&] { open(); });

    QStringList dateFields;
    for (const auto& [field, format] : row.dates) {
        dateFields << field;
        EXPECT_TRUE(days.either([&](const QDate& day) { return text(field) == day.toString(format); }))
            << field.toStdString() << ' ' << text(field).toStdString();
    }
    QStringList definedDates;
    for (const DateBox& date : carrier().dateBoxes)
        definedDates << date.field;
    // The lists are compared as a whole, so the definition must name the same date fields as the
    // row and in the same order.
    EXPECT_EQ(definedDates, dateFields);
    for (const WaybillField& field : carrier().fields) {
        // The date boxes were compared with today's date above; they have no fixed text to look up
        // in the row.
        if (dateFields.contains(field.name))
            continue;
        // A field listed in row.loaded must show that text, and any other must still show the
        // initial text of its definition.
        EXPECT_EQ(text(field.name), row.loaded.value(field.name, field.initialText)) << field.name.toStdString();
        // Receiver boxes in the receiver colour, all others in the sender colour.
        EXPECT_EQ(window->box(field.name)->palette().color(QPalette::Base),
            platform::fromWinColor(waybill::readInputColor(testsupport::session().database(),
                sideOf(field.name) == Side::Receiver ? waybill::InputSide::Receiver : waybill::InputSide::Sender)))
            << field.name.toStdString();
    }
    // The loop above looks up only names the carrier has, so a misspelt key in row.loaded would go
    // unnoticed there. This makes sure that each key belongs to a real box.
    for (auto it = row.loaded.constBegin(); it != row.loaded.constEnd(); ++it)
        EXPECT_NE(window->box(it.key()), nullptr) << it.key().toStdString();

    EXPECT_EQ(window->windowTitle(), row.title);
    EXPECT_EQ(window->SSTab1->tabText(0), row.tab);
    EXPECT_EQ(window->objectName(), QStringLiteral("Frm_") + carrier().name);
    // A companyPointSize of 0 means that the row sets no size of its own, and the box then has the
    // window's font size.
    EXPECT_EQ(window->box(QStringLiteral("JJDanwei"))->font().pointSizeF(),
        row.companyPointSize ? row.companyPointSize : window->font().pointSizeF());
    // The client area, widened only where the print-mode frame needs it.
    EXPECT_EQ(window->height(), platform::twipsToPx(carrier().clientTwips.height()));
    EXPECT_GE(window->width(), platform::twipsToPx(carrier().clientTwips.width()));
    // Index 1 is the direct print button. With that mode chosen, the preview and position buttons
    // checked next are disabled.
    EXPECT_TRUE(window->XPRadPrint[1]->isChecked());
    EXPECT_FALSE(window->XPBut打印预览->isEnabled());
    EXPECT_FALSE(window->XPBut位置调整->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// Makes one instance of each CarrierWindowTest test per row. carrierRowName supplies the suffix of
// the test name, which GoogleTest requires to be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(EveryCarrier, CarrierWindowTest, ::testing::ValuesIn(CarrierRows), carrierRowName);

// Saves a picture of four filled windows for looking at. The only thing it checks is that no
// message box appeared on the way.
TEST_F(CarrierWindowPictureTest, EmsHuitongShentongDaofuAndShentongExpressWindows)
{
    // Both colours are stored before the first window opens, because the boxes take their colours
    // from the database. Windows colour values hold red in the lowest byte, so 0xD8F0FF is red
    // 255, green 240 and blue 216.
    waybill::saveInputColor(testsupport::session().database(), waybill::InputSide::Sender, 16706535);
    waybill::saveInputColor(testsupport::session().database(), waybill::InputSide::Receiver, 0xD8F0FF);
    for (const CarrierDefinition* c :
        { &carriers::EMS国内特快(), &carriers::汇通快运(), &carriers::申通到付(), &carriers::申通快递() }) {
        openFor(*c);
        fill();
        // Pending layout and paint events are handled first, so that the picture shows the texts
        // just filled in.
        QApplication::processEvents();
        testsupport::saveScreen(window.get(), QStringLiteral("Frm_") + c->name);
    }
    // Checked once after the loop, so it covers all four windows.
    EXPECT_TRUE(dialogs.messages.empty());
}
