// A re-opened document of an approval window (报损单, 领料单, 请购单), approved by 发布 or posted by 审核保存
// while another program has changed one of its lines, deleted one, moved it on (approved or posted
// it), or changed a line and changed it back since the window showed it: the document is approved
// or posted as the window showed it or not at all; the other program's change is kept and the shop
// is told so; the window then shows the document as it is stored now. "The other program" is a
// second connection on the same file.
#include "platform/db/AppDatabase.h"
#include "warehouse/windows/DocumentWindowFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <tuple>

namespace {

using namespace warehousetest;
using warehouse::DocKind;
using warehouse::DocState;
using warehouse::DocumentWindow;

const QString RefusalText = QStringLiteral("这条记录已被另一个程序修改或删除，请重新打开后再修改");

enum class Other { Changed, DeletedLine, MovedOn, ChangedBack };
enum class Ours { Approve, Post };

void PrintTo(Other other, std::ostream* out)
{
    *out << (other == Other::Changed      ? "Changed"
            : other == Other::DeletedLine ? "DeletedLine"
            : other == Other::MovedOn     ? "MovedOn"
                                          : "ChangedBack");
}
void PrintTo(Ours ours, std::ostream* out) { *out << (ours == Ours::Approve ? "Approve" : "Post"); }
std::string kindName(DocKind kind)
{
    return kind == DocKind::WriteOff ? "WriteOff" : kind == DocKind::Requisition ? "Requisition" : "PurchaseRequest";
}

using Case = std::tuple<DocKind, Other, Ours>;

class DocumentChangedByAnotherProgramTest : public DocumentWindowFixture, public ::testing::WithParamInterface<Case> {
protected:
    // Document <prefix>01 of two lines, G1 and G2, of 2 each, in `status`; 10 of each in stock.
    void seed(DocKind kind, const QString& status)
    {
        for (const QString& goods : { QStringLiteral("G1"), QStringLiteral("G2") }) {
            setStock(db(), goods, QStringLiteral("10"));
            switch (kind) {
            case DocKind::WriteOff:
                storeWriteOffLine(db(), goods, QStringLiteral("2"), status);
                break;
            case DocKind::Requisition:
                storeRequisitionLine(db(), goods, QStringLiteral("2"), status);
                break;
            case DocKind::PurchaseRequest:
                storePurchaseLine(db(), goods, QStringLiteral("2"), status);
                break;
            }
        }
        addSupplier(db(), QStringLiteral("S1"), QStringLiteral("供应一"));
    }

    static void otherSetsQuantity(db::Database& other, const warehouse::DocumentTypeDefinition& type, const char* value)
    {
        db::exec(other,
            QStringLiteral("UPDATE %1 SET %2 = ? WHERE 货物编号 = 'G1'")
                .arg(type.table(), QString::fromUtf8(type.reopenColumns->quantity)),
            { unitsOf(QString::fromUtf8(value)) });
    }

    // The rows the postings write, in the documents they are posted as.
    qint64 postedRows()
    {
        return count(db(), QStringLiteral("SELECT COUNT(*) FROM 出库单"))
            + count(db(), QStringLiteral("SELECT COUNT(*) FROM 入库单"));
    }

