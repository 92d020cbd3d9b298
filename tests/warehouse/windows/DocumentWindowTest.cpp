// The document windows: their states, numbering, the frame, tab order, placement and pickers.
#include "support/PickScript.h"
#include "warehouse/windows/DocumentWindowFixture.h"
#include "warehouse/windows/OneStepWindow.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace warehousetest;
using warehouse::DocKind;
using warehouse::DocState;
using warehouse::DocumentWindow;

// Adds nothing to the fixture. Each test's checks run in a callback while the window is shown
// modally, as user admin on the fixed day 2026-03-05, and the fixture clicks XPButton3 to close
// the window once the callback returns. Picker answers are scripted on `picks` just before the
// click that opens the picker, so the order of these pairs matters.
class DocumentWindowTest : public DocumentWindowFixture { };

// Built by hand rather than read from the database, so its list of stored rows stays empty. The
// date, 2026-2-27, differs on purpose-relevant parts from the fixture's day, 2026-3-5: a test that
// reads the month or day can tell the document's own date from today's.
warehouse::StoredDocument storedLL01()
{
    warehouse::StoredDocument document { QStringLiteral("LL01"), QStringLiteral("W1"), QStringLiteral("张三"),
        QStringLiteral("车间"), QStringLiteral("李四"), QStringLiteral("2026"), QStringLiteral("2"),
        QStringLiteral("27"), {}, {} };
    // The values go by position: goods, name, specification, unit, price 3.5, quantity 4, remark.
    document.lines.push_back({ QStringLiteral("G1"), QStringLiteral("螺丝"), QStringLiteral("M3"), QStringLiteral("个"),
        QStringLiteral("3.5"), QStringLiteral("4"), QStringLiteral("一号工程"), {} });
    return document;
}

