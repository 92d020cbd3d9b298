// The express print settings window: the stored row, the province chain, colours, quotes stored as typed.
#include "waybill/SettingsWindowFixture.h"

#include "platform/Geometry.h"
#include "platform/db/Settings.h"
#include "waybill/ExpressPrintSettings.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace waybill;

namespace {

// The entries the province box holds ahead of the provinces read from the region tables, in this
// order. Tests below rely on there being five of them: the first province from the tables stands
// at index 5.
const QStringList FixedEntries = { "上海市", "北京市", "重庆市", "深圳市", "天津市" };

// The columns of Basic_beizhu behind the boxes, by member of Text_kh; Combo1 stands for 省徵.
const std::vector<std::pair<int, QString>> BoxColumns = { { 0, "jjbeizhu1" }, { 1, "jjbeizhu2" }, { 2, "jjbeizhu3" },
    { 3, "jjbeizhu4" }, { 5, "寄件人姓名" }, { 6, "寄件人电话" }, { 7, "市" }, { 8, "区镇" }, { 9, "单位地址" },
    { 10, "单位名称" }, { 11, "邮编" }, { 12, "手机" } };

// Reads the database directly beside the window, so that a test can check what was really stored
// and not only what the boxes show.
class ExpressPrintSettingsTest : public waybilltest::SettingsWindowFixture {
protected:
    // Reads one column of the sender row. A column name cannot be bound as a parameter, so it goes
    // into the statement quoted. The result is used without a check, so call this only while the
    // row is there; the test that removes the row counts rows instead.
    QString stored(const QString& column)
    {
        return db::scalar(database(), QStringLiteral("SELECT %1 FROM Basic_beizhu").arg(quotedIdentifier(column)))
            ->toString();
    }

    // Counts the rows with this Uid, which shows that a save replaced a row instead of adding a
    // second one. count(*) gives 0 when nothing matches, so there is always a result to read.
    int rowsOf(const QString& table, const QString& uid)
    {
        return db::scalar(database(), QStringLiteral("SELECT count(*) FROM %1 WHERE Uid = ?").arg(table), { uid })
            ->toInt();
    }

    // Takes away the one row that the window loads from and saves to, for the tests of what
    // happens without it.
    void removeSenderRow()
    {
        // The trigger on the table has to go before the DELETE, so that it cannot act on it. It
        // stays dropped for the rest of the test.
        database().execute(QStringLiteral("DROP TRIGGER Basic_beizhu_keeps_its_row; DELETE FROM Basic_beizhu;"));
    }

    // The operator leaves a box, by the tab key or a click elsewhere in the window.
    static void leave(QWidget* box, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        // The event goes straight to the box and the focus itself does not move. The box's
        // handlers have run when sendEvent returns, and the window's focus widget is still the one
        // the test chose, unless a handler changed it.
        QFocusEvent out(QEvent::FocusOut, reason);
        QApplication::sendEvent(box, &out);
    }