    static qint64 count(db::Database& database, const QString& sql) { return db::scalar(database, sql)->toLongLong(); }
};

TEST_P(DocumentChangedByAnotherProgramTest, TheDocumentGoesAsShownOrNotAtAllAndTheOtherProgramsChangeIsKept)
{
    const auto [kind, other, ours] = GetParam();
    const warehouse::DocumentTypeDefinition& definition = warehouse::approvalType(kind);
    const QString table = definition.table();
    const QString loadedStatus = ours == Ours::Approve ? warehouse::StatusPending : warehouse::StatusApproved;
    const QString movedStatus = ours == Ours::Approve ? warehouse::StatusApproved : warehouse::StatusPosted;
    seed(kind, loadedStatus);
    const warehouse::StoredDocument document
        = storedDocument(definition, QString::fromUtf8(definition.prefix) + QStringLiteral("01"));
    ASSERT_EQ(document.rows.size(), 2u);
    const QString stock = stockOf(db(), QStringLiteral("G1")) + QLatin1Char('|') + stockOf(db(), QStringLiteral("G2"));
    // The approval prompt is answered 批准; the print offer and the follow-on document are declined.
    promptPresses = { 0 };
    dialogs.answer(ui::Answer::Cancel);

    QStringList shownGoods;
    QStringList shownQuantities;
    bool publishAfter = true;
    bool postAfter = true;
    open(
        definition, ours == Ours::Approve ? DocState::Pending : DocState::Approved,
        [&](DocumentWindow& w) {
            {
                const std::unique_ptr<db::Database> connection = db::openOtherConnection(db().path());
                switch (other) {
                case Other::Changed:
                    otherSetsQuantity(*connection, definition, "3");
                    break;
                case Other::DeletedLine:
                    db::exec(*connection, QStringLiteral("DELETE FROM %1 WHERE 货物编号 = 'G2'").arg(table));
                    break;
                case Other::MovedOn:
                    db::exec(*connection, QStringLiteral("UPDATE %1 SET 定单状况 = ?").arg(table), { movedStatus });
                    break;
                case Other::ChangedBack:
                    otherSetsQuantity(*connection, definition, "3");
                    otherSetsQuantity(*connection, definition, "2");
                    break;
                }
            }
            if (ours == Ours::Approve) {
                w.publishButton->click();
            } else {
                if (definition.approvalSave->postedAs) {
                    for (size_t row = 0; row < 2; ++row)
                        type(w.数量[row], QStringLiteral("2"));
                }
                if (definition.approvalSave->supplierPerLine) {
                    for (size_t row = 0; row < 2; ++row) {
                        picks.chooseListRow(0);
                        click(w.供应商[row]);
                    }
                }
                w.postButton->click();
            }
            const std::vector<QLineEdit*>& quantities = definition.approvalSave->requested ? w.申请数量 : w.数量;
            for (size_t row = 0; row < 2; ++row) {
                shownGoods << w.货物编号[row]->text();
                shownQuantities << quantities[row]->text();
            }
            publishAfter = w.publishButton->isEnabled();
            postAfter = w.postButton->isEnabled();
        },
        &document);

    if (other == Other::ChangedBack) {
        // As the window showed it: the document goes, whole.
        for (const auto& message : dialogs.messages)
            EXPECT_NE(message.text, RefusalText);
        EXPECT_EQ(storedLines(db(), table),
            (QStringList { QStringLiteral("G1 2 ") + movedStatus, QStringLiteral("G2 2 ") + movedStatus }));
        return;
    }
    // Refused, nothing written: the other program's change stays, the stock stays, nothing posted.
    QStringList expected { QStringLiteral("G1 2 ") + loadedStatus, QStringLiteral("G2 2 ") + loadedStatus };
    if (other == Other::Changed)
        expected[0] = QStringLiteral("G1 3 ") + loadedStatus;
    else if (other == Other::DeletedLine)
        expected.removeLast();
    else
        expected = QStringList { QStringLiteral("G1 2 ") + movedStatus, QStringLiteral("G2 2 ") + movedStatus };
    EXPECT_EQ(storedLines(db(), table), expected);
    EXPECT_EQ(stockOf(db(), QStringLiteral("G1")) + QLatin1Char('|') + stockOf(db(), QStringLiteral("G2")), stock);
    EXPECT_EQ(postedRows(), 0);
    EXPECT_FALSE(db().inTransaction());
    // The shop is told, and told nothing else.
    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs.messages[0].text, RefusalText);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    // The window shows the document as it is stored now, and cannot go on with it.
    const QStringList nowGoods = other == Other::DeletedLine
        ? QStringList { QStringLiteral("G1"), QString() }
        : QStringList { QStringLiteral("G1"), QStringLiteral("G2") };
    EXPECT_EQ(shownGoods, nowGoods);
    EXPECT_EQ(shownQuantities.value(0), other == Other::Changed ? QStringLiteral("3") : QStringLiteral("2"));
    EXPECT_FALSE(publishAfter);
    EXPECT_FALSE(postAfter);
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    const auto [kind, other, ours] = info.param;
    return kindName(kind) + ::testing::PrintToString(other) + ::testing::PrintToString(ours);
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentChangedByAnotherProgramTest,
    ::testing::Combine(::testing::Values(DocKind::WriteOff, DocKind::Requisition, DocKind::PurchaseRequest),
        ::testing::Values(Other::Changed, Other::DeletedLine, Other::MovedOn, Other::ChangedBack),
        ::testing::Values(Ours::Approve, Ours::Post)),
    caseName);

} // namespace