// One table drives all the openings. A row gives the type and state to open and what the window
// must then show, so a new rule for a state is added as a column here and one expectation in the
// callback.
TEST_F(DocumentWindowTest, TheElevenStatesSetHeadingButtonsNoteAndLocks)
{
    struct Case {
        DocKind kind;
        DocState state;
        const char* heading;
        bool publishShown, publishEnabled, postEnabled, printShown;
        const char* note; // nullptr: hidden
        bool pending;
        bool goodsLocked; // 货物编号(0) read-only once shown
    };
    // The `pending` column does not simply follow DocState::Pending: for the requisition it is
    // also true when posted, posted as goods-out or cancelled, and false when new or approved. A
    // cancelled document keeps its publish button in view but disabled, while a posted one hides
    // it.
    const Case cases[] = {
        { DocKind::WriteOff, DocState::New, "报  损  单", true, true, false, false, nullptr, false, false },
        { DocKind::Requisition, DocState::New, "领  料  单", true, true, false, false, nullptr, false, false },
        { DocKind::PurchaseRequest, DocState::New, "请  购  单", true, true, false, false, nullptr, false, false },
        { DocKind::Requisition, DocState::Pending, "领  料  单", true, true, false, false, nullptr, true, true },
        { DocKind::PurchaseRequest, DocState::Approved, "请  购  单", true, false, true, false, nullptr, false, true },
        { DocKind::Requisition, DocState::Approved, "领  料  单", true, false, true, false, nullptr, false, true },
        { DocKind::WriteOff, DocState::Posted, "报  损  单", false, false, false, true, "注明: 已审核", false, true },
        { DocKind::Requisition, DocState::Posted, "领  料  单", false, false, false, true, "注明: 已审核", true, true },
        { DocKind::Requisition, DocState::PostedAs, "出  库  单", false, false, false, true, "注明: 已审核", true,
            true },
        { DocKind::WriteOff, DocState::Cancelled, "报  损  单", true, false, false, false, "注明: 已取消", false,
            true },
        { DocKind::Requisition, DocState::Cancelled, "领  料  单", true, false, false, false, "注明: 已取消", true,
            true },
        { DocKind::PurchaseRequest, DocState::PostedAs, "入  库  单", false, false, false, true, "", false, true },
    };
    // The same requisition-numbered document serves every type and state. The state is an argument
    // of the opening and is not read from the document, so no stored rows need to be prepared.
    const warehouse::StoredDocument stored = storedLL01();
    for (const Case& c : cases) {
        const bool isNew = c.state == DocState::New;
        bool seen = false;
        open(
            c.kind, c.state,
            [&](DocumentWindow& w) {
                seen = true;
                // Title and state number together identify the failing table row, since all rows
                // run inside one test.
                const std::string name = w.windowTitle().toStdString() + " " + std::to_string(int(c.state));
                EXPECT_EQ(w.Label2->text(), QString::fromUtf8(c.heading)) << name;
                // isVisible is true only when the window itself is on screen, which holds here
                // because the fixture shows the window before it runs the callback.
                EXPECT_EQ(w.publishButton->isVisible(), c.publishShown) << name;
                EXPECT_EQ(w.publishButton->isEnabled(), c.publishEnabled) << name;
                EXPECT_EQ(w.postButton->isEnabled(), c.postEnabled) << name;
                EXPECT_EQ(w.printButton->isVisible(), c.printShown) << name;
                EXPECT_EQ(w.Label22->isVisible(), c.note != nullptr) << name;
                // Null and empty are different cases: null means the label is hidden, while the
                // empty note of the purchase request posted as goods-in means a visible label
                // without text.
                if (c.note) {
                    EXPECT_EQ(w.Label22->text(), QString::fromUtf8(c.note)) << name;
                }
                EXPECT_EQ(w.PendingDocReopened, c.pending) << name;
                EXPECT_EQ(w.货物编号[0]->isReadOnly(), c.goodsLocked) << name;
                EXPECT_FALSE(w.Text1->isReadOnly()) << name;
                if (c.kind == DocKind::Requisition) {
                    // This second caption changes as soon as the requisition is no longer new,
                    // whereas the heading in Label2 changes only in PostedAs. A pending
                    // requisition therefore shows 领料单 in one and 出库单 in the other.
                    EXPECT_EQ(w.Label21->text(),
                        c.state == DocState::New ? QStringLiteral("领  料  单") : QStringLiteral("出  库  单"));
                    // Enabled and read-only are separate in Qt, and typing needs both to be right.
                    // The box is disabled only on a new requisition; the approved state is also
                    // checked for not being read-only, because that is where the quantity is typed
                    // before posting.
                    EXPECT_EQ(w.数量[0]->isEnabled(), c.state != DocState::New) << name;
                    if (c.state == DocState::Approved) {
                        EXPECT_FALSE(w.数量[0]->isReadOnly());
                    }
                }
                if (c.kind == DocKind::PurchaseRequest && c.state == DocState::Approved) {
                    // What arrived and from whom is all that can be typed.
                    EXPECT_FALSE(w.数量[0]->isReadOnly());
                    EXPECT_FALSE(w.供应商[0]->isReadOnly());
                    EXPECT_TRUE(w.申请数量[0]->isReadOnly());
                    EXPECT_TRUE(w.客户->isReadOnly());
                }
                // The purchase request's hint goes with the goods-in it wrote; the requisition's stays.
                EXPECT_EQ(
                    w.Label20->isVisible(), !(c.kind == DocKind::PurchaseRequest && c.state == DocState::PostedAs))
                    << name;
            },
            isNew ? nullptr : &stored);
        // Without this, an opening that never ran the callback would skip every expectation and
        // still pass.
        EXPECT_TRUE(seen);
    }
}

