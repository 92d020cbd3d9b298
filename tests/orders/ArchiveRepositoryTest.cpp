// The customer archive's store: saves trimmed and stamped, changes safely, queries by column and period.
#include "orders/CustomerArchive.h"

#include "orders/RefusingTrigger.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

namespace {

using orders::ArchiveColumn;
using orders::ArchiveEntry;
using orders::ArchiveFields;
using orders::CustomerArchive;

// The text has to match the format exactly, with two digits for month, day, hour, minute and
// second; otherwise fromString gives an invalid QDateTime instead of an error.
QDateTime at(const char* text) { return QDateTime::fromString(QString::fromUtf8(text), "yyyy-MM-dd HH:mm:ss"); }

// The parameters stand in the order of the stored texts, so index 0 is the Taobao name that
// taobaoNames reads back. Texts left out are null strings, which QString compares as equal to
// empty ones.
ArchiveFields fields(const QString& taobao, const QString& name = {}, const QString& qq = {},
    const QString& mobile = {}, const QString& products = {}, const QString& address = {}, const QString& remark = {})
{
    return { taobao, name, qq, mobile, products, address, remark };
}

class ArchiveRepositoryTest : public testsupport::AppFixture {
protected:
    // Builds a new archive object over the fixture's database for each call, so a test's steps
    // share their state through the database and not through an object kept between them.
    CustomerArchive archive() { return CustomerArchive(db()); }

    // Keeps the order of the entries, so comparing the result with a list checks the sorting as
    // well as which entries were found.
    QStringList taobaoNames(const std::vector<ArchiveEntry>& entries)
    {
        QStringList out;
        for (const ArchiveEntry& e : entries)
            out << e.fields[0];
        return out;
    }
};

TEST_F(ArchiveRepositoryTest, SaveTrimsEveryTextAndStampsTheTime)
{
    // Every field has blanks around it, and the remark also holds a line break: trimming must take
    // only the outer blanks and leave the break between the two lines.
    archive().save(
        fields(QStringLiteral(" 淘 "), QStringLiteral(" 张三 "), QStringLiteral(" 123 "), QStringLiteral(" 139 "),
            QStringLiteral(" 茶 "), QStringLiteral(" 北京 "), QStringLiteral(" 行一\n行二 ")),
        at("2026-12-12 09:05:07"));
    // Saved one second later, so this entry is expected at index 1 below.
    archive().save(fields({}), at("2026-12-12 09:05:08"));
    const std::vector<ArchiveEntry> all = archive().all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].recordTime, QStringLiteral("2026-12-12 09:05:07"));
    EXPECT_EQ(all[0].fields,
        fields(QStringLiteral("淘"), QStringLiteral("张三"), QStringLiteral("123"), QStringLiteral("139"),
            QStringLiteral("茶"), QStringLiteral("北京"), QStringLiteral("行一\n行二")));
    // An entry with every box empty stores empty texts, not Null.
    EXPECT_EQ(all[1].fields, fields({}));
    // The comparison above can't tell Null from empty text, because a null QString equals an empty
    // one; only counting in the table shows which was stored.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT COUNT(*) FROM Basic_khdagl WHERE 备注 IS NULL"))->toInt(), 0);
}

// With equal record times, only the key returned by save can tell the two entries apart, so a
// change or removal that went by time would hit both.
TEST_F(ArchiveRepositoryTest, EntriesOfTheSameSecondStayApart)
{
    const QDateTime second = at("2026-12-12 10:00:00");
    const int64_t first = archive().save(fields(QStringLiteral("甲")), second);
    const int64_t other = archive().save(fields(QStringLiteral("乙")), second);
    ASSERT_NE(first, other);

    // The change gives the entry a later time, 10:00:30 against 10:00:00, so it moves from before
    // 乙 to after it in the list.
    archive().change(*archive().load(first), fields(QStringLiteral("甲2")), at("2026-12-12 10:00:30"));
    EXPECT_EQ(taobaoNames(archive().all()), (QStringList { QStringLiteral("乙"), QStringLiteral("甲2") }));

    archive().remove({ *archive().load(other) });
    EXPECT_EQ(taobaoNames(archive().all()), QStringList { QStringLiteral("甲2") });
}

