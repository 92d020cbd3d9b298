// The approval windows alike (新增报损单, 新增出库单, 新增请购单, and types copied from each as the README's
// recipe adds one): heading, number, the prompt, pending and approved.
#include "warehouse/CopiedDocumentType.h"
#include "warehouse/windows/DocumentWindowFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace warehousetest;
using warehouse::DocKind;
using warehouse::DocState;
using warehouse::DocumentWindow;

// What sets one approval window apart from the others, for the cases they share: its table and
// texts, the quantity a new document asks for and the stock that allows it, and the box it is typed
// into. The date of every new document is the fixture's 2026-3-5.
struct WriteOffWindow {
    static constexpr const char* testName = "WriteOff";
    static const warehouse::DocumentTypeDefinition& type() { return warehouse::approvalType(DocKind::WriteOff); }
    static constexpr bool approver = false;
    static QString table() { return QStringLiteral("报损单"); }
    static QString heading() { return QStringLiteral("报  损  单"); }
    static QString firstNumber() { return QStringLiteral("BS2026030501"); }
    static QString prompt() { return QStringLiteral("货物申请报损，请批准！"); }
    static QString published() { return QStringLiteral("新增申请报损单发布成功！是否打印单据？"); }
    static QString quantity() { return QStringLiteral("5"); }
    static void arrange(db::Database& database) { setStock(database, QStringLiteral("G1"), QStringLiteral("10")); }
    static QLineEdit* quantityBox(DocumentWindow& w) { return w.数量[0]; }
    static void storePending(db::Database& database)
    {
        storeWriteOffLine(database, QStringLiteral("G1"), quantity(), warehouse::StatusPending);
    }
};

struct RequisitionWindow {
    static constexpr const char* testName = "Requisition";
    static const warehouse::DocumentTypeDefinition& type() { return warehouse::approvalType(DocKind::Requisition); }
    static constexpr bool approver = true;
    static QString table() { return QStringLiteral("领料单"); }
    static QString heading() { return QStringLiteral("领  料  单"); }
    static QString firstNumber() { return QStringLiteral("LL2026030501"); }
    static QString prompt() { return QStringLiteral("新货物申请领料，请批准！"); }
    static QString published() { return QStringLiteral("新增申请领料单发布成功！是否打印单据？"); }
    static QString quantity() { return QStringLiteral("4"); }
    static void arrange(db::Database& database) { setStock(database, QStringLiteral("G1"), QStringLiteral("5")); }
    static QLineEdit* quantityBox(DocumentWindow& w) { return w.申请数量[0]; }
    static void storePending(db::Database& database)
    {
        storeRequisitionLine(database, QStringLiteral("G1"), quantity(), warehouse::StatusPending);
    }
};

struct PurchaseRequestWindow {
    static constexpr const char* testName = "PurchaseRequest";
    static const warehouse::DocumentTypeDefinition& type() { return warehouse::approvalType(DocKind::PurchaseRequest); }
    static constexpr bool approver = true;
    static QString table() { return QStringLiteral("请购单"); }
    static QString heading() { return QStringLiteral("请  购  单"); }
    static QString firstNumber() { return QStringLiteral("QG2026030501"); }
    static QString prompt() { return QStringLiteral("新货物申请请购，请批准！"); }
    static QString published() { return QStringLiteral("新增申请请购单发布成功！是否打印单据？"); }
    static QString quantity() { return QStringLiteral("40"); }
    // 60 in stock under a maximum of 100 leaves room for 40.
    static void arrange(db::Database& database)
    {
        setStock(database, QStringLiteral("G1"), QStringLiteral("60"));
        setMaximum(database, QStringLiteral("G1"), QStringLiteral("100"));
    }
    static QLineEdit* quantityBox(DocumentWindow& w) { return w.申请数量[0]; }
    static void storePending(db::Database& database)
    {
        storePurchaseLine(database, QStringLiteral("G1"), quantity(), warehouse::StatusPending);
    }
};