// The number is the type's prefix, the date with two-digit month and day, and the next serial.
// With 7 and 9 stored the next is 10, giving LL, 20260305 and 10. The date boxes are not padded,
// so year, month and day join to 202635.
TEST_F(DocumentWindowTest, ANewDocumentIsDatedAndNumberedFromTheLargestSerial)
{
    db::exec(db(), QStringLiteral("INSERT INTO 领料单 (编号) VALUES (7), (9)"));
    open(DocKind::Requisition, DocState::New, [](DocumentWindow& w) {
        EXPECT_EQ(w.编号->text(), QStringLiteral("LL2026030510"));
        EXPECT_EQ(w.年->text() + w.月->text() + w.日->text(), QStringLiteral("202635"));
    });
    // Read after the window has closed: the serial is kept in the program's fields for this type,
    // not in the window.
    EXPECT_EQ(testsupport::program().documentFields.of(warehouse::approvalType(DocKind::Requisition)).DocSerial, 10);

    // Without a rule the number stays empty and the date is filled.
    db::exec(db(), QStringLiteral("DELETE FROM Basic_Bhset WHERE 单据类型 = '报损单'"));
    open(DocKind::WriteOff, DocState::New, [](DocumentWindow& w) {
        EXPECT_EQ(w.编号->text(), QString());
        EXPECT_EQ(w.日->text(), QStringLiteral("5"));
    });
    // A stored write-off shows today's date; a stored requisition keeps its own.
    const warehouse::StoredDocument stored = storedLL01();
    // The stored month is 2, so a 3 here can only come from the fixture's day.
    open(
        DocKind::WriteOff, DocState::Cancelled, [](DocumentWindow& w) { EXPECT_EQ(w.月->text(), QStringLiteral("3")); },
        &stored);
    open(
        DocKind::Requisition, DocState::Approved,
        [](DocumentWindow& w) {
            EXPECT_EQ(w.编号->text(), QStringLiteral("LL01"));
            // Month 2 and day 27 joined, the document's own date.
            EXPECT_EQ(w.月->text() + w.日->text(), QStringLiteral("227"));
            EXPECT_EQ(w.申请数量[0]->text(), QStringLiteral("4"));
            // Opening does not work out an amount from the requested quantity: 3.5 times 4 would
            // be 14, yet the box starts at 0.0.
            EXPECT_EQ(w.金额[0]->text(), QStringLiteral("0.0"));
        },
        &stored);
    // A requisition shown again without a number is numbered as goods-out.
    warehouse::StoredDocument unnumbered = stored;
    // The expected number ends in 01, so a serial below ten is padded to two digits, and the 10
    // kept from the first requisition opened above is not carried on into the goods-out series.
    unnumbered.number.clear();
    open(
        DocKind::Requisition, DocState::Approved,
        [](DocumentWindow& w) { EXPECT_EQ(w.编号->text(), QStringLiteral("CK2026030501")); }, &unnumbered);
}

TEST_F(DocumentWindowTest, FrameHasTheFormsSizeCaptionsRowsAndColours)
{
    // Must come before the openings, which hand the colour down in their context. The red and blue
    // bytes are equal, so the expected QColor(192, 255, 192) holds whichever of the two comes
    // first.
    testsupport::program().documentColour.change(testsupport::session().database(), 0x00C0FFC0);
    struct Case {
        DocKind kind;
        QSize size;
        int rows;
        // Compared with the window title.
        const char* handlerLabelHolder;
    };
    const Case cases[] = { { DocKind::WriteOff, QSize(793, 402), 4, "新增报损单" },
        { DocKind::Requisition, QSize(848, 431), 4, "新增出库单" },
        { DocKind::PurchaseRequest, QSize(958, 551), 8, "新增请购单" } };
    for (const Case& c : cases) {
        open(c.kind, DocState::New, [&](DocumentWindow& w) {
            EXPECT_EQ(w.size(), c.size);
            EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.handlerLabelHolder));
            EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
            EXPECT_TRUE(w.isModal());
            EXPECT_EQ(w.rowCount(), c.rows);
            EXPECT_EQ(w.货物编号[0]->palette().color(QPalette::Base), QColor(192, 255, 192));
            // The specification box has a colour of its own that does not follow the document
            // colour changed above.
            EXPECT_EQ(w.规格[0]->palette().color(QPalette::Base), QColor(231, 235, 254));
            EXPECT_EQ(w.金额[c.rows - 1]->text(), QStringLiteral("0.0"));
            EXPECT_TRUE(w.编号->isReadOnly());
            // A write-off window has a null 客户, and only the purchase request has supplier boxes.
            // Code that handles all three types must check for both before it touches them.
            EXPECT_EQ(w.客户 == nullptr, c.kind == DocKind::WriteOff);
            EXPECT_EQ(w.供应商.empty(), c.kind != DocKind::PurchaseRequest);
        });
    }
}

