// The customer archive window (客户档案管理): its start states, save, change, query by radio and period.
#include "orders/Frm_khdagl.h"

#include "orders/CustomerArchive.h"
#include "orders/RecordWindowFixture.h"
#include "orders/RefusingTrigger.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/ui/RecordList.h"
#include "shell/Startup.h"
#include "support/AppFixture.h"
#include "support/Today.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

using orders::ArchiveEntry;
using orders::ArchiveFields;
using orders::CustomerArchive;
using orders::Frm_khdagl;

// The text must fit the pattern digit for digit, as in "2026-01-02 03:04:05"; one that does not
// gives an invalid QDateTime and no error, so a mistyped literal shows up only in a later check.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromUtf8(text), "yyyy-MM-dd HH:mm:ss"); }

// store() and stored() go to the table through CustomerArchive, past the window, so a test can
// prepare entries and check what a click really saved. type() and setPeriod() work on the window's
// own controls and need a window to exist first.
class ArchiveWindowTest : public orderstest::RecordWindowFixture<Frm_khdagl> {
protected:
    // Adds one entry and returns its id. The five fields after the name stay empty. Entries meant
    // to be in the list at opening have to be stored before open().
    int64_t store(const QString& taobao, const QDateTime& time, const QString& name = {})
    {
        return CustomerArchive(db()).save({ taobao, name, {}, {}, {}, {}, {} }, time);
    }

    // Reads the table anew at each call. The tests index the result by position: a newly saved
    // entry comes last, and a changed one moves to the end.
    std::vector<ArchiveEntry> stored() { return CustomerArchive(db()).all(); }

    // Column 0 shows the entry's time and column 1 is hidden, so the Taobao name, field 0, stands
    // in column 2.
    QStringList listNames() { return listColumn(2); }

    // Sets every box, also those whose field is empty, so nothing typed earlier remains. The texts
    // go in untrimmed, because trimming is part of what the save is tested for.
    void type(const ArchiveFields& fields)
    {
        for (int i = 0; i < orders::ArchiveFieldCount; ++i)
            window->setFieldText(i, fields[static_cast<size_t>(i)]);
    }

    // The window keeps date and time in separate controls, so each bound is split over two of
    // them. This only fills in the period; the list changes once Comd_CXData is clicked.
    void setPeriod(const char* from, const char* to)
    {
        const QDateTime start = at(from);
        const QDateTime end = at(to);
        window->DTP_QSrq->setDate(start.date());
        window->DTP_QSsj->setTime(start.time());
        window->DTP_JZrq->setDate(end.date());
        window->DTP_JZsj->setTime(end.time());
    }
};

using orderstest::ChangeAndDelete;
using orderstest::SaveOnly;

TEST_F(ArchiveWindowTest, OpensWithAllEntriesTodayAndTheStartStates)
{
    // The entry has a fixed date while the period boxes start at today: that it is listed below
    // shows that opening loads entries without applying the period.
    store(QStringLiteral("甲"), at("2026-01-02 03:04:05"));
    // Midnight may pass while the window opens, so the date check below accepts the day on either
    // side of it, but wants both date boxes on the same one.
    const testsupport::DaysAround days = testsupport::daysAround([&] { open(); });
    EXPECT_EQ(window->windowTitle(), QStringLiteral("客户档案管理"));
    EXPECT_EQ(window->SSTab1->tabText(0), QStringLiteral("新增记录"));
    EXPECT_EQ(window->SSTab1->tabText(1), QStringLiteral("查询记录"));
    EXPECT_EQ(list()->columnCount(), 10);
    EXPECT_EQ(list()->headerData(8, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("备注"));
    EXPECT_FALSE(window->ListView1->isColumnHidden(0));
    EXPECT_TRUE(window->ListView1->isColumnHidden(1));
    EXPECT_FALSE(window->ListView1->isColumnHidden(2));
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->text(0, 0), QStringLiteral("2026-01-02 03:04:05"));
    EXPECT_TRUE(days.either(
        [&](const QDate& day) { return window->DTP_QSrq->date() == day && window->DTP_JZrq->date() == day; }));
    EXPECT_EQ(window->DTP_QSsj->time(), QTime(0, 0, 0));
    EXPECT_EQ(window->DTP_JZsj->time(), QTime(23, 59, 59));
    // With no button chosen, a query goes by the period alone.
    for (QRadioButton* r : { window->XPRadioButton1, window->XPRadioButton2, window->XPRadioButton3,
             window->XPRadioButton4, window->XPRadioButton5 })
        EXPECT_FALSE(r->isChecked());
    EXPECT_EQ(recordButtons(), SaveOnly);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ArchiveWindowTest, SaveStoresTrimmedBoxesAndReports)
{
    open();
    // Blanks around the first two texts must be gone after the save, while the line break inside
    // the last one must stay.
    type({ QStringLiteral(" 淘宝甲 "), QStringLiteral(" 张三 "), QStringLiteral("123"), QStringLiteral("139"),
        QStringLiteral("茶"), QStringLiteral("北京"), QStringLiteral("一\n二") });
    window->XPBut_BaoC->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectMessage(
        0, QStringLiteral("淘宝名为淘宝甲的记录保存成功！"), QStringLiteral("系统提示"), ui::Icon::Information);
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].fields[0], QStringLiteral("淘宝甲"));
    EXPECT_EQ(stored()[0].fields[6], QStringLiteral("一\n二"));
    EXPECT_EQ(listNames(), QStringList { QStringLiteral("淘宝甲") });
    // A save empties the boxes for the next entry, whereas a change leaves them filled.
    for (int i = 0; i < orders::ArchiveFieldCount; ++i)
        EXPECT_TRUE(window->fieldText(i).isEmpty());

    // All boxes empty: an entry of empty texts.
    window->XPBut_BaoC->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("淘宝名为的记录保存成功！"));
    ASSERT_EQ(stored().size(), 2u);
    // Compares all the fields at once; a null QString equals an empty one, so it does not matter
    // which of the two the table gives back.
    EXPECT_EQ(stored()[1].fields, ArchiveFields {});
}

