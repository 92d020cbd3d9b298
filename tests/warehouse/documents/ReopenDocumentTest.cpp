// Reopening a stored document from the document page: the window and state each type and status opens in.
#include "warehouse/documents/ReopenDocument.h"
#include "warehouse/CopiedDocumentType.h"
#include "warehouse/windows/DocumentWindowFixture.h"
#include "warehouse/windows/OneStepWindow.h"
#include "warehouse/windows/OpenStoredDocument.h"

#include <gtest/gtest.h>

namespace {

using namespace warehousetest;

// These tests store documents in the warehouse tables, list them with queryDocuments and hand the
// list and a row to OpenDocumentFromQuery, then check what opens. The checks run inside a
// callback, `steps` for a document window or dialogs.modal for the goods-in window, so it must be
// set before the call. A callback that never ran would check nothing, which is why the tests also
// record that it was entered, or what it read.
class ReopenDocumentTest : public DocumentWindowFixture {
protected:
    void SetUp() override
    {
        DocumentWindowFixture::SetUp();
        warehousetest::addSupplier(db(), QStringLiteral("S1"), QStringLiteral("甲公司"));
    }

    // Two lines of document `number` in `table`, the second by a handler of another department
    // and with a Null remark.
    void addDocument(const QString& table, const QString& number, const QString& status)
    {
        // Each table names its date, price and quantity columns differently. The last branch
        // serves both 领料单 and 出库单, so a 领料单 is written through 出库时间, 出库单价 and 申请数量.
        const QString date = table == "报损单" ? "报损时间"
            : table == "请购单"                ? "请购时间"
            : table == "入库单"                ? "入库时间"
                                               : "出库时间";
        const QString price = table == "报损单" ? "报损单价"
            : table == "请购单"                 ? "请购单价"
            : table == "入库单"                 ? "入库单价"
                                                : "出库单价";
        const QString quantity = table == "报损单" ? "报损数量" : table == "入库单" ? "入库数量" : "申请数量";
        // Table and column names cannot be bound as parameters, so they are put in as text. %5 and
        // %6 are filled together for 入库单 and empty otherwise, which keeps the column and value
        // counts equal.
        const QString sql
            = QStringLiteral("INSERT INTO %1 (单据编号, 货物编号, 经办人编号, 仓库编号, 定单状况, %2, %3, "
                             "%4, 备注%5) VALUES (?, ?, ?, 1, ?, '2011-09-03', ?, ?, ?%6)")
                  .arg(table, date, price, quantity, table == "入库单" ? ", 供应商编号" : "",
                      table == "入库单" ? ", 'S1'" : "");
        // The bound values follow the column order, price before quantity: this line has price 2.5
        // and quantity 4.
        db::exec(db(), sql, { number, "G1", "H1", status, unitsOf("2.5"), unitsOf("4"), "一期" });
        db::exec(db(), sql, { number, "G2", "H2", status, unitsOf("1"), unitsOf("3"), QVariant() });
    }