// Compares the order Tab follows with the order read from the boxes' positions, so moving a box in
// a form without adjusting the focus chain fails here.
TEST_F(DocumentWindowTest, TabWalksEachLineAcrossBeforeTheNextLine)
{
    for (const warehouse::DocumentTypeDefinition* type : approvalTypes()) {
        open(*type, DocState::New, [&](DocumentWindow& w) {
            const auto [byTab, byPlace] = lineBoxesByTabAndByPlace(w);
            // Guards against two empty lists comparing equal. The floor is six boxes a line, for
            // example 24 for a form of four lines and 48 for one of eight.
            EXPECT_GE(byTab.size(), 6 * w.rowCount()) << w.windowTitle().toStdString();
            EXPECT_EQ(byTab.join(QLatin1Char(' ')).toStdString(), byPlace.join(QLatin1Char(' ')).toStdString());
        });
    }
}

TEST_F(DocumentWindowTest, DocumentWindowsStandCentredOverTheirOwnerBeforeTheyShow)
{
    QWidget owner;
    owner.setGeometry(100, 60, 1100, 700);
    owner.show();
    std::vector<QPoint> centres;
    // Replaces the fixture's hook, which would show the window. This one only notes where the
    // window stands and returns, so the position must already be set when the modal call is
    // reached.
    dialogs.modal = [&](QDialog& dialog) {
        EXPECT_FALSE(dialog.isVisible());
        centres.push_back(dialog.geometry().center());
        return int(QDialog::Rejected);
    };
    warehouse::openDocumentWindow(warehouse::contextOf(testsupport::session()),
        warehouse::approvalType(DocKind::Requisition), DocState::New, nullptr, &owner);
    const warehouse::StoredDocument stored = storedLL01();
    warehouse::openDocumentWindow(warehouse::contextOf(testsupport::session()),
        warehouse::approvalType(DocKind::Requisition), DocState::Approved, &stored, &owner);
    warehouse::openOneStepWindow(warehouse::contextOf(testsupport::session()),
        warehouse::oneStepType(warehouse::OneStepKind::GoodsIn), nullptr, &owner);
    // Each of the three openings must have reached the hook; with fewer, the loop below would
    // check too little and still pass.
    ASSERT_EQ(centres.size(), 3u);
    for (const QPoint& centre : centres)
        EXPECT_LE((centre - owner.geometry().center()).manhattanLength(), 2);
}

// The fields a window keeps are its owner's, handed down in the context: the next window its owner
// opens finds them, a window another owner (another running program) opens does not, and a
// context that keeps none gives each window fields of its own.
TEST_F(DocumentWindowTest, KeptFieldsAreTheOwnersThatHandsThemDown)
{
    const warehouse::DocumentTypeDefinition& type = warehouse::approvalType(DocKind::Requisition);
    testsupport::program().documentFields.of(type).PostedDocNumber = QStringLiteral("CK01");
    warehouse::KeptDocumentFields otherOwner;
    QStringList seen;
    // Set directly instead of through `open`, which always passes the program's own fields, while
    // this test varies the context. The step refers to the local `seen`, so it is cleared again
    // before the test ends.
    steps = [&](DocumentWindow& w) { seen << w.fields().PostedDocNumber; };
    const auto openOn = [&](const warehouse::WarehouseContext& context) {
        warehouse::openDocumentWindow(context, type, DocState::New);
    };
    openOn(warehouse::contextOf(
        testsupport::session(), testsupport::program().documentColour, testsupport::program().documentFields));
    openOn(warehouse::contextOf(testsupport::session(), testsupport::program().documentColour, otherOwner));
    openOn(warehouse::contextOf(testsupport::session()));
    steps = nullptr;
    EXPECT_EQ(seen, QStringList({ QStringLiteral("CK01"), QString(), QString() }));
    EXPECT_EQ(otherOwner.of(type).PostedDocNumber, QString());
}

