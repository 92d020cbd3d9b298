// The waybill tables: sender defaults, record and layout tables per carrier, reopening and older files.
#include "waybill/WaybillSchema.h"
#include "waybill/carriers/Carriers.h"

#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

using namespace waybill;

namespace {

class WaybillSchemaTest : public testsupport::AppFixture {
protected:
    db::Database& database() { return testsupport::session().database(); }

    QStringList columns(const QString& table)
    {
        QStringList names;
        db::Statement info = database().prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(table)));
        while (info.step())
            names << info.columnText(1);
        return names;
    }

    int count(const QString& table)
    {
        return int(db::scalar(database(), QStringLiteral("SELECT count(*) FROM %1").arg(quotedIdentifier(table)))
                       ->toLongLong());
    }

    // Closes the shared connection and opens the file again, as the next start does.
    void reopen()
    {
        testsupport::session().closeConnection();
        testsupport::session().adoptConnection(db::openDatabase(db::databasePath()));
    }
};

} // namespace

TEST_F(WaybillSchemaTest, SenderDefaultsHoldOneRowOfEmptyTextsAndDirectPrinting)
{
    ASSERT_EQ(count(QStringLiteral("Basic_beizhu")), 1);
    for (const QString& column : senderDefaultColumns()) {
        const auto value
            = db::scalar(database(), QStringLiteral("SELECT %1 FROM Basic_beizhu").arg(quotedIdentifier(column)));
        ASSERT_TRUE(value.has_value()) << column.toStdString();
        EXPECT_EQ(value->toString(), QString("")) << column.toStdString();
        EXPECT_FALSE(value->isNull()) << column.toStdString();
    }
    for (const CarrierDefinition* carrier : carriers::allCarriers()) {
        EXPECT_EQ(db::scalar(database(),
                      QStringLiteral("SELECT %1 FROM Basic_beizhu").arg(quotedIdentifier(carrier->printModeColumn())))
                      ->toString(),
            DirectPrintMode);
    }

    // Every writer updates the one row; a second row or losing it is refused by the table itself.
    EXPECT_EQ(
        db::exec(database(), QStringLiteral("UPDATE Basic_beizhu SET 寄件人姓名 = ?"), { QStringLiteral("王五") }), 1);
    EXPECT_THROW(
        db::exec(database(), QStringLiteral("INSERT INTO Basic_beizhu (寄件人姓名) VALUES ('x')")), db::DbError);
    EXPECT_THROW(db::exec(database(), QStringLiteral("INSERT INTO Basic_beizhu (id) VALUES (2)")), db::DbError);
    EXPECT_THROW(db::exec(database(), QStringLiteral("DELETE FROM Basic_beizhu")), db::DbError);
    EXPECT_EQ(count(QStringLiteral("Basic_beizhu")), 1);
}

TEST_F(WaybillSchemaTest, RecordTableHasThePrintTimeAndOneTextColumnPerStoredField)
{
    for (const CarrierDefinition* carrier : carriers::allCarriers()) {
        QStringList expected { QStringLiteral("id"), QStringLiteral("jilutime") };
        expected << carrier->storedFields();
        EXPECT_EQ(columns(carrier->recordTable()), expected);
        EXPECT_EQ(count(carrier->recordTable()), 0);
        const auto index = db::scalar(database(),
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?"),
            { carrier->recordTable() });
        ASSERT_TRUE(index.has_value());
        EXPECT_TRUE(index->toString().contains(QStringLiteral("(jilutime)")));
    }
}