    warehouse::DocumentQueryResult listOf(const QString& type)
    {
        warehouse::DocumentQueryFilter filter;
        filter.type = type;
        return warehouse::queryDocuments(db(), filter);
    }
};

TEST_F(ReopenDocumentTest, EachTypeAndStatusOpensItsWindowInItsState)
{
    struct Case {
        const char* type;
        const char* status;
        const char* heading;
        // `pending`: the window's PendingDocReopened while open, as the requisition window's opener sets it.
        bool publish, post, pending;
        // Expected text of Label22, with an empty string standing for a hidden label.
        const char* note;
        // Expected return value of OpenDocumentFromQuery. It is separate from whether a window
        // opens: the 出库单 case opens one and still expects false.
        bool requery;
    };
    // Publishing is open just for 待批准 and posting just for 已批准/未审核; the finished states allow
    // neither. The pending flag does not follow from the status alone: a cancelled 领料单 expects
    // true, a cancelled 报损单 false.
    const Case cases[] = {
        { "领料单", "待批准", "领  料  单", true, false, true, "", true },
        { "领料单", "已批准/未审核", "领  料  单", false, true, false, "", true },
        { "领料单", "已审核", "领  料  单", false, false, true, "注明: 已审核", true },
        { "领料单", "已取消", "领  料  单", false, false, true, "注明: 已取消", true },
        { "出库单", "已审核", "出  库  单", false, false, true, "注明: 已审核", false },
        { "报损单", "待批准", "报  损  单", true, false, true, "", true },
        { "报损单", "已取消", "报  损  单", false, false, false, "注明: 已取消", true },
        { "请购单", "待批准", "请  购  单", true, false, true, "", true },
        { "请购单", "已批准/未审核", "请  购  单", false, true, false, "", true },
        { "入库单", "已审核", "入  库  单", false, false, false, "", true },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type, c.status).toStdString());
        // Documents of earlier cases stay in the tables, so each case takes a new number, D1 to
        // D10, to find its own line again.
        const QString number = QStringLiteral("D%1").arg(++n);
        addDocument(c.type, number, c.status);
        warehouse::DocumentQueryResult list = listOf(c.type);
        // The cells lie in one flat sequence, row after row, so dividing by the column count gives
        // the row: with 12 columns, cell 25 is in row 2.
        const int row = int(list.list.cells.indexOf(number) / list.list.headers.size());
        bool opened = false;
        steps = [&](warehouse::DocumentWindow& w) {
            opened = true;
            EXPECT_EQ(w.Label2->text(), QString::fromUtf8(c.heading));
            EXPECT_EQ(w.编号->text(), number);
            // A publish button that is hidden counts as not offered even if it is enabled, while
            // the post button is judged by its enabled state alone.
            EXPECT_EQ(w.publishButton->isVisible() && w.publishButton->isEnabled(), c.publish);
            EXPECT_EQ(w.postButton->isEnabled(), c.post);
            EXPECT_EQ(w.PendingDocReopened, c.pending);
            EXPECT_EQ(w.Label22->isVisible() ? w.Label22->text() : QString(), QString::fromUtf8(c.note));
            EXPECT_EQ(w.货物编号[0]->text(), "G1");
            EXPECT_EQ(w.单价[0]->text(), "2.5");
            EXPECT_EQ(w.备注[0]->text(), "一期");
            EXPECT_EQ(w.货物编号[1]->text(), "G2");
            EXPECT_EQ(w.备注[1]->text(), "");
            // The department of the last line.
            EXPECT_EQ(w.Text1->text(), "仓储");
            EXPECT_EQ(w.经办人->text(), "张三");
            EXPECT_EQ(w.存放仓库->text(), "W1");
            // A 报损单 does not show its stored date 2011-09-03; its three boxes joined without
            // separators read 202635. The other types show the stored date without leading zeros.
            if (QString::fromUtf8(c.type) == "报损单")
                EXPECT_EQ(w.年->text() + w.月->text() + w.日->text(), "202635");
            else
                EXPECT_EQ(w.年->text() + "-" + w.月->text() + "-" + w.日->text(), "2011-9-3");
        };
        EXPECT_EQ(warehouse::OpenDocumentFromQuery(warehouse::contextOf(testsupport::session()), list, row), c.requery);
        // The callback refers to locals of this loop pass, so it is dropped before they go out of
        // scope.
        steps = nullptr;
        EXPECT_TRUE(opened);
    }
}

// A type copied from 报损单 (报废单), added at run time as the README's recipe adds one: its approved
// line, listed on the document page, opens in its own window, and posting it writes off the stock
// and marks its own rows, leaving 报损单 alone.
TEST_F(ReopenDocumentTest, ATypeCopiedFromWriteOffOpensAndPostsInItsOwnWindow)
{
    const CopiedTypeInDatabase copy(
        db(), copiedType(warehouse::approvalType(warehouse::DocKind::WriteOff), "报废单", "BF"));
    resetDocumentFields();
    setStock(db(), QStringLiteral("G1"), QStringLiteral("10"));
    storeWriteOffLine(db(), QStringLiteral("G1"), QStringLiteral("4"), warehouse::StatusApproved,
        QStringLiteral("BF01"), 1, copy.type());
    const warehouse::DocumentQueryResult list = listOf(copy.type().table());
    ASSERT_EQ(list.list.rowCount(), 1);
    bool opened = false;
    steps = [&](warehouse::DocumentWindow& w) {
        opened = true;
        // Compared by address: the window must work with this very type object, not with an equal
        // one or with the 报损单 type it was copied from.
        EXPECT_EQ(&w.type(), &copy.type());
        EXPECT_EQ(w.windowTitle(), QStringLiteral("新增报废单"));
        EXPECT_EQ(w.Label2->text(), QStringLiteral("报  废  单"));
        EXPECT_EQ(w.编号->text(), QStringLiteral("BF01"));
        EXPECT_TRUE(w.postButton->isEnabled());
        // Posting is done from inside the callback while the window is open. Success closes the
        // window, so its visibility can be checked right after the click.
        w.postButton->click();
        EXPECT_FALSE(w.isVisible());
    };
    EXPECT_TRUE(warehouse::OpenDocumentFromQuery(warehouse::contextOf(testsupport::session()), list, 0));
    steps = nullptr;
    EXPECT_TRUE(opened);
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("报废单入账成功!"));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("新报废单窗口"));
    // The stock of 10 less the 4 written off.
    EXPECT_EQ(stockOf(db()), QStringLiteral("6"));
    EXPECT_EQ(storedLines(db(), copy.type().table()), QStringList { QStringLiteral("G1 4 已审核") });
    EXPECT_TRUE(storedLines(db(), QStringLiteral("报损单")).isEmpty());
}