// Follows one window through its pickers in sequence; later steps rely on what earlier ones left
// in the boxes, such as the goods in row 0 that decide what the warehouse picker lists.
TEST_F(DocumentWindowTest, PickersFillTheirTargetsOnlyFromAChosenRowAndNotWhenLocked)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("2.5"));
    db::exec(db(), QStringLiteral("INSERT INTO 新工程 (编号, 新工程名称) VALUES ('P1', '一号工程')"));
    open(DocKind::Requisition, DocState::New, [&](DocumentWindow& w) {
        // Row 0 empty: every warehouse.
        picks.chooseListRow(0);
        click(w.存放仓库);
        EXPECT_EQ(picks.picks.back().request.sql, QStringLiteral("SELECT 编号, 仓库名称 FROM 仓库"));
        EXPECT_EQ(w.存放仓库->text(), QStringLiteral("W1"));
        picks.chooseListRow(1);
        click(w.货物编号[0]);
        EXPECT_EQ(picks.picks.back().request.title, QStringLiteral("请选择出库货物"));
        EXPECT_EQ(w.货物编号[0]->text() + w.货名规格[0]->text() + w.单位[0]->text(), QStringLiteral("G2螺母个"));
        picks.chooseListRow(0);
        click(w.货物编号[0]);
        EXPECT_EQ(w.货物编号[0]->text() + w.规格[0]->text(), QStringLiteral("G1M3"));
        // The chosen goods without a specification leave the row's earlier one.
        picks.chooseListRow(1);
        click(w.货物编号[0]);
        EXPECT_EQ(w.规格[0]->text(), QStringLiteral("M3"));
        picks.chooseTexts({ QStringLiteral("G1") });
        // Puts G1 back into row 0, so that the next warehouse pick is limited to that goods.
        click(w.货物编号[0]);
        picks.chooseListRow(0);
        click(w.存放仓库);
        const testsupport::RecordedPick& warehousePick = picks.picks.back();
        EXPECT_EQ(warehousePick.request.title, QStringLiteral("请选择货物编号：G1 存放仓库"));
        EXPECT_EQ(warehousePick.request.form, selection::PickForm::Short);
        EXPECT_EQ(warehousePick.request.params, (QVariantList { QStringLiteral("G1"), QStringLiteral("G1") }));
        // The script only records the request and answers it, so the recorded query is run here to
        // check the rows it yields, including the stock of 2.5 set at the start.
        const selection::PickList list = selection::loadPickList(
            testsupport::session().connectionString(), warehousePick.request.sql, warehousePick.request.params);
        EXPECT_EQ(list.rowTexts(0), (QStringList { "1", "W1", "2.5" }));
        // The box shows the name W1, while the id from the row's first column goes to the kept
        // fields.
        EXPECT_EQ(
            testsupport::program().documentFields.of(warehouse::approvalType(DocKind::Requisition)).DocWarehouseId,
            QStringLiteral("1"));
        picks.chooseListRow(1);
        click(w.经办人);
        // Choosing a handler fills two boxes: 王五 in 经办人 and 仓储 in Text1.
        EXPECT_EQ(w.经办人->text() + w.Text1->text(), QStringLiteral("王五仓储"));
        EXPECT_EQ(testsupport::program().documentFields.of(warehouse::approvalType(DocKind::Requisition)).DocHandlerId,
            QStringLiteral("H2"));
        picks.chooseListRow(0);
        click(w.客户);
        EXPECT_EQ(w.客户->text(), QStringLiteral("张三"));
        picks.chooseListRow(0);
        click(w.备注[2]);
        EXPECT_EQ(w.备注[2]->text(), QStringLiteral("一号工程"));
        // Nothing chosen changes nothing.
        const int before = static_cast<int>(picks.picks.size());
        picks.cancel();
        click(w.经办人);
        EXPECT_EQ(w.经办人->text(), QStringLiteral("王五"));
        // Locked boxes open no picker, the project's included.
        w.LockDocFields();
        for (QLineEdit* box : { w.存放仓库, w.经办人, w.客户, w.货物编号[0], w.备注[0] })
            click(box);
        // The one extra pick is the cancelled one, which is recorded too; the five clicks on
        // locked boxes add none.
        EXPECT_EQ(static_cast<int>(picks.picks.size()), before + 1);
    });
    // The fields live on into the next opening.
    EXPECT_EQ(testsupport::program().documentFields.of(warehouse::approvalType(DocKind::Requisition)).DocHandlerId,
        QStringLiteral("H2"));
}