// The loader reads the layout table by position: XY, the fields in layout order, allup at n+1,
// the spare column at n+2, allleft at n+3; four rows X, Y, H, W with the boxes' design geometry.
TEST_F(WaybillSchemaTest, LayoutTableStartsWithTheDesignGeometryAndNoOffsets)
{
    for (const CarrierDefinition* carrier : carriers::allCarriers()) {
        const QStringList names = columns(carrier->layoutTable());
        const int n = int(carrier->fields.size());
        ASSERT_EQ(names.size(), n + 4);
        EXPECT_EQ(names.at(0), QStringLiteral("XY"));
        for (int k = 1; k <= n; ++k)
            EXPECT_EQ(names.at(k), carrier->fields[size_t(k - 1)].name);
        EXPECT_EQ(names.at(carrier->allupPosition()), QStringLiteral("allup"));
        EXPECT_EQ(names.at(carrier->allleftPosition()), QStringLiteral("allleft"));

        db::Statement rows = database().prepare(
            QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quotedIdentifier(carrier->layoutTable())));
        QStringList letters;
        while (rows.step()) {
            const QString letter = rows.columnText(0);
            letters << letter;
            for (int k = 1; k <= n; ++k) {
                const WaybillField& field = carrier->fields[size_t(k - 1)];
                const BoxGeometry& g = field.design;
                const ComboProxy* proxy = carrier->proxyFor(field.name);
                const double expected = letter == "X" ? g.left
                    : letter == "Y"                   ? g.top
                    : letter == "W"                   ? g.width
                                                      : (proxy ? proxy->design.height : g.height);
                EXPECT_EQ(rows.columnDouble(k), expected) << letter.toStdString() << " " << field.name.toStdString();
            }
            if (letter == "X") {
                for (const int offset : { carrier->allupPosition(), carrier->allleftPosition() }) {
                    EXPECT_FALSE(rows.isNull(offset));
                    EXPECT_EQ(rows.columnDouble(offset), 0.0);
                }
            } else {
                EXPECT_TRUE(rows.isNull(carrier->allupPosition()));
                EXPECT_TRUE(rows.isNull(carrier->allleftPosition()));
            }
        }
        EXPECT_EQ(letters, layoutRowLetters());
    }
    // A combo field's stored height is its proxy's: 圆通速递's sender-name box is created 300 high.
    EXPECT_EQ(
        db::scalar(database(), QStringLiteral("SELECT JJname FROM 圆通速递XY WHERE XY = 'H'"))->toDouble(), 270.0);
}

// A later start adds nothing to tables that exist: the rows a user has changed stay as they are.
TEST_F(WaybillSchemaTest, ReopeningKeepsTheRows)
{
    db::exec(database(), QStringLiteral("UPDATE Basic_beizhu SET 圆通速递 = ?"), { TemplatePrintMode });
    db::exec(database(), QStringLiteral("DELETE FROM 圆通速递XY WHERE XY <> 'X'"));
    reopen();
    EXPECT_EQ(count(QStringLiteral("Basic_beizhu")), 1);
    EXPECT_EQ(
        db::scalar(database(), QStringLiteral("SELECT 圆通速递 FROM Basic_beizhu"))->toString(), TemplatePrintMode);
    EXPECT_EQ(count(QStringLiteral("圆通速递XY")), 1);
}

// A database made before the waybill tables existed gets them, with their starting rows; a
// Basic_beizhu without a carrier's print-mode column gets the column, reading direct printing.
TEST_F(WaybillSchemaTest, AnOlderDatabaseGetsWhatItLacks)
{
    database().execute(QStringLiteral("DROP TABLE 圆通速递; DROP TABLE 圆通速递XY; DROP TABLE Basic_beizhu;"
                                      "CREATE TABLE Basic_beizhu (jjbeizhu1 TEXT, 寄件人姓名 TEXT);"
                                      "INSERT INTO Basic_beizhu VALUES ('小心轻放', '李四');"));
    reopen();
    EXPECT_EQ(count(QStringLiteral("Basic_beizhu")), 1);
    EXPECT_EQ(db::scalar(database(), QStringLiteral("SELECT 寄件人姓名 FROM Basic_beizhu"))->toString(),
        QStringLiteral("李四"));
    EXPECT_EQ(db::scalar(database(), QStringLiteral("SELECT 圆通速递 FROM Basic_beizhu"))->toString(), DirectPrintMode);
    EXPECT_EQ(count(QStringLiteral("圆通速递")), 0);
    EXPECT_EQ(count(QStringLiteral("圆通速递XY")), 4);
}

// Table names come from the definitions and are quoted, whatever characters a carrier name has.
TEST_F(WaybillSchemaTest, CarrierNamesAreQuotedIdentifiers)
{
    CarrierDefinition odd = carriers::圆通速递();
    odd.name = QStringLiteral("快递 \"测试\"; DROP TABLE Basic_beizhu");
    createWaybillTablesFor(database(), { &odd });
    EXPECT_EQ(count(odd.recordTable()), 0);
    EXPECT_EQ(count(odd.layoutTable()), 4);
    EXPECT_EQ(count(QStringLiteral("Basic_beizhu")), 1);
    EXPECT_EQ(db::scalar(database(), QStringLiteral("SELECT %1 FROM Basic_beizhu").arg(quotedIdentifier(odd.name)))
                  ->toString(),
        DirectPrintMode);
}