// Three ways to get no window: a 请购单 in status 已审核, a line of type 借入单, and a row number in a list
// for which this test stored no line.
TEST_F(ReopenDocumentTest, LinesWithoutARuleOpenNothing)
{
    addDocument("请购单", "QG001", "已审核");
    db::exec(db(), "INSERT INTO 借入单 (单据编号, 货物编号, 经办人编号, 仓库编号) VALUES ('JR001', 'G1', 'H1', 1)");
    bool opened = false;
    steps = [&](warehouse::DocumentWindow&) { opened = true; };
    for (const char* type : { "请购单", "借入单" }) {
        const warehouse::DocumentQueryResult list = listOf(type);
        // Makes sure that the false result below comes from the line itself and not from an empty
        // list.
        ASSERT_GT(list.list.rowCount(), 0);
        EXPECT_FALSE(warehouse::OpenDocumentFromQuery(warehouse::contextOf(testsupport::session()), list, 0));
    }
    EXPECT_FALSE(warehouse::OpenDocumentFromQuery(warehouse::contextOf(testsupport::session()), listOf("领料单"), 0));
    steps = nullptr;
    EXPECT_FALSE(opened);
}

TEST_F(ReopenDocumentTest, ADocumentWithMoreLinesThanRowsOpensWithoutPublishOrPost)
{
    addDocument("领料单", "LL005", "待批准");
    addDocument("领料单", "LL005", "待批准");
    // The two calls above store four lines, and this one makes five, one more than the window has
    // rows.
    db::exec(db(),
        "INSERT INTO 领料单 (单据编号, 货物编号, 经办人编号, 仓库编号, 定单状况, 出库时间) VALUES ('LL005', 'G1', "
        "'H1', "
        "1, '待批准', '2011-09-03')");
    const warehouse::DocumentQueryResult list = listOf("领料单");
    bool opened = false;
    steps = [&](warehouse::DocumentWindow& w) {
        opened = true;
        // A 待批准 requisition could normally be published; here the lines that do not fit block it,
        // since the window would act on part of the document.
        EXPECT_FALSE(w.publishButton->isEnabled());
        EXPECT_FALSE(w.postButton->isEnabled());
        EXPECT_TRUE(w.货物编号[0]->isReadOnly());
        // Row 3 is the last one shown and holds the second line of the second addDocument call.
        EXPECT_EQ(w.货物编号[3]->text(), "G2");
    };
    EXPECT_TRUE(warehouse::OpenDocumentFromQuery(warehouse::contextOf(testsupport::session()), list, 0));
    steps = nullptr;
    EXPECT_TRUE(opened);
    EXPECT_EQ(dialogs.texts(), QStringList { "单据LL005共有5行货物，此窗口只能显示前4行，不能在此发布或审核。" });
}

TEST_F(ReopenDocumentTest, AHandledGoodsInOpensInTheGoodsInWindowLocked)
{
    addDocument("入库单", "RK001", "已处理");
    bool opened = false;
    // This window is a OneStepWindow, not a DocumentWindow, so it is caught as a modal dialog. The
    // cast to a reference throws if another kind of dialog appears, and the returned code ends the
    // dialog as rejected.
    dialogs.modal = [&](QDialog& dialog) {
        auto& w = dynamic_cast<warehouse::OneStepWindow&>(dialog);
        opened = true;
        EXPECT_EQ(w.编号->text(), "RK001");
        EXPECT_FALSE(w.保存->isEnabled());
        EXPECT_EQ(w.货物编号[1]->text(), "G2");
        EXPECT_EQ(w.行供应商[0]->text(), "甲公司");
        EXPECT_TRUE(w.货物编号[0]->isReadOnly());
        return int(QDialog::Rejected);
    };
    EXPECT_TRUE(warehouse::OpenDocumentFromQuery(warehouse::contextOf(testsupport::session()), listOf("入库单"), 0));
    EXPECT_TRUE(opened);
}

TEST_F(ReopenDocumentTest, TheTypeComesFromTheListNotFromALaterSelector)
{
    addDocument("请购单", "QG002", "待批准");
    const warehouse::DocumentQueryResult list = listOf("请购单");
    // Whatever the page's selector shows now, the list knows it holds purchase requests.
    QString heading;
    // The heading starts empty, so the comparison below also fails if no window opened.
    steps = [&](warehouse::DocumentWindow& w) { heading = w.Label2->text(); };
    EXPECT_TRUE(warehouse::OpenDocumentFromQuery(warehouse::contextOf(testsupport::session()), list, 0));
    steps = nullptr;
    EXPECT_EQ(heading, "请  购  单");
}

} // namespace