TEST_F(DocumentWindowTest, PurchaseAndWriteOffPickersListTheirOwnViews)
{
    setStock(db(), QStringLiteral("G1"), QStringLiteral("60"));
    // The limit column holds ten-thousandths: 1000000 is listed as 100 below. With 60 in stock,
    // the purchase list's last column gives the remaining 40.
    db::exec(db(), QStringLiteral("UPDATE 货物信息 SET 最高限量 = 1000000 WHERE 编号 = 'G1'"));
    db::exec(db(), QStringLiteral("INSERT INTO 供应商 (编号, 供应商名称) VALUES ('S1', '甲厂')"));
    open(DocKind::PurchaseRequest, DocState::New, [&](DocumentWindow& w) {
        w.货物编号[0]->setText(QStringLiteral("G1"));
        picks.chooseListRow(0);
        click(w.存放仓库);
        const auto& request = picks.picks.back().request;
        EXPECT_EQ(
            selection::loadPickList(testsupport::session().connectionString(), request.sql, request.params).rowTexts(0),
            (QStringList { "1", "", "W1", "100", "60", "40" }));
        EXPECT_EQ(w.存放仓库->text(), QStringLiteral("W1"));
        picks.chooseListRow(0);
        // Row 5 is used so that a supplier id stored under a fixed or wrong row would show: it
        // must land at index 5 of RowSupplierIds.
        click(w.供应商[5]);
        EXPECT_EQ(w.供应商[5]->text(), QStringLiteral("甲厂"));
        EXPECT_EQ(testsupport::program()
                      .documentFields.of(warehouse::approvalType(DocKind::PurchaseRequest))
                      .RowSupplierIds[5],
            QStringLiteral("S1"));
    });
    open(DocKind::WriteOff, DocState::New, [&](DocumentWindow& w) {
        picks.chooseListRow(0);
        click(w.货物编号[1]);
        const auto& request = picks.picks.back().request;
        EXPECT_EQ(request.title, QStringLiteral("请选择报损货物"));
        EXPECT_EQ(
            selection::loadPickList(testsupport::session().connectionString(), request.sql, request.params).rowTexts(0),
            (QStringList { "G1", "螺丝", "60", "", "100", "W1" }));
        EXPECT_EQ(w.货名规格[1]->text(), QStringLiteral("螺丝"));
        // A write-off's handler box takes no typing either.
        QTest::keyClicks(w.经办人, QStringLiteral("abc"));
        EXPECT_EQ(w.经办人->text(), QString());
    });
}

TEST_F(DocumentWindowTest, PickOnlyBoxesDropTypedKeysAndAmountsMultiplyExactly)
{
    open(DocKind::Requisition, DocState::New, [&](DocumentWindow& w) {
        for (QLineEdit* box : { w.存放仓库, w.客户 }) {
            box->setText(QStringLiteral("W1"));
            box->setFocus();
            QTest::keyClicks(box, QStringLiteral("x'"));
            // setText leaves the cursor at the end, so a Backspace that got through would turn W1
            // into W.
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box->text(), QStringLiteral("W1"));
            // Delete is the one key tried here that does edit the box. It needs the cursor at the
            // start, since at the end there is nothing to its right; W1 then becomes 1.
            box->setCursorPosition(0);
            QTest::keyClick(box, Qt::Key_Delete);
            EXPECT_EQ(box->text(), QStringLiteral("1"));
        }
        type(w.经办人, QStringLiteral("王五"));
        EXPECT_EQ(w.经办人->text(), QStringLiteral("王五"));
        // Typing a handler's name sets no id; in these tests the id is filled by a pick.
        EXPECT_EQ(testsupport::program().documentFields.of(warehouse::approvalType(DocKind::Requisition)).DocHandlerId,
            QString());
        // The order of these cases matters. 0.5 times 3 gives 1.5, and the empty and the
        // unreadable quantity after it must leave that 1.5 standing rather than clear it or show
        // 0.
        const std::tuple<const char*, const char*, const char*> amounts[]
            = { { "2", "3.5", "7" }, { "0.5", "3", "1.5" }, { "", "3", "1.5" }, { "x", "3", "1.5" } };
        w.数量[1]->setEnabled(true);
        for (const auto& [quantity, price, amount] : amounts) {
            w.数量[1]->setText(QString::fromUtf8(quantity));
            w.单价[1]->setText(QString::fromUtf8(price));
            click(w.金额[1]);
            EXPECT_EQ(w.金额[1]->text(), QString::fromUtf8(amount)) << quantity;
        }
        // Row 0 has no quantity or price, so the click leaves its starting text 0.0.
        click(w.金额[0]);
        EXPECT_EQ(w.金额[0]->text(), QStringLiteral("0.0"));
    });
}

