// Tests the document type definitions against the database they make: every column a definition
// names for the list, the balance sheet, the re-opening, the deletion checks and an approval
// type's posting is a column of its table (or of the one it is posted as), its numbering rule is
// seeded, and its stock direction agrees with its balance sums.
#include "warehouse/DocumentTypes.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "support/AppFixture.h"
#include "warehouse/stock/DocumentQuery.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string_view>

namespace {

using namespace warehouse;

class DocumentTypesTest : public testsupport::AppFixture, public ::testing::WithParamInterface<std::size_t> {
protected:
    const DocumentTypeDefinition& type() const { return documentTypes().at(GetParam()); }

    // Whether `sql` compiles against the database: every table and column it names exists.
    bool compiles(const QString& sql)
    {
        try {
            db().prepare(sql);
            return true;
        } catch (const db::DbError&) {
            return false;
        }
    }
};

TEST_P(DocumentTypesTest, EveryNamedColumnIsAColumnOfItsTable)
{
    const QString table = type().table();
    EXPECT_TRUE(compiles(buildDocumentQuerySql({ .type = table }).sql));
    EXPECT_TRUE(
        compiles(QStringLiteral("SELECT %1, %2 FROM %3")
                     .arg(QString::fromUtf8(type().dateColumn), QString::fromUtf8(type().quantityColumn), table)));
    for (const QString& column : type().warehouseColumns + type().indexed)
        EXPECT_TRUE(compiles(QStringLiteral("SELECT %1 FROM %2").arg(column, table))) << column.toStdString();
    for (const BalanceFlow& flow : type().balance)
        EXPECT_TRUE(compiles(QStringLiteral("SELECT %1 FROM %2").arg(QString::fromUtf8(flow.warehouseColumn), table)));
    if (type().reopenColumns) {
        EXPECT_TRUE(compiles(QStringLiteral("SELECT %1, %2 FROM %3")
                                 .arg(QString::fromUtf8(type().reopenColumns->price),
                                     QString::fromUtf8(type().reopenColumns->quantity), table)));
    }
    if (type().guardsSuppliers) {
        EXPECT_TRUE(compiles(QStringLiteral("SELECT 供应商编号 FROM %1").arg(table)));
    }
    if (type().guardsProjects) {
        EXPECT_TRUE(compiles(QStringLiteral("SELECT 备注 FROM %1").arg(table)));
    }
    // An approval type's posting copies stored columns of its own table into the columns of the
    // type it is posted as; what a new document stores is read back from its own columns.
    if (const std::optional<ApprovalSave>& save = type().approvalSave) {
        if (save->approver) {
            EXPECT_TRUE(compiles(QStringLiteral("SELECT 批准人 FROM %1").arg(table)));
        }
        if (save->postedAs) {
            EXPECT_NE(documentTypeNamed(QString::fromUtf8(save->postedAs)), nullptr) << save->postedAs;
        }
        for (const PostedColumn& column : save->postedColumns) {
            EXPECT_TRUE(compiles(QStringLiteral("SELECT %1 FROM %2")
                                     .arg(QString::fromUtf8(column.name), QString::fromUtf8(save->postedAs))))
                << column.name;
            if (column.value == PostedValue::Stored) {
                EXPECT_TRUE(compiles(QStringLiteral("SELECT %1 FROM %2").arg(QString::fromUtf8(column.stored), table)))
                    << column.stored;
            }
        }
    }
}

TEST_P(DocumentTypesTest, AFreshDatabaseNumbersTheTypeByItsPrefixAndTheDate)
{
    db::Statement rule
        = db().prepare(QStringLiteral("SELECT 编号规则, 是否加日期 FROM Basic_Bhset WHERE 单据类型 = ?"));
    rule.bind(1, type().table());
    ASSERT_TRUE(rule.step());
    EXPECT_EQ(rule.columnText(0), QString::fromUtf8(type().prefix));
    EXPECT_EQ(rule.columnInt64(1), 1);
}

TEST_P(DocumentTypesTest, TheBalanceSumsRunTheWayTheTypeMovesTheStock)
{
    std::vector<bool> inflows;
    for (const BalanceFlow& flow : type().balance)
        inflows.push_back(flow.inflow);
    switch (type().stock) {
    case StockDirection::None:
        EXPECT_TRUE(inflows.empty());
        break;
    case StockDirection::In:
        EXPECT_EQ(inflows, std::vector<bool> { true });
        break;
    case StockDirection::Out:
        EXPECT_EQ(inflows, std::vector<bool> { false });
        break;
    case StockDirection::Transfer:
        EXPECT_EQ(inflows, (std::vector<bool> { true, false }));
        break;
    }
}

TEST_P(DocumentTypesTest, AReopenedRowReadsItsHeaderFromTheListedColumns)
{
    if (!type().reopenColumns) {
        EXPECT_TRUE(type().reopen.empty());
        return;
    }
    const ReopenColumns& columns = *type().reopenColumns;
    const std::vector<QueryColumn>& listed = type().query.columns;
    auto caption = [&](const char* select) {
        return QString::fromUtf8(listed.at(std::size_t(listedColumn(type(), select))).caption);
    };
    EXPECT_EQ(caption(columns.status), QStringLiteral("定单状况"));
    EXPECT_TRUE(caption(columns.warehouse).contains(QStringLiteral("仓库")));
    if (columns.date) {
        EXPECT_TRUE(caption(columns.date).endsWith(QStringLiteral("时间")));
    }
    if (columns.approver) {
        EXPECT_EQ(caption(columns.approver), QStringLiteral("批准人"));
    }
    EXPECT_EQ(listedColumn(type(), nullptr), -1);
    EXPECT_THROW(listedColumn(type(), "不在列表里"), std::logic_error);
}

// Each state a stored line re-opens in names a window that exists: its own type's one-step window,
// or the approval window of its own type or of the type it names; the window's boxes the design
// names are boxes the design has.
TEST_P(DocumentTypesTest, EachReopenedStateHasAWindowToOpenIn)
{
    for (const ReopenState& state : type().reopen) {
        const DocumentTypeDefinition* window = reopenWindow(type(), state);
        ASSERT_NE(window, nullptr);
        if (state.oneStepWindow)
            EXPECT_TRUE(window->oneStepSave && window == &type()) << state.status;
        else
            EXPECT_TRUE(window->approvalSave) << state.status;
    }
    if (!type().window)
        return;
    const WindowDesign& design = *type().window;
    for (const char* name : design.pickOnly) {
        const bool shown = std::any_of(design.footer.begin(), design.footer.end(),
            [name](const FooterBox& box) { return std::string_view(box.name) == name; });
        const bool hidden = std::any_of(design.hidden.begin(), design.hidden.end(),
            [name](const char* box) { return std::string_view(box) == name; });
        EXPECT_TRUE(shown || hidden) << name;
    }
    for (const char* name : design.openWhenLocked) {
        EXPECT_TRUE(std::any_of(design.columns.begin(), design.columns.end(), [name](const LineColumn& column) {
            return std::string_view(column.name) == name;
        })) << name;
    }
}

// A type added at run time stands after the program's own in every list and leaves with its
// object; a second type of a name that is there is refused.
TEST(AddedDocumentTypeTest, StandsInEveryListWhileItLives)
{
    const std::size_t own = documentTypes().size();
    DocumentTypeDefinition copy = documentTypes().front();
    copy.name = "另一单";
    {
        const AddedDocumentType added(copy);
        EXPECT_EQ(documentTypes().size(), own + 1);
        EXPECT_EQ(&added.type(), &documentTypes().back());
        EXPECT_EQ(documentTypeNamed(QStringLiteral("另一单")), &added.type());
        EXPECT_EQ(documentTables().back(), QStringLiteral("另一单"));
        EXPECT_NO_THROW(requireDocumentTable(QStringLiteral("另一单")));
        EXPECT_THROW(AddedDocumentType { copy }, std::logic_error);
    }
    EXPECT_EQ(documentTypes().size(), own);
    EXPECT_EQ(documentTypeNamed(QStringLiteral("另一单")), nullptr);
    EXPECT_THROW(requireDocumentTable(QStringLiteral("另一单")), std::invalid_argument);
    EXPECT_THROW(AddedDocumentType { documentTypes().front() }, std::logic_error);
    EXPECT_EQ(documentTypes().size(), own);
}

// A definition names its own table once: written with OwnTable in its SQL fragments, it is read
// with its name there, in every fragment the lists put into statements.
TEST(AddedDocumentTypeTest, ReadsItsOwnTableWhereItsFragmentsNameIt)
{
    DocumentTypeDefinition written = documentTypes().front();
    written.name = "另一单";
    written.query.columns.front().select = "@.单据编号";
    written.query.columns.back().select = "@.请购单价, @.申请数量";
    written.query.from = " JOIN 仓库 ON 仓库.编号 = @.仓库编号";
    written.query.quantityColumn = "@.申请数量";
    written.query.warehouseColumn = "@.仓库编号";
    written.reopenColumns->date = "@.请购时间";
    written.reopenColumns->approver = "@.批准人";
    written.reopenColumns->status = "@.定单状况";

    const AddedDocumentType added(written);
    const DocumentTypeDefinition& read = added.type();
    EXPECT_STREQ(read.query.columns.front().select, "另一单.单据编号");
    EXPECT_STREQ(read.query.columns.back().select, "另一单.请购单价, 另一单.申请数量");
    EXPECT_STREQ(read.query.from, " JOIN 仓库 ON 仓库.编号 = 另一单.仓库编号");
    EXPECT_STREQ(read.query.quantityColumn, "另一单.申请数量");
    EXPECT_STREQ(read.query.warehouseColumn, "另一单.仓库编号");
    EXPECT_STREQ(read.reopenColumns->date, "另一单.请购时间");
    EXPECT_STREQ(read.reopenColumns->approver, "另一单.批准人");
    EXPECT_STREQ(read.reopenColumns->warehouse, "仓库.仓库名称");
    EXPECT_STREQ(read.reopenColumns->status, "另一单.定单状况");
}

INSTANTIATE_TEST_SUITE_P(EveryType, DocumentTypesTest, ::testing::Range(std::size_t(0), documentTypes().size()),
    [](const ::testing::TestParamInfo<std::size_t>& paramInfo) {
        return std::string(documentTypes()[paramInfo.param].prefix);
    });

} // namespace
