// Document numbers: prefix, date and serial, the numbering rules, older files and repeated numbers.
#include "warehouse/documents/DocumentNumber.h"
#include "platform/db/AppDatabase.h"
#include "support/AppFixture.h"
#include "warehouse/DocumentTypes.h"
#include "warehouse/WarehouseSchema.h"
#include "warehouse/WarehouseTestData.h"

#include <gtest/gtest.h>

namespace {

using warehouse::NumberingRule;

// Needs no database: the rule is built from each case and the date is handed in, so the result
// does not depend on the day the test runs.
TEST(DocumentNumberTest, NumberIsPrefixDateAndAtLeastTwoDigitsOfSerial)
{
    struct Case {
        const char* prefix;
        bool withDate;
        qint64 serial;
        const char* number;
    };
    const QDate fifthOfMarch(2026, 3, 5);
    // The serial is padded to two digits but not cut: 9 gives LL09, 10 gives LL10 and 123 stays
    // whole in CK20260305123. The date is year, month and day with zeros filled in, and an empty
    // prefix or a quotation mark in it is taken as it is.
    const Case cases[] = {
        { "LL", true, 1, "LL2026030501" },
        { "LL", false, 1, "LL01" },
        { "LL", false, 9, "LL09" },
        { "LL", false, 10, "LL10" },
        { "CK", true, 123, "CK20260305123" },
        { "", true, 12, "2026030512" },
        { "", false, 7, "07" },
        { "单'号", false, 2, "单'号02" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(warehouse::documentNumber({ QString::fromUtf8(c.prefix), c.withDate }, c.serial, fifthOfMarch),
            QString::fromUtf8(c.number));
}

class NumberingRulesTest : public testsupport::AppFixture { };

TEST_F(NumberingRulesTest, AFreshDatabaseHasOneRuleWithTheDatePerDocumentType)
{
    // Written out by hand instead of read from the definitions, so that a changed prefix in a
    // definition fails here.
    const std::pair<const char*, const char*> rules[]
        = { { "请购单", "QG" }, { "入库单", "RK" }, { "领料单", "LL" }, { "出库单", "CK" }, { "借入单", "JR" },
              { "借出单", "JC" }, { "调拔单", "DB" }, { "报损单", "BS" }, { "退库单", "TK" } };
    for (const auto& [type, prefix] : rules) {
        const auto rule = warehouse::numberingRule(db(), QString::fromUtf8(type));
        // ASSERT and not EXPECT, because the next lines dereference the rule.
        ASSERT_TRUE(rule) << type;
        EXPECT_EQ(rule->prefix, QString::fromUtf8(prefix));
        EXPECT_TRUE(rule->withDate);
    }
    // Compared with the definitions and not with the list above, so a type added to them must have
    // its seeded row, and no type may have a row too many.
    EXPECT_EQ(warehousetest::count(db(), QStringLiteral("SELECT count(*) FROM Basic_Bhset")),
        qint64(warehouse::documentTypes().size()));
    // A type whose row is gone has no rule; the look-up does not fall back to a default prefix.
    db::exec(db(), QStringLiteral("DELETE FROM Basic_Bhset WHERE 单据类型 = '领料单'"));
    EXPECT_FALSE(warehouse::numberingRule(db(), QStringLiteral("领料单")));
}

TEST_F(NumberingRulesTest, SerialFollowsTheLargestStoredNumberWhateverTheOrder)
{
    // An empty table starts at 1.
    EXPECT_EQ(warehouse::nextSerial(db(), QStringLiteral("领料单")), 1);
    // The largest number, 9, stands neither first nor last, so counting on from the last row (8)
    // or from the number of rows (3) would not give 10.
    db::exec(db(), QStringLiteral("INSERT INTO 领料单 (编号) VALUES (7), (9), (8)"));
    EXPECT_EQ(warehouse::nextSerial(db(), QStringLiteral("领料单")), 10);
    // Each document table counts for itself: the rows in 领料单 leave 出库单 at 1.
    EXPECT_EQ(warehouse::nextSerial(db(), QStringLiteral("出库单")), 1);
    // A table name cannot be bound as a parameter in SQL, so a name that is not a document table
    // must be refused with an exception.
    EXPECT_THROW(warehouse::nextSerial(db(), QStringLiteral("领料单; DROP TABLE 仓库")), std::invalid_argument);
}

// A new document's number: a failing look-up leaves its part as it was and the rest still runs.
TEST_F(NumberingRulesTest, NewDocumentNumberSurvivesAFailingLookUp)
{
    struct Case {
        const char* name;
        const char* breakIt; // run before numbering; "" for none
        qint64 serial; // after numbering, from 5 before
        // nullopt where no rule could be read, since a number cannot be put together without its
        // prefix.
        std::optional<QString> number;
    };
    // The two look-ups fail independently. Without a rule there is no number, yet the serial still
    // moves from 5 to 10, one past the stored 9. Without the document table the serial stays 5,
    // and the rule still makes LL05 of it.
    const Case cases[] = {
        { "rule and serial", "", 10, QStringLiteral("LL10") },
        { "no rule row", "DELETE FROM Basic_Bhset WHERE 单据类型 = '领料单'", 10, std::nullopt },
        { "rule table gone", "DROP TABLE Basic_Bhset", 10, std::nullopt },
        { "document table gone", "DROP TABLE 领料单", 5, QStringLiteral("LL05") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These three statements run before the transaction starts, so its rollback undoes only
        // the break. They therefore outlast their case, and the delete clears the row the case
        // before left.
        db::exec(db(), QStringLiteral("DELETE FROM 领料单"));
        db::exec(db(), QStringLiteral("INSERT INTO 领料单 (编号) VALUES (9)"));
        // Turns the date off, so the expected numbers are LL10 and LL05 without 20260305 in the
        // middle.
        db::exec(db(), QStringLiteral("UPDATE Basic_Bhset SET 是否加日期 = 0 WHERE 单据类型 = '领料单'"));
        db::Transaction change(db()); // rolled back after the case, the break with it
        if (*c.breakIt)
            db::exec(db(), QString::fromUtf8(c.breakIt));
        // Passed in and changed by the call. It starts at a value the stored 9 cannot lead to, so
        // an untouched serial is told from one that was looked up.
        qint64 serial = 5;
        EXPECT_EQ(warehouse::numberNewDocument(db(), QStringLiteral("领料单"), serial, QDate(2026, 3, 5)), c.number);
        EXPECT_EQ(serial, c.serial);
    }
}

TEST_F(NumberingRulesTest, AnOlderFileGetsItsStockPairsMergedAndTheRules)
{
    const QString path = home() + QStringLiteral("/old.db");
    {
        // The block closes this connection before openDatabase opens the same file.
        db::Database old(path, db::databaseKey());
        // G1 and g1 are the same goods in a NOCASE column, so warehouse 1 holds one pair twice.
        // Version 1 marks the file as older than the schema, which makes opening it run the
        // upgrades.
        old.execute(
            QStringLiteral("CREATE TABLE 库存状况 (编号 INTEGER, 货物编号 TEXT COLLATE NOCASE, 库存数量 INTEGER,"
                           " 仓库编号 INTEGER);"
                           "INSERT INTO 库存状况 VALUES (1, 'G1', 20000, 1), (2, 'g1', 5000, 1), (3, 'G1', 10000, 2);"
                           "PRAGMA user_version=1;"));
    }
    auto database = db::openDatabase(path);
    // The doubled pair becomes one row with the sum, 20000 + 5000 = 25000, while the row of
    // warehouse 2 is left alone.
    EXPECT_EQ(db::scalar(*database,
                  QStringLiteral("SELECT group_concat(货物编号 || ':' || 库存数量 || '@' || 仓库编号, ' ')"
                                 " FROM (SELECT * FROM 库存状况 ORDER BY 仓库编号)"))
                  ->toString(),
        QStringLiteral("G1:25000@1 G1:10000@2"));
    // After the merge the pair of goods and warehouse is unique: G1 in warehouse 2 is there
    // already, so a second row for it is refused.
    EXPECT_THROW(
        db::exec(*database, QStringLiteral("INSERT INTO 库存状况 (货物编号, 库存数量, 仓库编号) VALUES ('G1', 1, 2)")),
        db::DbError);
    // The old file had no Basic_Bhset at all, so finding a rule shows that opening it made the
    // table and filled it.
    EXPECT_TRUE(warehouse::numberingRule(*database, QStringLiteral("出库单")));
    EXPECT_EQ(db::scalar(*database, QStringLiteral("PRAGMA user_version"))->toInt(), db::schemaVersion());
}

// A data folder made before a document type was added holds every table the start makes, but not
// the type's numbering rule, without which no document of the type is stored: the upgrade at start
// adds the rule of every type the file lacks and keeps the rules the operator set. Each type is the
// one added in turn; the file is stamped with the version before the upgrade.
TEST_F(NumberingRulesTest, AnOlderDataFolderGetsTheRuleOfEveryTypeItLacks)
{
    for (const warehouse::DocumentTypeDefinition& missing : warehouse::documentTypes()) {
        SCOPED_TRACE(missing.name);
        // The table's name in the path gives each round a file of its own, untouched by the rounds
        // before.
        const QString path = home() + QStringLiteral("/before-") + missing.table() + QStringLiteral(".db");
        {
            // Builds a complete, seeded folder first and then takes away the one rule, so nothing
            // but that rule is lacking.
            db::Database old(path, db::databaseKey());
            warehouse::createWarehouseTables(old);
            warehouse::seedWarehouseTables(old);
            db::exec(old, QStringLiteral("DELETE FROM Basic_Bhset WHERE 单据类型 = ?"), { missing.table() });
            // A rule the operator changed stays as it is.
            db::exec(old, QStringLiteral("UPDATE Basic_Bhset SET 编号规则 = 'X', 是否加日期 = 0 WHERE 单据类型 <> ?"),
                { missing.table() });
            // One below the version of the upgrade that adds the rules, so that upgrade is still
            // due when the file is opened.
            old.execute(QStringLiteral("PRAGMA user_version=%1").arg(warehouse::DocumentNumberingRulesVersion - 1));
        }
        auto database = db::openDatabase(path);
        for (const warehouse::DocumentTypeDefinition& type : warehouse::documentTypes()) {
            const std::optional<NumberingRule> rule = warehouse::numberingRule(*database, type.table());
            ASSERT_TRUE(rule) << type.name;
            // Comparing addresses works because both loops take references into the same list of
            // definitions; a copy in either loop would never match.
            const bool added = &type == &missing;
            // The added rule has the type's own prefix and the date, the others still X and no
            // date. An upgrade that wrote all the rules anew would fail here.
            EXPECT_EQ(rule->prefix, added ? QString::fromUtf8(type.prefix) : QStringLiteral("X")) << type.name;
            EXPECT_EQ(rule->withDate, added) << type.name;
        }
        EXPECT_EQ(db::scalar(*database, QStringLiteral("PRAGMA user_version"))->toInt(), db::schemaVersion());
    }
}

TEST_F(NumberingRulesTest, AnOlderReturnTableGetsItsSupplierColumn)
{
    const QString path = home() + QStringLiteral("/old-return.db");
    {
        // The table is made without 供应商编号 and holds one row, so the upgrade has to add the column
        // to a table already in use.
        db::Database old(path, db::databaseKey());
        old.execute(QStringLiteral(
            "CREATE TABLE 退库单 (编号 INTEGER, 单据编号 TEXT, 货物编号 TEXT, 经办人编号 TEXT, 退库时间 TEXT,"
            " 退库单价 INTEGER, 退库数量 INTEGER, 仓库编号 INTEGER, 其它金额 INTEGER, 备注 TEXT);"
            "INSERT INTO 退库单 (编号, 货物编号) VALUES (1, 'G1');"
            "PRAGMA user_version=2;"));
    }
    auto database = db::openDatabase(path);
    // Joining text with Null gives Null in SQL, so IFNULL puts a dash in its place: G1:- shows
    // that the row was kept and its new column is Null.
    EXPECT_EQ(db::scalar(*database, QStringLiteral("SELECT 货物编号 || ':' || IFNULL(供应商编号, '-') FROM 退库单"))
                  ->toString(),
        QStringLiteral("G1:-"));
}

// A file an earlier version left with two documents under one number opens as it is; the number
// is taken for every new document from then on.
TEST_F(NumberingRulesTest, AnOlderFileKeepsItsRepeatedNumbersAndNewDocumentsAvoidThem)
{
    const QString path = home() + QStringLiteral("/old-numbers.db");
    {
        db::Database old(path, db::databaseKey());
        // Both lines have serial 1 and number LL01 but different handlers and warehouses, which
        // makes them two documents. The file has no 单据编号登记 yet.
        old.execute(QStringLiteral(
            "CREATE TABLE 领料单 (编号 INTEGER, 单据编号 TEXT, 货物编号 TEXT, 经办人编号 TEXT, 仓库编号 INTEGER,"
            " 定单状况 TEXT);"
            "INSERT INTO 领料单 VALUES (1, 'LL01', 'G1', 'H1', 1, '已批准/未审核'), (1, 'LL01', 'G1', 'H2', 2, "
            "'待批准');"
            "PRAGMA user_version=4;"));
    }
    auto database = db::openDatabase(path);
    // Both rows must come through unchanged: opening the file neither renumbers nor drops a
    // repeated number.
    EXPECT_EQ(db::scalar(*database, QStringLiteral("SELECT group_concat(单据编号 || '@' || 仓库编号, ' ') FROM 领料单"))
                  ->toString(),
        QStringLiteral("LL01@1 LL01@2"));
    // Sets a rule without the date, so the next number is LL02 whatever rule the opening put
    // there.
    db::exec(*database,
        QStringLiteral(
            "INSERT OR REPLACE INTO Basic_Bhset (单据类型, 编号规则, 是否加日期) VALUES ('领料单', 'LL', 0)"));
    // The claim and the check after it share this transaction, so the claimed LL02 is already in
    // the table when ll02 is tried; it is refused because the table compares numbers without case.
    db::Transaction transaction(*database);
    // Asks for serial 1 and LL01, which the old documents hold. The claim moves on to the next
    // serial, 2, and returns the new number with renumbered set, so the caller can tell that it
    // did not get the number it asked for.
    const warehouse::ClaimedNumber claimed = warehouse::claimDocumentNumber(
        *database, QStringLiteral("领料单"), 1, QStringLiteral("LL01"), QDate(2026, 3, 5));
    EXPECT_EQ(claimed.number, QStringLiteral("LL02"));
    EXPECT_EQ(claimed.serial, 2);
    EXPECT_TRUE(claimed.renumbered);
    // The claims table itself refuses a number twice.
    EXPECT_THROW(
        db::exec(*database, QStringLiteral("INSERT INTO 单据编号登记 (单据类型, 单据编号) VALUES ('领料单', 'll02')")),
        db::DbError);
}

} // namespace