// As both entries carry the same time, only the id can tell them apart; a change that looked its
// entry up by time would hit both.
TEST_F(ArchiveWindowTest, ChangeReplacesTheClickedEntryOnly)
{
    // Two entries saved in the same second.
    const QDateTime second = at("2026-12-01 10:00:00");
    store(QStringLiteral("甲"), second);
    const int64_t other = store(QStringLiteral("乙"), second);
    open();
    // The click loads the entry into the boxes and makes it the one that the change button works
    // on.
    clickRow(0);
    window->setFieldText(0, QStringLiteral(" 甲改 "));
    window->XPBut_XiuGai->click();
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("淘宝名为甲改的记录修改成功！请返回") });
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("系统提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    const std::vector<ArchiveEntry> all = stored();
    ASSERT_EQ(all.size(), 2u);
    // The untouched entry is now first, since the changed one has moved behind it.
    EXPECT_EQ(all[0].id, other);
    EXPECT_EQ(all[0].fields[0], QStringLiteral("乙"));
    EXPECT_EQ(all[1].fields[0], QStringLiteral("甲改"));
    // The changed entry carries the time of the change.
    EXPECT_NE(all[1].recordTime, QStringLiteral("2026-12-01 10:00:00"));
    // Only the stored text is trimmed; the box keeps the blanks as typed.
    EXPECT_EQ(window->fieldText(0), QStringLiteral(" 甲改 "));
    EXPECT_EQ(recordButtons(), ChangeAndDelete);

    // A query over the period of its earlier time no longer finds it.
    setPeriod("2026-12-01 00:00:00", "2026-12-01 23:59:59");
    window->Comd_CXData->click();
    EXPECT_EQ(listNames(), QStringList { QStringLiteral("乙") });

    // With no row selected nothing happens.
    dialogs.messages.clear();
    // Takes the selection away. The messages were cleared just before, so the one from the first
    // change is not counted here.
    clickEmptySpace();
    window->XPBut_XiuGai->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(stored().size(), 2u);
}

TEST_F(ArchiveWindowTest, ASecondChangeChangesTheEntryInsteadOfCopyingIt)
{
    store(QStringLiteral("甲"), at("2026-12-01 10:00:00"));
    store(QStringLiteral("乙"), at("2026-12-01 10:00:00"));
    open();
    clickRow(0);
    window->setFieldText(0, QStringLiteral("甲一"));
    window->XPBut_XiuGai->click();
    // The hover selection leaves a row selected; the boxes still show the changed entry.
    window->ListView1->selectionModel()->select(
        list()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Row 0 is selected without a click, so selection and boxes may belong to different entries.
    // The change must follow the boxes, or 乙 could be overwritten or a third entry appear.
    window->setFieldText(0, QStringLiteral("甲二"));
    window->XPBut_XiuGai->click();
    const std::vector<ArchiveEntry> all = stored();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].fields[0], QStringLiteral("乙"));
    EXPECT_EQ(all[1].fields[0], QStringLiteral("甲二"));
    // Text_temp holds the id of the entry shown in the boxes. It has to be right after each change
    // for the next one to find the same entry.
    EXPECT_EQ(window->Text_temp->text(), QString::number(all[1].id));
}