    // A swatch shows its colour as the background of a line edit, which is the Base role of its
    // palette.
    QColor swatchColour(QLineEdit* swatch) const { return swatch->palette().color(QPalette::Base); }
};

// Every box must show its own column, and the lists that belong to a choice must stay closed until
// the operator makes one.
TEST_F(ExpressPrintSettingsTest, OpensWithTheStoredRowAndTheProvinceList)
{
    // Each column gets its own name plus 值 as its value, so a box bound to the wrong column fails:
    // box 7 must show 市值 and nothing else.
    for (const auto& [index, column] : BoxColumns)
        setSenderDefault(column, column + QStringLiteral("值"));
    setSenderDefault(QStringLiteral("省徵"), QStringLiteral("广东"));
    // 浙江 comes before 广东 here, and the list is expected in that same order, after the fixed
    // cities.
    regions({ { "浙江", {} }, { "广东", {} } });
    open();

    EXPECT_EQ(window->windowTitle(), QStringLiteral("参数设置"));
    for (const auto& [index, column] : BoxColumns)
        EXPECT_EQ(window->Text_kh[index]->text(), column + QStringLiteral("值")) << index;
    // Index 4 has no box, because the province has Combo1 instead. A loop over Text_kh must skip
    // it, as the loops over BoxColumns do.
    EXPECT_EQ(window->Text_kh[4], nullptr);
    // The stored province is the box's text and chooses no entry, so no city list opens.
    EXPECT_EQ(window->Combo1->currentText(), QStringLiteral("广东"));
    // 广东 is in the list as well, at index 6, yet text equal to an entry does not select that
    // entry.
    EXPECT_EQ(window->Combo1->currentIndex(), -1);
    QStringList list;
    for (int i = 0; i < window->Combo1->count(); ++i)
        list << window->Combo1->itemText(i);
    EXPECT_EQ(list, FixedEntries + QStringList({ "浙江", "广东" }));
    // Both pick lists start hidden and empty; the city list is filled by a province choice and the
    // district list by a city choice.
    for (const QListWidget* pick : { window->List_shenshi, window->List_quzheng }) {
        EXPECT_FALSE(pick->isVisible());
        EXPECT_EQ(pick->count(), 0);
    }
    EXPECT_EQ(window->Text_khtime->text(), QString());
    EXPECT_EQ(swatchColour(window->Text4), platform::fromWinColor(16706535));
    EXPECT_EQ(swatchColour(window->Text5), platform::fromWinColor(0xD8F0FF));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join('\n').toStdString();
}

// The boxes depend on the sender row but the province list does not, so a missing row empties the
// former and leaves the latter whole, without a message.
TEST_F(ExpressPrintSettingsTest, OpensEmptyWithoutTheRowAndStillListsTheProvinces)
{
    removeSenderRow();
    regions({ { "浙江", {} } });
    open();
    for (const auto& [index, column] : BoxColumns)
        EXPECT_EQ(window->Text_kh[index]->text(), QString()) << index;
    EXPECT_EQ(window->Combo1->currentText(), QString());
    // The five fixed cities and 浙江.
    EXPECT_EQ(window->Combo1->count(), 6);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The express menu's five cities list the menu's district lists; the region tables are not read,
// so their loss goes unnoticed here.
TEST_F(ExpressPrintSettingsTest, FixedCitiesListTheMenusDistrictsWithoutAQuery)
{
    // The window opens before the tables are dropped, because opening it reads the provinces from
    // them.
    open();
    database().execute(QStringLiteral("DROP TABLE povince; DROP TABLE city; DROP TABLE area;"));
    // The expected entries are the fixture's own lists, held by pointer, so a change to a district
    // list needs no change here.
    const std::vector<std::pair<QString, const QStringList*>> cases
        = { { "上海市", &districts.shanghai }, { "北京市", &districts.beijing }, { "重庆市", &districts.chongqing },
              { "深圳市", &districts.shenzhen }, { "天津市", &districts.tianjin } };
    for (const auto& [entry, expected] : cases) {
        chooseProvince(entry);
        EXPECT_TRUE(window->List_shenshi->isVisible()) << entry.toStdString();
        EXPECT_EQ(entries(window->List_shenshi), *expected) << entry.toStdString();
    }
    // The loop ended with 天津市, so its 13 districts are on show. The plain number also catches a
    // list that is empty on both sides of the comparison above.
    EXPECT_EQ(entries(window->List_shenshi).size(), 13);

    // Old values in both boxes make it visible which step changes which box: choosing the province
    // touches neither, and picking the entry touches both.
    window->Text_kh[7]->setText(QStringLiteral("旧市"));
    window->Text_kh[8]->setText(QStringLiteral("旧区"));
    chooseProvince(QStringLiteral("深圳市"));
    EXPECT_EQ(entries(window->List_shenshi).size(), 8);
    // Choosing the province changes neither the city nor the district box.
    EXPECT_EQ(window->Text_kh[7]->text(), QStringLiteral("旧市"));
    EXPECT_EQ(window->Text_kh[8]->text(), QStringLiteral("旧区"));
    clickEntry(window->List_shenshi, QStringLiteral("南山区"));
    // For a fixed city the picked district goes into the city box and the district box is emptied.
    // There is no third level, so the district list stays closed.
    EXPECT_EQ(window->Text_kh[7]->text(), QStringLiteral("南山区"));
    EXPECT_EQ(window->Text_kh[8]->text(), QString());
    EXPECT_FALSE(window->List_shenshi->isVisible());
    EXPECT_FALSE(window->List_quzheng->isVisible());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join('\n').toStdString();
}

TEST_F(ExpressPrintSettingsTest, ProvinceCityDistrictChain)
{
    // The nesting is province, cities, districts. 韶关市 has no districts and 湖南 has no cities, for
    // the dead ends below. The 北京市 row carries a city that must not be listed, because that name
    // is handled as a fixed city.
    regions({ { "广东", { { "广州市", { "天河区", "越秀区" } }, { "韶关市", {} } } }, { "湖南", {} },
        { "北京市", { { "不该列出", {} } } } });
    open();

    chooseProvince(QStringLiteral("广东"));
    // Each choice opens the next list and each pick closes the list it was made in, so no more
    // than one of the two is visible at a time.
    EXPECT_TRUE(window->List_shenshi->isVisible());
    EXPECT_EQ(entries(window->List_shenshi), (QStringList { "广州市", "韶关市" }));
    clickEntry(window->List_shenshi, QStringLiteral("广州市"));
    EXPECT_EQ(window->Text_kh[7]->text(), QStringLiteral("广州市"));
    EXPECT_FALSE(window->List_shenshi->isVisible());
    EXPECT_TRUE(window->List_quzheng->isVisible());
    EXPECT_EQ(entries(window->List_quzheng), (QStringList { "天河区", "越秀区" }));
    clickEntry(window->List_quzheng, QStringLiteral("越秀区"));
    EXPECT_EQ(window->Text_kh[8]->text(), QStringLiteral("越秀区"));
    EXPECT_FALSE(window->List_quzheng->isVisible());

    // A city without districts opens no district list and keeps the district box.
    chooseProvince(QStringLiteral("广东"));
    clickEntry(window->List_shenshi, QStringLiteral("韶关市"));
    EXPECT_EQ(window->Text_kh[7]->text(), QStringLiteral("韶关市"));
    EXPECT_EQ(window->Text_kh[8]->text(), QStringLiteral("越秀区"));
    EXPECT_FALSE(window->List_quzheng->isVisible());

    // A province without cities, or without a row, opens no city list.
    chooseProvince(QStringLiteral("湖南"));
    EXPECT_FALSE(window->List_shenshi->isVisible());
    // The entry is added to the box alone, so the region tables hold no province of this name.
    window->Combo1->addItem(QStringLiteral("不存在"));
    chooseProvince(QStringLiteral("不存在"));
    EXPECT_FALSE(window->List_shenshi->isVisible());

    // A province named like one of the fixed cities is listed again and behaves as that city.
    chooseProvince(QStringLiteral("北京市"), 1);
    // The fixed 北京市 stands at index 1. The provinces from the tables start at 5 and this one is
    // the third of them, so it stands at 5 + 2 = 7.
    EXPECT_EQ(window->Combo1->currentIndex(), 5 + 2);
    EXPECT_EQ(entries(window->List_shenshi), districts.beijing);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join('\n').toStdString();
}

// Typing into the province box, rather than choosing an entry, opens nothing.
TEST_F(ExpressPrintSettingsTest, TypedProvinceOpensNoList)
{
    // 广东 has a city, so a list would open if typing the name counted as choosing it.
    regions({ { "广东", { { "广州市", {} } } } });
    open();
    window->Combo1->setFocus();
    for (const QChar c : QStringLiteral("广东")) {
        // A line edit inserts the text of a key press, so the key code can be 0 for characters
        // that have no key. The event goes to the line edit inside the combo box, as real typing
        // does.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(window->Combo1->lineEdit(), &press);
    }
    EXPECT_EQ(window->Combo1->currentText(), QStringLiteral("广东"));
    EXPECT_FALSE(window->List_shenshi->isVisible());
}

// Each side is first cancelled and then given three colours in turn. The stored row, the value
// read back and the swatch are compared every time, because after black they do not all agree.
TEST_F(ExpressPrintSettingsTest, ColourChoiceReplacesTheRowTheWindowsReadAndCancelChangesNothing)
{
    // Pairs each swatch with the Uid of its row in Basic_Basic and with the side that
    // readInputColor takes. The swatches are member pointers because the window does not exist
    // until open().
    const struct {
        const char* code;
        QLineEdit* waybill::Frm_CanShuSZ::*swatch;
        waybill::InputSide side;
    } sides[] = { { "999", &waybill::Frm_CanShuSZ::Text4, waybill::InputSide::Sender },
        { "888", &waybill::Frm_CanShuSZ::Text5, waybill::InputSide::Receiver } };
    open();
    for (const auto& side : sides) {
        const QString code = QString::fromLatin1(side.code);
        QLineEdit* swatch = (*window).*side.swatch;
        const qint64 before = waybill::readInputColor(database(), side.side);

        // An empty answer stands for a cancelled colour dialog. The dialog must still have started
        // from the current colour, and row, value and swatch must stay as they were.
        dialogs.color(std::nullopt);
        QTest::mouseClick(swatch, Qt::LeftButton);
        ASSERT_FALSE(dialogs.dialogCaptions.empty());
        EXPECT_EQ(dialogs.dialogCaptions.back(), QStringLiteral("输入点背景色设置"));
        EXPECT_EQ(dialogs.colorStarts.back(), platform::fromWinColor(before));
        EXPECT_EQ(rowsOf(QStringLiteral("Basic_Basic"), code), 1) << side.code;
        EXPECT_EQ(waybill::readInputColor(database(), side.side), before);
        EXPECT_EQ(swatchColour(swatch), platform::fromWinColor(before));

        // The stored number has red in the lowest byte: QColor(10, 20, 30) gives 30 × 65536 + 20 ×
        // 256 + 10 = 1971210. Black gives 0, which the reading treats specially.
        const struct {
            QColor colour;
            const char* stored;
        } choices[] = { { QColor(10, 20, 30), "1971210" }, { platform::fromWinColor(16706535), "16706535" },
            { Qt::black, "0" } };
        for (const auto& choice : choices) {
            dialogs.color(choice.colour);
            QTest::mouseClick(swatch, Qt::LeftButton);
            // Still one row after every choice, so a new colour replaces the old row.
            EXPECT_EQ(rowsOf(QStringLiteral("Basic_Basic"), code), 1) << side.code;
            EXPECT_EQ(
                db::readSetting(database(), db::SettingsTable::Basic_Basic, code), QString::fromLatin1(choice.stored));
            // A stored 0 reads as the default colour, as it does at every start.
            const qint64 chosen = platform::toWinColor(choice.colour);
            // For black the row holds "0" while readInputColor gives DefaultInputColor, for either
            // side. The other two colours come back as stored.
            EXPECT_EQ(
                waybill::readInputColor(database(), side.side), chosen == 0 ? platform::DefaultInputColor : chosen);
            // The swatch shows the choice itself, so after black it differs from what
            // readInputColor returns.
            EXPECT_EQ(swatchColour(swatch), choice.colour);
        }
        // The row carries the four number columns every writer gives it.
        EXPECT_EQ(db::scalar(database(),
                      QStringLiteral("SELECT 备用1 || ',' || 备用2 || ',' || 备用3 || ',' || 备用4 FROM Basic_Basic"
                                     " WHERE Uid = ?"),
                      { code })
                      ->toString(),
            QStringLiteral("9,9,0,0"));
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join('\n').toStdString();
}

// Every box takes quotes, a statement-like text and the other characters SQL treats specially; the
// two buttons store independent sets of columns and leave the print modes alone.
TEST_F(ExpressPrintSettingsTest, QuotesInEveryBoxAreStoredAsTyped)
{
    // A print mode sits in the same row as the sender's data. It gets a known value here, to be
    // found unchanged after both saves.
    setSenderDefault(QStringLiteral("圆通速递"), QStringLiteral("模板打印"));
    for (const auto& [index, column] : BoxColumns)
        setSenderDefault(column, QStringLiteral("旧"));
    setSenderDefault(QStringLiteral("省徵"), QStringLiteral("旧"));
    open();
    // The index goes into each text, so two columns swapped by a save show up as a difference. The
    // province box has no index in Text_kh and gets 99.
    const auto typed = [](int index) {
        return QStringLiteral("O'Brien \"%1\" ', 市 = 'x'; DROP TABLE Basic_beizhu; -- %\\_").arg(index);
    };
    for (const auto& [index, column] : BoxColumns)
        window->Text_kh[index]->setText(typed(index));
    window->Combo1->setEditText(typed(99));

    window->XPBut_BaoC->click();
    // This button stores only the four notes, indices 0 to 3. All other columns must still hold 旧,
    // although their boxes were changed too.
    for (const auto& [index, column] : BoxColumns)
        EXPECT_EQ(stored(column), index < 4 ? typed(index) : QStringLiteral("旧")) << column.toStdString();
    EXPECT_EQ(stored(QStringLiteral("省徵")), QStringLiteral("旧"));

    // The first note is changed again before the second button is pressed. That button must not
    // store it, so the loop below still expects the text of the first save.
    window->Text_kh[0]->setText(QStringLiteral("未保存"));
    window->XPButton2->click();
    for (const auto& [index, column] : BoxColumns)
        EXPECT_EQ(stored(column), typed(index)) << column.toStdString();
    EXPECT_EQ(stored(QStringLiteral("省徵")), typed(99));
    EXPECT_EQ(stored(QStringLiteral("圆通速递")), QStringLiteral("模板打印"));

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("默认打印备注（1---4）的内容已保存完成!"));
    EXPECT_EQ(dialogs.messages[0].title, QString());
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("寄件默认资料信息保存成功！"));
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("系统提示"));
    EXPECT_EQ(dialogs.messages[1].icon, ui::Icon::Information);

