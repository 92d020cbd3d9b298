// Two programs on one data folder, each saving goods-in documents and requisitions (published with
// approval and posted) as fast as it can: no number is stored for two documents, every document
// moves exactly its own stock, and no program meets a locked database.

#include "support/AppFixture.h"
#include "warehouse/documents/RequisitionTestData.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

using namespace warehousetest;

class TwoProgramsTest : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        addRequisitionMasterData(db());
        warehousetest::addSupplier(db(), QStringLiteral("S1"), QStringLiteral("华东五金"));
    }

    // Starts one saver for `handler`.
    std::unique_ptr<QProcess> start(const QString& handler, const QString& name, int goodsIn, int requisitions)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORVELLA_HOME"), home());
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(QV_WAREHOUSE_SAVER),
            { handler, name, QString::number(goodsIn), QString::number(requisitions) });
        return process;
    }
};

// Rows per number, with the handlers and serials among them.
struct NumberUse {
    qint64 rows = 0;
    qint64 handlers = 0;
    qint64 serials = 0;
};
std::map<QString, NumberUse> numberUses(db::Database& database, const QString& table)
{
    std::map<QString, NumberUse> uses;
    db::Statement query = database.prepare(
        QStringLiteral("SELECT 单据编号, COUNT(*), COUNT(DISTINCT 经办人编号), COUNT(DISTINCT 编号) FROM %1"
                       " GROUP BY 单据编号")
            .arg(table));
    while (query.step())
        uses[query.columnText(0)] = { query.columnInt64(1), query.columnInt64(2), query.columnInt64(3) };
    return uses;
}

TEST_F(TwoProgramsTest, NoNumberIsStoredTwiceAndEveryDocumentMovesItsOwnStock)
{
    const int goodsIn = qEnvironmentVariableIntValue("QV_SAVER_GOODS_IN") > 0
        ? qEnvironmentVariableIntValue("QV_SAVER_GOODS_IN")
        : 50;
    const int requisitions = qEnvironmentVariableIntValue("QV_SAVER_REQUISITIONS") > 0
        ? qEnvironmentVariableIntValue("QV_SAVER_REQUISITIONS")
        : 25;
    auto first = start(QStringLiteral("H1"), QStringLiteral("张三"), goodsIn, requisitions);
    auto second = start(QStringLiteral("H2"), QStringLiteral("王五"), goodsIn, requisitions);
    std::set<QString> printed;
    for (QProcess* process : { first.get(), second.get() }) {
        ASSERT_TRUE(process->waitForFinished(600000));
        EXPECT_EQ(process->exitCode(), 0);
        EXPECT_EQ(QString::fromUtf8(process->readAllStandardError()).toStdString(), "");
        for (const QString& line : QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            EXPECT_TRUE(printed.insert(line).second) << "printed twice: " << line.toStdString();
    }
    EXPECT_EQ(printed.size(), static_cast<size_t>(2 * (goodsIn + requisitions)));

    // One document per number: its two lines, one handler, one serial.
    const std::pair<const char*, int> tables[]
        = { { "入库单", 2 * goodsIn }, { "领料单", 2 * requisitions }, { "出库单", 2 * requisitions } };
    for (const auto& [table, documents] : tables) {
        const auto uses = numberUses(db(), QString::fromUtf8(table));
        EXPECT_EQ(uses.size(), static_cast<size_t>(documents)) << table;
        for (const auto& [number, use] : uses) {
            EXPECT_EQ(use.rows, 2) << table << ' ' << number.toStdString();
            EXPECT_EQ(use.handlers, 1) << table << ' ' << number.toStdString();
            EXPECT_EQ(use.serials, 1) << table << ' ' << number.toStdString();
        }
    }
    // Every requisition posted, and each goods-out line the requisition's own handler's.
    EXPECT_EQ(count(db(), QStringLiteral("SELECT COUNT(*) FROM 领料单 WHERE 定单状况 <> '已审核'")), 0);
    // In: 2 of G1 and 3 of G2 per goods-in document; out: 1 of each per requisition.
    const int all = 2 * goodsIn;
    const int out = 2 * requisitions;
    EXPECT_EQ(stockOf(db(), QStringLiteral("G1")), QString::number(2 * all - out));
    EXPECT_EQ(stockOf(db(), QStringLiteral("G2")), QString::number(3 * all - out));
}

} // namespace
