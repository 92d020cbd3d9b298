// The waybill layout table: rows applied by letter, stored offsets, the offset controls, save and failure.
#include "waybill/WaybillWindowFixture.h"

#include "BoxGeometryPrint.h"

#include "platform/db/Database.h"
#include "waybill/LayoutTable.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

using namespace waybill;
using waybilltest::WaybillWindowFixture;

namespace {

class WaybillLayoutTest : public WaybillWindowFixture {
protected:
    struct Offsets {
        QString box;
        QString label;
        int scroll;
    };
    Offsets vertical() const { return { window->Allup->text(), window->Label3[0]->text(), window->VScroll1->value() }; }
    Offsets horizontal() const
    {
        return { window->Allleft->text(), window->Label3[2]->text(), window->HScroll1->value() };
    }

    // Every field's geometry as the window keeps it, and each proxy's.
    std::vector<BoxGeometry> geometries() const
    {
        std::vector<BoxGeometry> all;
        for (const WaybillField& field : carrier().fields)
            all.push_back(window->boxGeometry(field.name));
        for (const ComboProxy& proxy : carrier().proxies)
            all.push_back(window->proxyGeometry(proxy.index));
        return all;
    }

    int layoutRows() { return db::scalar(database(), QStringLiteral("SELECT count(*) FROM 圆通速递XY"))->toInt(); }
};

QHash<QString, QVariant> values(std::initializer_list<std::pair<const char*, QVariant>> list)
{
    QHash<QString, QVariant> result;
    for (const auto& [name, value] : list)
        result.insert(QString::fromUtf8(name), value);
    return result;
}

} // namespace