    // The next opening shows what was stored.
    window.reset();
    open();
    EXPECT_EQ(window->Text_kh[11]->text(), typed(11));
    EXPECT_EQ(window->Combo1->currentText(), typed(99));
}

// Without the row a save changes nothing; it says so instead of reporting success.
TEST_F(ExpressPrintSettingsTest, SaveWithoutTheRowIsReportedNotConfirmed)
{
    // The row goes after the window has loaded it, so each save meets a table without a row to
    // update.
    open();
    removeSenderRow();
    window->Text_kh[0]->setText(QStringLiteral("备注"));
    window->Text_kh[5]->setText(QStringLiteral("张三"));
    for (QPushButton* button : { window->XPBut_BaoC, window->XPButton2 }) {
        dialogs.messages.clear();
        button->click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << button->text().toStdString();
        EXPECT_EQ(dialogs.messages[0].text,
            QStringLiteral("QuorvellaXPBut_BaoC_Click：寄件默认资料表 Basic_beizhu 中没有记录，未保存任何内容。"));
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    }
    // Neither button adds a row to make up for the missing one, and what was typed stays in the
    // boxes.
    EXPECT_EQ(db::scalar(database(), QStringLiteral("SELECT count(*) FROM Basic_beizhu"))->toInt(), 0);
    EXPECT_EQ(window->Text_kh[0]->text(), QStringLiteral("备注"));
    EXPECT_EQ(window->Text_kh[5]->text(), QStringLiteral("张三"));
}