TEST_F(ArchiveWindowTest, EveryControlOfATabPageLiesInsideItsPage)
{
    open();
    for (QWidget* page : { static_cast<QWidget*>(window->Frame4), static_cast<QWidget*>(window->XPFrame3) }) {
        // A page that has not been shown may not have its final layout, so it is brought to the
        // front and its events are handled before any geometry is read.
        window->SSTab1->setCurrentWidget(page);
        QCoreApplication::processEvents();
        // geometry() is relative to the parent, so only direct children can be compared with the
        // page's rect().
        for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isHidden())
                continue;
            EXPECT_TRUE(page->rect().contains(child->geometry()))
                << child->metaObject()->className() << " " << child->objectName().toStdString() << " at "
                << child->geometry().y() << "+" << child->geometry().height() << " in " << page->height();
        }
    }
    // A button with another parent would have escaped the loop above, which sees only the page's
    // own children.
    for (QPushButton* button : { window->XPBut_XinZhen, window->XPBut_BaoC, window->Comd_Del, window->Command4 })
        EXPECT_EQ(button->parentWidget(), window->Frame4);
}

TEST_F(ArchiveWindowTest, QueryByEachRadioButtonAndPeriod)
{
    CustomerArchive archive(db());
    // Each entry has its "x" text in a different field, so a radio button that searched the wrong
    // field would find nothing. The list shows field 0, hence "t2" is expected for "xb", which
    // stands in the name.
    archive.save({ QStringLiteral("xa"), QStringLiteral("n"), {}, {}, {}, {}, {} }, at("2026-12-01 08:00:00"));
    archive.save({ QStringLiteral("t2"), QStringLiteral("xb"), {}, {}, {}, {}, {} }, at("2026-12-01 09:00:00"));
    archive.save({ QStringLiteral("t3"), {}, QStringLiteral("xc"), {}, {}, {}, {} }, at("2026-12-01 10:00:00"));
    archive.save({ QStringLiteral("t4"), {}, {}, {}, {}, QStringLiteral("xd"), {} }, at("2026-12-01 11:00:00"));
    archive.save({ QStringLiteral("t5"), {}, {}, {}, QStringLiteral("xe"), {}, {} }, at("2026-12-02 12:00:00"));
    open();

    const struct {
        QRadioButton* Frm_khdagl::*radio;
        // An empty text matches every entry in the period. Quotes are plain characters: if "' or
        // '1'='1" reached the SQL as code, all five entries could be listed instead of none.
        const char* text;
        // Both bounds are included: from 09:00:00 to 10:00:00 lists t2 and t3, stored at exactly
        // those times, but not xa at 08:00:00 or t4 at 11:00:00.
        const char* from;
        const char* to;
        QStringList expected;
    } cases[] = {
        { &Frm_khdagl::XPRadioButton2, "xa", "2026-12-01 00:00:00", "2026-12-02 23:59:59", { "xa" } },
        { &Frm_khdagl::XPRadioButton3, "xb", "2026-12-01 00:00:00", "2026-12-02 23:59:59", { "t2" } },
        { &Frm_khdagl::XPRadioButton4, "xc", "2026-12-01 00:00:00", "2026-12-02 23:59:59", { "t3" } },
        { &Frm_khdagl::XPRadioButton1, "xd", "2026-12-01 00:00:00", "2026-12-02 23:59:59", { "t4" } },
        { &Frm_khdagl::XPRadioButton5, "xe", "2026-12-01 00:00:00", "2026-12-02 23:59:59", { "t5" } },
        { &Frm_khdagl::XPRadioButton2, "", "2026-12-01 09:00:00", "2026-12-01 10:00:00", { "t2", "t3" } },
        { &Frm_khdagl::XPRadioButton2, "' or '1'='1", "2026-12-01 00:00:00", "2026-12-02 23:59:59", {} },
        // The search text counts as typed, blanks included.
        { &Frm_khdagl::XPRadioButton2, " xa", "2026-12-01 00:00:00", "2026-12-02 23:59:59", {} },
        // A start after its end finds nothing.
        { &Frm_khdagl::XPRadioButton2, "", "2026-12-02 00:00:00", "2026-12-01 00:00:00", {} },
    };
    // All cases run in one window, so each query must also replace the rows left by the one
    // before.
    for (const auto& c : cases) {
        (window.get()->*c.radio)->setChecked(true);
        window->Txt_CXtj->setText(QString::fromUtf8(c.text));
        setPeriod(c.from, c.to);
        window->Comd_CXData->click();
        EXPECT_EQ(listNames(), c.expected) << c.text << " " << c.from;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ArchiveWindowTest, QueryWithoutARadioButtonIgnoresTheText)
{
    store(QStringLiteral("甲"), at("2026-12-01 08:00:00"));
    store(QStringLiteral("乙"), at("2026-12-03 08:00:00"));
    open();
    // No entry contains this text, so the list would be empty if it counted.
    window->Txt_CXtj->setText(QStringLiteral("不相干"));
    setPeriod("2026-12-01 00:00:00", "2026-12-01 23:59:59");
    window->Comd_CXData->click();
    EXPECT_EQ(listNames(), QStringList { QStringLiteral("甲") });
}

// The default period and the save read the window's one clock: an entry saved in the last second
// of the day is listed, the day before's last second is not.
TEST_F(ArchiveWindowTest, DefaultPeriodListsTodaysEntries)
{
    const QDateTime now = at("2026-12-31 23:59:59");
    // Stored at 2026-12-30 23:59:59, one second before the default period begins at 2026-12-31
    // 00:00:00.
    store(QStringLiteral("昨天"), now.addDays(-1));
    // Built here instead of by open() so that a fixed clock can be passed in.
    window = std::make_unique<Frm_khdagl>(session(), nullptr, [now] { return now; });
    window->show();
    window->XPBut_BaoC->click();
    window->Comd_CXData->click();
    // The boxes were empty at the save, so the expected list is one row with an empty name, not a
    // list without rows.
    EXPECT_EQ(listNames(), QStringList { QString() });
}

TEST_F(ArchiveWindowTest, QuotesInEveryTextBoxAreStoredAsTyped)
{
    store(QStringLiteral("other"), at("2026-12-01 08:00:00"));
    open();
    const ArchiveFields quoted { QStringLiteral("it's"), QStringLiteral("' or '1'='1"), QStringLiteral("'"),
        QStringLiteral("''"), QStringLiteral("a'b"), QStringLiteral("O'Neil Rd"), QStringLiteral("');--") };
    type(quoted);
    window->XPBut_BaoC->click();
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("淘宝名为it's的记录保存成功！") });
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[1].fields, quoted);

    clickRow(1);
    // Saving the entry back unedited sends the same quotes through the change as well, which must
    // neither alter them nor add an entry.
    window->XPBut_XiuGai->click();
    ASSERT_EQ(stored().size(), 2u);
    EXPECT_EQ(stored()[0].fields[0], QStringLiteral("other"));
    EXPECT_EQ(stored()[1].fields, quoted);

    // The search box too: each quoted text finds its own entry only.
    for (QRadioButton* radio : { window->XPRadioButton2, window->XPRadioButton3, window->XPRadioButton4,
             window->XPRadioButton1, window->XPRadioButton5 }) {
        radio->setChecked(true);
        // The search matches part of a field, so a single quote finds "it's", "O'Neil Rd" and the
        // rest, whichever field is searched; "other" has no quote and stays out.
        window->Txt_CXtj->setText(QStringLiteral("'"));
        window->Comd_CXData->click();
        EXPECT_EQ(listNames(), QStringList { QStringLiteral("it's") }) << radio->text().toStdString();
    }
}

TEST_F(ArchiveWindowTest, HeaderClicksSortAndLaterLoadsSortByTaobaoName)
{
    // Table order is c, a, b, time order b, c, a and name order a, b, c, so each check below can
    // be met by one order only.
    store(QStringLiteral("c"), at("2026-12-01 08:00:02"));
    store(QStringLiteral("a"), at("2026-12-01 08:00:03"));
    store(QStringLiteral("b"), at("2026-12-01 08:00:01"));
    open();
    // Before any header click the rows keep the table's order.
    EXPECT_EQ(listNames(), (QStringList { QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b") }));
    // The hidden second column sorts by entry time.
    window->ListView1_ColumnClick(1);
    EXPECT_EQ(listNames(), (QStringList { QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a") }));
    // The save reloads the list, which is now sorted by name although the last header click sorted
    // by time; the new entry's empty name comes first.
    window->XPBut_BaoC->click();
    EXPECT_EQ(listNames(), (QStringList { QString(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }));
}

} // namespace