// Rows of the layout table as the shop's files may hold them: none, only the X row, a letter twice,
// an empty offset.
TEST_F(WaybillLayoutTest, LayoutRowsApplyByLetterAndColumnName)
{
    const WaybillField& sjname = *carrier().field(QStringLiteral("sjname"));
    const WaybillField& jjshen = *carrier().field(QStringLiteral("JJShen"));

    // An empty table: the created geometry, empty offset boxes, and proxies over their combo boxes.
    writeLayoutRows({});
    open();
    EXPECT_EQ(window->boxGeometry(QStringLiteral("sjname")), sjname.design);
    EXPECT_EQ(vertical().box, QString());
    EXPECT_EQ(vertical().label, QStringLiteral("(0mm)"));
    EXPECT_EQ(horizontal().scroll, 0);
    for (const ComboProxy& proxy : carrier().proxies) {
        const BoxGeometry combo = carrier().field(proxy.field)->design;
        EXPECT_EQ(window->proxyGeometry(proxy.index), (BoxGeometry { combo.left, combo.top, combo.width, 270 }))
            << proxy.field.toStdString();
    }

    // Only the X row: every Left and the offsets; the rest stays as created.
    writeLayoutRows(
        { { "X", values({ { "sjname", 7000.5 }, { "JJShen", 1900 }, { "allup", 5 }, { "allleft", -3 } }) } });
    open();
    EXPECT_EQ(window->boxGeometry(QStringLiteral("sjname")),
        (BoxGeometry { 7000.5, sjname.design.top, sjname.design.width, sjname.design.height }));
    EXPECT_EQ(window->boxGeometry(QStringLiteral("JJShen")).left, 1900);
    EXPECT_EQ(window->proxyGeometry(3).left, 1900);
    EXPECT_EQ(vertical().box, QStringLiteral("5"));
    EXPECT_EQ(vertical().label, QStringLiteral("(5mm)"));
    EXPECT_EQ(vertical().scroll, 5);
    EXPECT_EQ(horizontal().box, QStringLiteral("-3"));
    EXPECT_EQ(horizontal().scroll, -3);

    // A letter twice: the first row stored wins. The H row leaves combo boxes alone.
    writeLayoutRows({ { "Y", values({ { "sjname", 1600 } }) }, { "Y", values({ { "sjname", 9999 } }) },
        { "H", values({ { "sjname", 400 }, { "JJShen", 900 } }) }, { "W", values({ { "JJShen", 1500 } }) } });
    open();
    EXPECT_EQ(window->boxGeometry(QStringLiteral("sjname")),
        (BoxGeometry { sjname.design.left, 1600, sjname.design.width, 400 }));
    EXPECT_EQ(window->boxGeometry(QStringLiteral("JJShen")),
        (BoxGeometry { jjshen.design.left, jjshen.design.top, 1500, jjshen.design.height }));
    EXPECT_EQ(window->proxyGeometry(3), (BoxGeometry { jjshen.design.left, jjshen.design.top, 1500, 270 }));
    EXPECT_EQ(vertical().box, QString());

    // Empty offsets read as 0; an empty field value leaves its box as it was.
    writeLayoutRows(
        { { "X", values({ { "sjname", QVariant() }, { "allup", QVariant() }, { "allleft", QVariant() } }) } });
    open();
    EXPECT_EQ(window->boxGeometry(QStringLiteral("sjname")).left, sjname.design.left);
    EXPECT_EQ(vertical().box, QStringLiteral("0"));
    EXPECT_EQ(vertical().label, QStringLiteral("(0mm)"));
    EXPECT_EQ(horizontal().box, QStringLiteral("0"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// A stored offset and what the box, the label and the scroll bar show once it has been applied.
TEST_F(WaybillLayoutTest, StoredOffsetsSettleWithTheScrollBar)
{
    struct Case {
        QVariant stored;
        const char* box;
        const char* label;
        int scroll;
    };
    const Case cases[] = {
        { 5, "5", "(5mm)", 5 },
        { 2.5, "2", "(2mm)", 2 },
        { 3.5, "4", "(4mm)", 4 },
        { 0.4, "0.4", "(0.4mm)", 0 },
        { -0.5, "-0.5", "(-0.5mm)", 0 },
        { -7, "-7", "(-7mm)", -7 },
    };
    for (const Case& c : cases) {
        writeLayoutRows({ { "X", values({ { "allup", c.stored }, { "allleft", c.stored } }) } });
        open();
        for (const Offsets& o : { vertical(), horizontal() }) {
            EXPECT_EQ(o.box, QString::fromUtf8(c.box)) << c.stored.toString().toStdString();
            EXPECT_EQ(o.label, QString::fromUtf8(c.label)) << c.stored.toString().toStdString();
            EXPECT_EQ(o.scroll, c.scroll) << c.stored.toString().toStdString();
        }
    }
}

TEST_F(WaybillLayoutTest, OffsetBoxScrollBarAndLabelKeepInStep)
{
    open();
    QLineEdit* allup = window->Allup;
    QLineEdit* allleft = window->Allleft;

    // An empty box becomes "0" at once.
    allup->setText(QStringLiteral("7"));
    allup->clear();
    EXPECT_EQ(vertical().box, QStringLiteral("0"));
    EXPECT_EQ(vertical().label, QStringLiteral("(0mm)"));
    EXPECT_EQ(vertical().scroll, 0);

    // A minus sign alone leaves the bar; the number after it moves it.
    allleft->setText(QStringLiteral("3"));
    allleft->setText(QStringLiteral("-"));
    EXPECT_EQ(horizontal().label, QStringLiteral("(-mm)"));
    EXPECT_EQ(horizontal().scroll, 3);
    allleft->setText(QStringLiteral("-5"));
    EXPECT_EQ(horizontal().label, QStringLiteral("(-5mm)"));
    EXPECT_EQ(horizontal().scroll, -5);

    // Text that is no number leaves the bar alone too.
    allleft->setText(QStringLiteral("abc"));
    EXPECT_EQ(horizontal().box, QStringLiteral("abc"));
    EXPECT_EQ(horizontal().label, QStringLiteral("(abcmm)"));
    EXPECT_EQ(horizontal().scroll, -5);

    // The arrows step by one and stop at the ends.
    window->VScroll1->setValue(3);
    window->VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(vertical().box, QStringLiteral("4"));
    EXPECT_EQ(vertical().label, QStringLiteral("(4mm)"));
    window->VScroll1->setValue(1000);
    window->VScroll1->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(vertical().box, QStringLiteral("1000"));
    EXPECT_EQ(vertical().scroll, 1000);

    // A fraction typed whose whole number the bar already shows stays as typed.
    window->HScroll1->setValue(2);
    allleft->setText(QStringLiteral("2.4"));
    EXPECT_EQ(horizontal().box, QStringLiteral("2.4"));
    EXPECT_EQ(horizontal().scroll, 2);
    allleft->setText(QStringLiteral("5.5"));
    EXPECT_EQ(horizontal().box, QStringLiteral("6"));
    EXPECT_EQ(horizontal().label, QStringLiteral("(6mm)"));
}

// 保存微调 stores every box (the combo fields through their proxies) and the offsets as typed, and
// the next opening shows exactly that layout.
TEST_F(WaybillLayoutTest, SaveReopensIdentically)
{
    open();
    window->setBoxGeometry(QStringLiteral("jjbeizhu1"), { 3487.5, 251.25, 5000, 300 });
    window->setBoxGeometry(QStringLiteral("sjdizhi"), { 6610, 2770, 3900, 450 });
    window->setProxyGeometry(0, { 6800, 1950, 2900, 285 });
    window->setProxyGeometry(1, { 1815, 1335, 1230, 270 });
    window->Allup->setText(QStringLiteral("0.4"));
    window->Allleft->setText(QStringLiteral("-3"));
    const std::vector<BoxGeometry> saved = geometries();
    const BoxGeometry proxy0 = window->proxyGeometry(0);

    window->XPButton_BaoCWT_Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("微调参数保存成功！请返回"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("系统提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(layoutRows(), 4);
    // The save changes nothing on screen.
    EXPECT_EQ(geometries(), saved);

    open();
    std::vector<BoxGeometry> reopened = geometries();
    // A combo box takes its proxy's place, and the proxy keeps the height it was saved with.
    const int sjdanwei = carrier().position(QStringLiteral("sjdanwei")) - 1;
    EXPECT_EQ(reopened[sjdanwei].left, proxy0.left);
    EXPECT_EQ(reopened[sjdanwei].top, proxy0.top);
    EXPECT_EQ(reopened[sjdanwei].width, proxy0.width);
    EXPECT_EQ(
        reopened[carrier().position(QStringLiteral("jjbeizhu1")) - 1], (BoxGeometry { 3487.5, 251.25, 5000, 300 }));
    EXPECT_EQ(reopened[carrier().position(QStringLiteral("sjdizhi")) - 1], (BoxGeometry { 6610, 2770, 3900, 450 }));
    for (size_t i = 0; i < carrier().fields.size(); ++i) {
        const WaybillField& field = carrier().fields[i];
        if (carrier().proxyFor(field.name))
            continue;
        EXPECT_EQ(reopened[i], saved[i]) << field.name.toStdString();
    }
    // A proxy's height is its own: the H row never reaches a combo box or its proxy.
    EXPECT_EQ(window->proxyGeometry(0), (BoxGeometry { 6800, 1950, 2900, 270 }));
    for (size_t p = 1; p < carrier().proxies.size(); ++p)
        EXPECT_EQ(reopened[carrier().fields.size() + p], saved[carrier().fields.size() + p]) << p;
    EXPECT_EQ(vertical().box, QStringLiteral("0.4"));
    EXPECT_EQ(vertical().label, QStringLiteral("(0.4mm)"));
    EXPECT_EQ(horizontal().box, QStringLiteral("-3"));
    EXPECT_EQ(horizontal().scroll, -3);
    // The H row holds each combo field's proxy height.
    EXPECT_EQ(
        db::scalar(database(), QStringLiteral("SELECT sjdanwei FROM 圆通速递XY WHERE XY = 'H'"))->toDouble(), 285);
    EXPECT_EQ(db::scalar(database(), QStringLiteral("SELECT JJname FROM 圆通速递XY WHERE XY = 'H'"))->toDouble(), 270);
}

// A save that cannot be stored whole stores nothing: offsets that are no numbers are refused
// before the table is touched, and an insert the database refuses leaves the old rows.
TEST_F(WaybillLayoutTest, FailedSaveKeepsTheStoredLayout)
{
    writeLayoutRows({ { "X", values({ { "sjname", 7000 }, { "allup", 2 }, { "allleft", 0 } }) },
        { "Y", values({ { "sjname", 1600 } }) } });
    const auto stored = [this] {
        QStringList rows;
        db::Statement all
            = database().prepare(QStringLiteral("SELECT XY, sjname, allup FROM 圆通速递XY ORDER BY rowid"));
        while (all.step())
            rows << all.columnText(0) + QLatin1Char('/') + all.columnText(1) + QLatin1Char('/') + all.columnText(2);
        return rows;
    };
    const QStringList before = stored();

    struct Case {
        const char* allup;
        const char* allleft;
        const char* message;
    };
    const Case refused[] = {
        { "abc", "0", "上下调整的值“abc”不是毫米数，请输入数字。" },
        { "2", "-", "左右调整的值“-”不是毫米数，请输入数字。" },
        { "700", "0", "上下调整的值“700”超出打印范围（约 ±682 毫米）。" },
    };
    for (const Case& c : refused) {
        open();
        window->setBoxGeometry(QStringLiteral("sjname"), { 100, 100, 500, 270 });
        window->Allup->setText(QString::fromUtf8(c.allup));
        window->Allleft->setText(QString::fromUtf8(c.allleft));
        dialogs.messages.clear();
        window->XPButton_BaoCWT_Click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.allup;
        EXPECT_EQ(dialogs.messages[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("操作无效报告"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
        EXPECT_EQ(stored(), before) << c.allup;
    }

    // The third of the four rows is refused: the delete and the first two rows are undone.
    database().execute(QStringLiteral("CREATE TRIGGER refuse_h BEFORE INSERT ON 圆通速递XY WHEN NEW.XY = 'H' "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    open();
    window->setBoxGeometry(QStringLiteral("sjname"), { 100, 100, 500, 270 });
    dialogs.messages.clear();
    window->XPButton_BaoCWT_Click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("SQLiteXPButton_BaoCWT_Click：refused"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(stored(), before);
    // The window keeps what the operator did.
    EXPECT_EQ(window->boxGeometry(QStringLiteral("sjname")).left, 100);
}