// Only the number of characters decides: "ab cd!" has six and passes, 五位邮编号 has five and warns,
// however many bytes it takes. An empty postcode passes too.
TEST_F(ExpressPrintSettingsTest, PostcodeOfWrongLengthWarnsWhenAnyBoxIsLeft)
{
    const struct {
        const char* postcode;
        bool warns;
    } cases[] = { { "", false }, { "12345", true }, { "1234567", true }, { "100080", false }, { "ab cd!", false },
        { "五位邮编号", true } };
    open();
    for (const auto& c : cases) {
        // Leaving any of these boxes checks the postcode, not just leaving the postcode box, which
        // is 11.
        for (int left : { 0, 3, 5, 11, 12 }) {
            const std::string label = std::string(c.postcode) + " leaving " + std::to_string(left);
            window->Text_kh[11]->setText(QString::fromUtf8(c.postcode));
            // Box 6 is none of the boxes being left, so the focus afterwards tells whether the
            // warning moved it: to 11 with a warning, still at 6 without one.
            window->Text_kh[6]->setFocus();
            // Cleared after setFocus, because moving the focus can make the box that had it warn
            // as well.
            dialogs.messages.clear();
            leave(window->Text_kh[left]);
            if (!c.warns) {
                EXPECT_TRUE(dialogs.messages.empty()) << label;
                // QWidget::focusWidget gives the window's own focus child even while the window is
                // not the active one, so this does not depend on the desktop.
                EXPECT_EQ(window->focusWidget(), window->Text_kh[6]) << label;
                continue;
            }
            ASSERT_EQ(dialogs.messages.size(), 1u) << label;
            EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("邮编位数应为6位数字，请您重新填写邮编！"));
            EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("输入提示"));
            EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
            EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
            EXPECT_EQ(window->focusWidget(), window->Text_kh[11]) << label;
        }
    }
    // Another window taking the focus is no leaving of the box; the warning only warns.
    window->Text_kh[11]->setText(QStringLiteral("123"));
    dialogs.messages.clear();
    leave(window->Text_kh[11], Qt::ActiveWindowFocusReason);
    EXPECT_TRUE(dialogs.messages.empty());
    // The save does not check the length, so the three characters are stored.
    window->XPButton2->click();
    EXPECT_EQ(stored(QStringLiteral("邮编")), QStringLiteral("123"));
}