// A change must be all or nothing: when writing the new values is refused, the entry loaded before
// has to remain under its own key.
TEST_F(ArchiveRepositoryTest, ChangeKeepsTheOldEntryWhenTheInsertFails)
{
    const int64_t id = archive().save(fields(QStringLiteral("甲")), at("2026-12-12 10:00:00"));
    // Set up only after the first save, so that the entry to be changed is already stored when
    // inserts begin to be refused.
    orderstest::refuseInsertsOf(db(), QStringLiteral("Basic_khdagl"), QStringLiteral("淘宝名"));
    EXPECT_THROW(archive().change(*archive().load(id), fields(QStringLiteral("refuse")), at("2026-12-12 11:00:00")),
        db::DbError);
    const std::vector<ArchiveEntry> all = archive().all();
    ASSERT_EQ(all.size(), 1u);
    // The same key and the old time together show that the original row survived, not a copy
    // written again after the failure.
    EXPECT_EQ(all[0].id, id);
    EXPECT_EQ(all[0].recordTime, QStringLiteral("2026-12-12 10:00:00"));
}

// Each case searches one column and expects only entries with the text in that column. `x` under
// CustomerName, for instance, finds t2 alone, although other entries hold an x elsewhere.
TEST_F(ArchiveRepositoryTest, QueryFindsByEachColumn)
{
    // Each entry holds its marker text in one column only.
    archive().save(
        fields(QStringLiteral("xa-taobao"), QStringLiteral("n"), QStringLiteral("q")), at("2026-12-12 08:00:00"));
    archive().save(fields(QStringLiteral("t2"), QStringLiteral("xb-name")), at("2026-12-12 08:00:01"));
    archive().save(fields(QStringLiteral("t3"), {}, QStringLiteral("xc-qq")), at("2026-12-12 08:00:02"));
    archive().save(
        fields(QStringLiteral("t4"), {}, {}, {}, {}, QStringLiteral("xd-address")), at("2026-12-12 08:00:03"));
    archive().save(fields(QStringLiteral("t5"), {}, {}, {}, QStringLiteral("xe-products")), at("2026-12-12 08:00:04"));
    // The mobile number and the remark are not searchable columns.
    archive().save(fields(QStringLiteral("t6"), {}, {}, QStringLiteral("x-mobile"), {}, {}, QStringLiteral("x-remark")),
        at("2026-12-12 08:00:05"));

    // These three names hold the characters special to a LIKE pattern. Unescaped, a search for `%`
    // would match every entry and one for `_` every name that isn't empty, instead of just t7 and
    // t8.
    archive().save(fields(QStringLiteral("t7"), QStringLiteral("100%满意")), at("2026-12-12 08:00:06"));
    archive().save(fields(QStringLiteral("t8"), QStringLiteral("a_b")), at("2026-12-12 08:00:07"));
    archive().save(fields(QStringLiteral("t9"), QStringLiteral("c\\d")), at("2026-12-12 08:00:08"));

    const QDateTime from = at("2026-12-12 00:00:00");
    const QDateTime to = at("2026-12-12 23:59:59");
    // The expected names are in order of saving, which is also order of time, since the entries
    // above are one second apart. The TAOBAO case shows that the search ignores the case of Latin
    // letters.
    const struct {
        ArchiveColumn column;
        const char* text;
        QStringList expected;
    } cases[] = {
        { ArchiveColumn::TaobaoName, "xa", { QStringLiteral("xa-taobao") } },
        { ArchiveColumn::TaobaoName, "TAOBAO", { QStringLiteral("xa-taobao") } },
        { ArchiveColumn::CustomerName, "xb", { QStringLiteral("t2") } },
        { ArchiveColumn::QQ, "xc", { QStringLiteral("t3") } },
        { ArchiveColumn::Address, "xd", { QStringLiteral("t4") } },
        { ArchiveColumn::Products, "xe", { QStringLiteral("t5") } },
        { ArchiveColumn::CustomerName, "x", { QStringLiteral("t2") } },
        // Empty text: every entry of the period.
        { ArchiveColumn::QQ, "",
            { QStringLiteral("xa-taobao"), QStringLiteral("t2"), QStringLiteral("t3"), QStringLiteral("t4"),
                QStringLiteral("t5"), QStringLiteral("t6"), QStringLiteral("t7"), QStringLiteral("t8"),
                QStringLiteral("t9") } },
        // No column chosen: the text is ignored.
        { ArchiveColumn::None, "nothing like it",
            { QStringLiteral("xa-taobao"), QStringLiteral("t2"), QStringLiteral("t3"), QStringLiteral("t4"),
                QStringLiteral("t5"), QStringLiteral("t6"), QStringLiteral("t7"), QStringLiteral("t8"),
                QStringLiteral("t9") } },
        // A quoted condition is a text to look for, not SQL.
        { ArchiveColumn::TaobaoName, "' or '1'='1", {} },
        { ArchiveColumn::TaobaoName, "%' or 1=1 --", {} },
        // The wildcards of LIKE and its escape mark are texts to look for like any other.
        { ArchiveColumn::CustomerName, "%", { QStringLiteral("t7") } },
        { ArchiveColumn::CustomerName, "_", { QStringLiteral("t8") } },
        { ArchiveColumn::CustomerName, "a_b", { QStringLiteral("t8") } },
        { ArchiveColumn::CustomerName, "\\", { QStringLiteral("t9") } },
        { ArchiveColumn::CustomerName, "100%", { QStringLiteral("t7") } },
    };
    // The column's number and the text go into the failure message, because all cases share this
    // one assertion.
    for (const auto& c : cases) {
        EXPECT_EQ(taobaoNames(archive().query(c.column, QString::fromUtf8(c.text), from, to)), c.expected)
            << static_cast<int>(c.column) << " " << c.text;
    }
}

