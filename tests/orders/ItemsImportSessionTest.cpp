// An items import run: a cancel keeps the rows stored before it, a failure keeps none of the run.
#include "orders/ItemImport.h"

#include "orders/ItemRepository.h"
#include "orders/RefusingTrigger.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/office/MemoryWorkbook.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

namespace {

using orders::ItemImportSession;
using orders::ItemRepository;
using orders::OverwriteAnswer;

// Runs the import session with no window around it: the sheet is built in memory and the overwrite
// question is a callback, so each test picks the answer. The work row lives in the fixture so that
// it can still be examined after a read has thrown.
class ItemsImportSessionTest : public testsupport::AppFixture {
protected:
    // A sheet "items" with a header row and one row per "number,name" pair.
    void adoptSheet(const QStringList& rows)
    {
        auto workbook = std::make_unique<office::detail::MemoryWorkbook>();
        office::detail::MemorySheet& sheet = workbook->addSheet(QStringLiteral("items"));
        sheet.setCell(1, 1, QStringLiteral("编号"), office::CellKind::Text);
        sheet.setCell(1, 2, QStringLiteral("名称"), office::CellKind::Text);
        // Sheet rows and columns count from 1 and row 1 is the header, so rows.at(0) lands in
        // sheet row 2 and its cell 0 in column 1.
        for (int r = 0; r < rows.size(); ++r) {
            const QStringList cells = rows.at(r).split(QLatin1Char(','));
            for (int c = 0; c < cells.size(); ++c)
                sheet.setCell(r + 2, c + 1, cells.at(c), office::CellKind::Text);
        }
        // The session takes over the workbook here; the local pointer is empty afterwards, so all
        // cells must be set before this line.
        session.columns().adopt(QStringLiteral("items.xlsx"), std::move(workbook));
    }

    imports::AllRowsResult readAll(const std::function<OverwriteAnswer(const QString&)>& ask)
    {
        // Start row "2" skips the header, and the sheet name must match the one given in
        // adoptSheet.
        const imports::ImportSettings settings = session.columns().settings(
            QStringLiteral("2"), QStringLiteral("items"), ItemImportSession::defaultLetters());
        return session.readAllRows(db(), settings, false, values, ask, {}, {});
    }

    QStringList storedNumbers()
    {
        QStringList out;
        for (const orders::ShippingItem& item : ItemRepository(db()).all())
            out << item.number + QLatin1Char('=') + item.name;
        return out;
    }

    ItemImportSession session;
    QStringList values;
};

TEST_F(ItemsImportSessionTest, CancelKeepsTheRowsStoredBeforeIt)
{
    // Sheet number "3" becomes "00003" and meets this item, while "2" before it has no match and
    // is stored unasked.
    ItemRepository(db()).insert({ QStringLiteral("00003"), QStringLiteral("旧"), {}, {} });
    adoptSheet({ QStringLiteral("2,二"), QStringLiteral("3,三"), QStringLiteral("4,四") });
    QStringList asked;
    const imports::AllRowsResult result = readAll([&](const QString& number) {
        asked << number;
        return OverwriteAnswer::Stop;
    });
    EXPECT_EQ(asked, QStringList { QStringLiteral("00003") });
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.reachedEnd());
    // The next row stays at the start row 2 although one row was stored, so a caller has to use
    // storedRows to see what was kept.
    EXPECT_EQ(result.nextRow, 2);
    EXPECT_EQ(result.storedRows, 1);
    EXPECT_EQ(storedNumbers(), (QStringList { QStringLiteral("00002=二"), QStringLiteral("00003=旧") }));
}

TEST_F(ItemsImportSessionTest, AFailureStoresNoneOfTheRun)
{
    orderstest::refuseInsertsOf(db(), QStringLiteral("物品"), QStringLiteral("物品名称"));
    adoptSheet({ QStringLiteral("1,一"), QStringLiteral("2,refuse"), QStringLiteral("3,三") });
    // The table starts empty, so the answer is not needed; row "1" goes through before "2,refuse"
    // throws, and it must be gone again afterwards.
    EXPECT_THROW(readAll([](const QString&) { return OverwriteAnswer::Replace; }), db::DbError);
    EXPECT_TRUE(storedNumbers().isEmpty());
    // The work row holds the row that failed.
    EXPECT_EQ(values.value(1), QStringLiteral("refuse"));
}

} // namespace