// A time, a date or both together pass, with seconds or PM as well. Empty or blank text, an hour
// of 25 and Chinese time words warn.
TEST_F(ExpressPrintSettingsTest, TimeThatIsNoDateOrTimeWarnsWhenLeft)
{
    const struct {
        const char* text;
        bool warns;
    } cases[] = { { "9:00", false }, { "21:30:05", false }, { "9:00 PM", false }, { "2024-3-5", false },
        { "2024-3-5 8:00", false }, { "", true }, { "   ", true }, { "九点", true }, { "25:00", true },
        { "9点30", true } };
    open();
    for (const auto& c : cases) {
        window->Text_khtime->setText(QString::fromUtf8(c.text));
        window->Text_kh[6]->setFocus();
        dialogs.messages.clear();
        leave(window->Text_khtime);
        // Unlike the postcode warning, this one does not pull the focus back, so box 6 keeps it in
        // every case.
        EXPECT_EQ(window->focusWidget(), window->Text_kh[6]) << c.text;
        if (!c.warns) {
            EXPECT_TRUE(dialogs.messages.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.text;
        EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("请您正确设置时间数字!"));
        EXPECT_EQ(dialogs.messages[0].title, QString());
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    }
}

TEST_F(ExpressPrintSettingsTest, ReminderTimeIsStoredAsTyped)
{
    open();
    // The button stores without the check made on leaving the box: the empty text would warn there
    // and is stored here. The quote in 8'00 must survive as typed, and each text replaces the one
    // before in the single row 96.
    for (const char* text : { "9:30", "8'00", "" }) {
        window->Text_khtime->setText(QString::fromUtf8(text));
        window->XPButton2time->click();
        EXPECT_EQ(rowsOf(QStringLiteral("Basic_beiyong"), QStringLiteral("96")), 1) << text;
        EXPECT_EQ(db::readSetting(database(), db::SettingsTable::Basic_beiyong, QStringLiteral("96")),
            QString::fromUtf8(text));
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// A failing colour choice, "设 定" or pick list says so; a failed store leaves the swatch as it was.
TEST_F(ExpressPrintSettingsTest, FailuresOfColoursReminderAndListsAreReported)
{
    regions({ { "广东", { { "广州市", { "天河区" } } } } });
    // Read while Basic_Basic is still there, to compare with the swatch after the failed store.
    const qint64 sender = waybill::readInputColor(database(), waybill::InputSide::Sender);
    open();

    // Each table is dropped just before the step that needs it, so every step up to its own
    // failure works normally and gives exactly one message.
    database().execute(QStringLiteral("DROP TABLE Basic_Basic"));
    dialogs.color(QColor(10, 20, 30));
    QTest::mouseClick(window->Text4, Qt::LeftButton);
    EXPECT_EQ(swatchColour(window->Text4), platform::fromWinColor(sender));

    database().execute(QStringLiteral("DROP TABLE Basic_beiyong"));
    window->Text_khtime->setText(QStringLiteral("10:00"));
    window->XPButton2time->click();

    // The province is chosen while the city table still exists, so that there is a city to click
    // once area is gone.
    chooseProvince(QStringLiteral("广东"));
    database().execute(QStringLiteral("DROP TABLE area"));
    clickEntry(window->List_shenshi, QStringLiteral("广州市"));
    // The city is filled in even though reading its districts failed.
    EXPECT_EQ(window->Text_kh[7]->text(), QStringLiteral("广州市"));
    database().execute(QStringLiteral("DROP TABLE city"));
    chooseProvince(QStringLiteral("广东"));
    EXPECT_FALSE(window->List_shenshi->isVisible());

    // The labels stand in the order of the steps above, since the messages are compared by
    // position. Each message is expected to begin with SQLite and the label and to carry SQLite's
    // own text about the missing table.
    const QStringList labels = { "Text4_Click：", "XPButton2time_Click：", "List_shenshi_Click：", "Combo1_Click：" };
    ASSERT_EQ(dialogs.messages.size(), size_t(labels.size())) << dialogs.texts().join('\n').toStdString();
    for (int i = 0; i < labels.size(); ++i) {
        EXPECT_TRUE(dialogs.messages[i].text.startsWith(QStringLiteral("SQLite") + labels[i]))
            << dialogs.messages[i].text.toStdString();
        EXPECT_TRUE(dialogs.messages[i].text.contains(QStringLiteral("no such table"))) << i;
        EXPECT_EQ(dialogs.messages[i].title, QStringLiteral("提示"));
        EXPECT_EQ(dialogs.messages[i].icon, ui::Icon::Exclamation);
    }
}

TEST_F(ExpressPrintSettingsTest, OpensModallyAndReturnCloses)
{
    QString title;
    int provinces = 0;
    // The hook gets the dialog in place of a real modal run. Title and province count are copied
    // out here, because the dialog is not reachable after the call.
    dialogs.modal = [&](QDialog& dialog) {
        auto& settings = static_cast<waybill::Frm_CanShuSZ&>(dialog);
        title = settings.windowTitle();
        provinces = settings.Combo1->count();
        return int(QDialog::Rejected);
    };
    openExpressPrintSettings(session(), districts);
    EXPECT_EQ(title, QStringLiteral("参数设置"));
    // This test sets no regions of its own, so these are the five fixed cities and the 32
    // provinces the database starts with.
    EXPECT_EQ(provinces, 5 + 32);

    dialogs.modal = nullptr;
    open();
    window->XPButton4->click();
    EXPECT_FALSE(window->isVisible());
}

} // namespace