// A write-off copied under the name 报废单 (numbered BF), added at run time as the recipe adds it
// in the code: the same window, service and table columns as 报损单, its own name, number and table.
struct CopiedWriteOffWindow : WriteOffWindow {
    static constexpr const char* testName = "CopiedWriteOff";
    static warehouse::DocumentTypeDefinition copied() { return copiedType(WriteOffWindow::type(), "报废单", "BF"); }
    static const warehouse::DocumentTypeDefinition& type() { return *warehouse::documentTypeNamed(table()); }
    static QString table() { return QStringLiteral("报废单"); }
    static QString heading() { return QStringLiteral("报  废  单"); }
    static QString firstNumber() { return QStringLiteral("BF2026030501"); }
    static QString published() { return QStringLiteral("新增申请报废单发布成功！是否打印单据？"); }
    static void storePending(db::Database& database)
    {
        storeWriteOffLine(
            database, QStringLiteral("G1"), quantity(), warehouse::StatusPending, QStringLiteral("BF01"), 1, type());
    }
};

// A requisition copied under the name 借料单 (numbered JL), and a purchase request copied under the
// name 采购单 (numbered CG): their stored lines are written by the same helpers as the originals',
// into the columns the definitions name.
struct CopiedRequisitionWindow : RequisitionWindow {
    static constexpr const char* testName = "CopiedRequisition";
    static warehouse::DocumentTypeDefinition copied() { return copiedType(RequisitionWindow::type(), "借料单", "JL"); }
    static const warehouse::DocumentTypeDefinition& type() { return *warehouse::documentTypeNamed(table()); }
    static QString table() { return QStringLiteral("借料单"); }
    static QString heading() { return QStringLiteral("借  料  单"); }
    static QString firstNumber() { return QStringLiteral("JL2026030501"); }
    static QString published() { return QStringLiteral("新增申请借料单发布成功！是否打印单据？"); }
    static void storePending(db::Database& database)
    {
        storeRequisitionLine(database, QStringLiteral("G1"), quantity(), warehouse::StatusPending,
            QStringLiteral("JL01"), 1, QStringLiteral("H1"), type());
    }
};

struct CopiedPurchaseRequestWindow : PurchaseRequestWindow {
    static constexpr const char* testName = "CopiedPurchaseRequest";
    static warehouse::DocumentTypeDefinition copied()
    {
        return copiedType(PurchaseRequestWindow::type(), "采购单", "CG");
    }
    static const warehouse::DocumentTypeDefinition& type() { return *warehouse::documentTypeNamed(table()); }
    static QString table() { return QStringLiteral("采购单"); }
    static QString heading() { return QStringLiteral("采  购  单"); }
    static QString firstNumber() { return QStringLiteral("CG2026030501"); }
    static QString published() { return QStringLiteral("新增申请采购单发布成功！是否打印单据？"); }
    static void storePending(db::Database& database)
    {
        storePurchaseLine(
            database, QStringLiteral("G1"), quantity(), warehouse::StatusPending, QStringLiteral("CG01"), 1, type());
    }
};

template <class Kind> class ApprovalWindowTest : public DocumentWindowFixture {
protected:
    void SetUp() override
    {
        DocumentWindowFixture::SetUp();
        if constexpr (requires { Kind::copied(); }) {
            m_copy = std::make_unique<CopiedTypeInDatabase>(this->db(), Kind::copied());
            resetDocumentFields();
        }
        Kind::arrange(this->db());
    }

    std::unique_ptr<CopiedTypeInDatabase> m_copy;

    QString line(const QString& status) const
    {
        return QStringLiteral("G1 ") + Kind::quantity() + QLatin1Char(' ') + status;
    }
};

class KindNames {
public:
    template <class Kind> static std::string GetName(int) { return Kind::testName; }
};

using ApprovalWindows = ::testing::Types<WriteOffWindow, RequisitionWindow, PurchaseRequestWindow, CopiedWriteOffWindow,
    CopiedRequisitionWindow, CopiedPurchaseRequestWindow>;
TYPED_TEST_SUITE(ApprovalWindowTest, ApprovalWindows, KindNames);

// A new document shows its own heading and the first number of the day, and cannot be posted.
TYPED_TEST(ApprovalWindowTest, ANewDocumentShowsItsHeadingAndTheDaysFirstNumber)
{
    bool opened = false;
    this->open(TypeParam::type(), DocState::New, [&](DocumentWindow& w) {
        opened = true;
        EXPECT_EQ(w.Label2->text(), TypeParam::heading());
        EXPECT_EQ(w.编号->text(), TypeParam::firstNumber());
        EXPECT_TRUE(w.publishButton->isEnabled());
        EXPECT_FALSE(w.postButton->isEnabled());
    });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(this->dialogs.messages.empty());
}