// A box that drops typing also tells the input method that it takes no text, so no candidate
// window opens over it whose choice would vanish; so also after a state that makes it writable
// again (the approver's box of a pending requisition). The boxes that take typing keep it.
TEST_F(DocumentWindowTest, PickOnlyBoxesTurnTheInputMethodOff)
{
    const warehouse::StoredDocument stored = storedLL01();
    open(DocKind::Requisition, DocState::New, [&](DocumentWindow& w) {
        EXPECT_FALSE(takesInputMethod(w.存放仓库));
        EXPECT_FALSE(takesInputMethod(w.客户));
        EXPECT_TRUE(takesInputMethod(w.经办人));
        EXPECT_TRUE(takesInputMethod(w.备注[0]));
    });
    open(
        DocKind::Requisition, DocState::Pending,
        [&](DocumentWindow& w) {
            // Needed for the next check to mean anything: a read-only QLineEdit refuses the input
            // method by itself, and making it writable turns the input method on again unless the
            // box prevents it.
            ASSERT_FALSE(w.客户->isReadOnly());
            EXPECT_FALSE(takesInputMethod(w.客户));
        },
        &stored);
    open(DocKind::WriteOff, DocState::New, [&](DocumentWindow& w) {
        EXPECT_FALSE(takesInputMethod(w.存放仓库));
        // Unlike the requisition's, the write-off's handler box is filled by picking only.
        EXPECT_FALSE(takesInputMethod(w.经办人));
        EXPECT_TRUE(takesInputMethod(w.Text1));
    });
}

TEST_F(DocumentWindowTest, PrintingPutsTheWindowOnOnePageOrSaysThePrinterIsWrong)
{
    open(DocKind::Requisition, DocState::New, [&](DocumentWindow& w) {
        // No printer source has been set yet at this point, so the first attempt must fail with a
        // message; the second, after the PDF source is set, must succeed.
        EXPECT_FALSE(warehouse::PrintDocumentWindow(&w));
        ASSERT_FALSE(dialogs.messages.empty());
        EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("打印机设置错误！"));
        EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("打印机设置错误"));
        EXPECT_EQ(dialogs.messages.back().icon, ui::Icon::Exclamation);

        auto printers = std::make_shared<report::PdfPrinterSource>(
            home(), QStringList { QStringLiteral("PDF") }, QStringLiteral("PDF"));
        report::setPrinterSource(printers);
        EXPECT_TRUE(warehouse::PrintDocumentWindow(&w));
        ASSERT_EQ(printers->jobFiles().size(), 1u);
        const QString pdf = printers->jobFiles().front();
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), { pdf });
        info.waitForFinished();
        // The line break after the 1 keeps page counts such as 10 or 12 from matching.
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("Pages: +1\\n"))));
        QProcess render;
        // With -singlefile pdftoppm adds no page number to the name, so the picture is exactly the
        // page.png loaded below.
        render.start(QStringLiteral("pdftoppm"),
            { QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                home() + QStringLiteral("/page") });
        render.waitForFinished();
        const QImage page(home() + QStringLiteral("/page.png"));
        ASSERT_FALSE(page.isNull());
        // The picture is stored compressed: the colour comes back within a step or two.
        auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
        // Counts pixels of the specification boxes' colour, (231, 235, 254), not of the document
        // colour setting.
        int documentColour = 0;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                documentColour += near(c.red(), 231) && near(c.green(), 235) && near(c.blue(), 254);
            }
        }
        // A blank page would count 0. The bar is ten full pixel rows' worth: a picture 400 pixels
        // wide needs more than 4000 matching pixels.
        EXPECT_GT(documentColour, page.width() * 10);
    });
}

} // namespace