// Both ends of the period belong to it. The entries `before` and `after` lie one second outside
// the widest period, while `first` and `last` lie exactly on its ends.
TEST_F(ArchiveRepositoryTest, QueryKeepsToThePeriodToTheSecond)
{
    archive().save(fields(QStringLiteral("before")), at("2026-12-10 23:59:59"));
    archive().save(fields(QStringLiteral("first")), at("2026-12-11 00:00:00"));
    archive().save(fields(QStringLiteral("noon")), at("2026-12-11 12:00:00"));
    archive().save(fields(QStringLiteral("last")), at("2026-12-12 23:59:59"));
    archive().save(fields(QStringLiteral("after")), at("2026-12-13 00:00:00"));

    // The later cases move the ends by a second: starting at 00:00:01 drops `first`, while ending
    // at 12:00:00 keeps `noon`. From 12:00:01 to 23:59:58, both `noon` and `last` are missed by
    // one second.
    const struct {
        const char* from;
        const char* to;
        QStringList expected;
    } cases[] = {
        { "2026-12-11 00:00:00", "2026-12-12 23:59:59",
            { QStringLiteral("first"), QStringLiteral("noon"), QStringLiteral("last") } },
        { "2026-12-11 00:00:01", "2026-12-11 12:00:00", { QStringLiteral("noon") } },
        { "2026-12-11 12:00:01", "2026-12-12 23:59:58", {} },
        // A start after the end finds nothing.
        { "2026-12-13 00:00:00", "2026-12-10 00:00:00", {} },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(taobaoNames(archive().query(ArchiveColumn::None, {}, at(c.from), at(c.to))), c.expected)
            << c.from << " - " << c.to;
    }
}

TEST_F(ArchiveRepositoryTest, QuotesAreStoredAsTyped)
{
    // Every field holds at least one quote, so a single value pasted into the SQL text instead of
    // bound would break the statement or alter its meaning.
    const ArchiveFields quoted = fields(QStringLiteral("it's"), QStringLiteral("' or '1'='1"), QStringLiteral("'"),
        QStringLiteral("''"), QStringLiteral("a'b"), QStringLiteral("O'Neil Rd"), QStringLiteral("');--"));
    // A bystander without quotes: had a quoted text acted as a condition, this entry could have
    // been changed or removed too.
    const int64_t other = archive().save(fields(QStringLiteral("other")), at("2026-12-12 08:00:00"));
    const int64_t id = archive().save(quoted, at("2026-12-12 08:00:01"));
    // Writes the same texts again with a later time, which takes the quotes through the change as
    // well as the save and keeps the entry second in the list.
    archive().change(*archive().load(id), quoted, at("2026-12-12 08:00:02"));
    const std::vector<ArchiveEntry> all = archive().all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].id, other);
    EXPECT_EQ(all[1].fields, quoted);
    EXPECT_EQ(taobaoNames(archive().query(ArchiveColumn::TaobaoName, QStringLiteral("it's"), at("2026-12-12 00:00:00"),
                  at("2026-12-12 23:59:59"))),
        QStringList { QStringLiteral("it's") });
}

} // namespace