// Closing the approval prompt without an answer stores nothing and leaves 发布 usable.
TYPED_TEST(ApprovalWindowTest, ClosingThePromptStoresNothingAndKeepsPublishUsable)
{
    this->open(TypeParam::type(), DocState::New, [&](DocumentWindow& w) {
        this->fillNew(w, { TypeParam::quantity() });
        this->promptPresses = { -1 };
        w.publishButton->click();
        EXPECT_TRUE(w.publishButton->isEnabled());
        EXPECT_FALSE(TypeParam::quantityBox(w)->isReadOnly());
    });
    EXPECT_EQ(this->prompts, QStringList { TypeParam::prompt() });
    EXPECT_EQ(count(this->db(), QStringLiteral("SELECT count(*) FROM ") + TypeParam::table()), 0);
}

// Approved at once: the lines are stored approved, the window locks, and the print is offered.
TYPED_TEST(ApprovalWindowTest, ApprovingAtOnceStoresTheLinesApprovedAndOffersThePrint)
{
    this->promptPresses = { 0 };
    this->dialogs.answer(ui::Answer::Cancel);
    this->open(TypeParam::type(), DocState::New, [&](DocumentWindow& w) {
        this->fillNew(w, { TypeParam::quantity() });
        w.publishButton->click();
        EXPECT_FALSE(w.publishButton->isEnabled());
        EXPECT_FALSE(w.postButton->isEnabled());
        EXPECT_TRUE(TypeParam::quantityBox(w)->isReadOnly());
    });
    EXPECT_EQ(this->prompts, QStringList { TypeParam::prompt() });
    ASSERT_EQ(this->dialogs.messages.size(), 1u);
    EXPECT_EQ(this->dialogs.messages[0].text, TypeParam::published());
    EXPECT_EQ(this->dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(this->dialogs.messages[0].buttons, ui::Buttons::OkCancel);
    EXPECT_EQ(storedLines(this->db(), TypeParam::table()), QStringList { this->line(warehouse::StatusApproved) });
}

// Left pending (待批准): the lines are stored pending and the window locks.
TYPED_TEST(ApprovalWindowTest, LeavingItPendingStoresTheLinesPending)
{
    this->promptPresses = { 1 };
    this->dialogs.answer(ui::Answer::Cancel);
    this->open(TypeParam::type(), DocState::New, [&](DocumentWindow& w) {
        this->fillNew(w, { TypeParam::quantity() });
        w.publishButton->click();
        EXPECT_FALSE(w.publishButton->isEnabled());
    });
    EXPECT_EQ(storedLines(this->db(), TypeParam::table()), QStringList { this->line(warehouse::StatusPending) });
}

// A pending document re-opened from the document page is approved by 发布: its lines change status,
// nothing else, and the stock stays.
TYPED_TEST(ApprovalWindowTest, APendingDocumentIsApprovedByPublishingAndTheStockStays)
{
    TypeParam::storePending(this->db());
    const QString stock = stockOf(this->db());
    // storePending stores the document numbered by the type's prefix and 01 (BS01, LL01, QG01).
    const warehouse::StoredDocument document
        = this->storedDocument(TypeParam::type(), QString::fromUtf8(TypeParam::type().prefix) + QStringLiteral("01"));
    this->promptPresses = { 0 };
    this->dialogs.answer(ui::Answer::Cancel);
    this->open(
        TypeParam::type(), DocState::Pending,
        [&](DocumentWindow& w) {
            EXPECT_TRUE(TypeParam::quantityBox(w)->isReadOnly());
            EXPECT_TRUE(w.存放仓库->isReadOnly());
            w.publishButton->click();
            EXPECT_FALSE(w.publishButton->isEnabled());
        },
        &document);
    EXPECT_EQ(storedLines(this->db(), TypeParam::table()), QStringList { this->line(warehouse::StatusApproved) });
    EXPECT_EQ(stockOf(this->db()), stock);
}

} // namespace
