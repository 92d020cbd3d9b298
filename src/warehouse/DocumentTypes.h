#pragma once

// What sets one kind of warehouse document apart from another, as data: its table and type name,
// the prefix of its default numbering, which way it moves the stock, its table's columns, the
// columns the document page lists, the balance sheet's lines it feeds, the states its stored lines
// re-open in, the master data whose deletion it guards, and the design of the window that makes
// it. The schema, the numbering, the document page, the balance sheet, the re-opening, the
// deletion checks and the document windows are written once over these definitions, and take a
// definition, never a kind: a document type is added by adding a definition (its table is made at
// every start; a schema upgrade adds its numbering rule to files made before it), not by editing
// each list.
//
// Table and column names here are put into statements as they are: they are the program's own,
// never typed text. A definition names its table once, in `name`: in its SQL fragments (the listed
// columns and joins, the quantity and warehouse columns, the columns its stored lines re-open from)
// OwnTable stands for it, and documentTypes() hands the definitions out with the name in its place.
// Widths are twips. No widgets here: a window design is plain data the window builds its controls
// from.

#include <QString>
#include <QStringList>

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace warehouse {

struct DocumentTypeDefinition;

// What stands for a type's own table in its definition's SQL fragments ("@.单据编号").
inline constexpr char OwnTable = '@';

// Names of the program's own approval types, for approvalType(): what a type does is in its
// definition, so a type added later needs no name here.
enum class DocKind { WriteOff, Requisition, PurchaseRequest };

// The states an approval window can show a document in. Which of them a window shows is its
// definitions' (a type's `reopen` list names the state each stored status opens in, and the window
// it opens in); how the window differs in them is its WindowDesign's.
enum class DocState {
    New, // a new document of the window's type
    Pending, // "待批准"
    Approved, // "已批准/未审核"
    Posted, // "已审核", posted in place or posted as another type
    Cancelled, // "已取消"
    PostedAs, // the document a posting wrote (the window type's postedAs), shown in the window
};

// Names of the program's own one-step types (saved once, moving the stock as they are saved), for
// oneStepType(); a type added later needs no name here.
enum class OneStepKind { Transfer, LendOut, BorrowIn, GoodsIn, Return };

// Which way a document's lines move the stock of their warehouse.
enum class StockDirection {
    None, // a request: its posting writes another document that moves the stock
    In,
    Out,
    Transfer, // out of one warehouse, into another
};

// How a listed column is read: a stored text, a stored number, or the product of two stored
// numbers (unit price times quantity), which takes two fields of the statement.
enum class QueryCell { Text, Number, Product };

struct QueryColumn {
    const char* select;
    QueryCell kind;
    const char* caption;
    int width;
};

// The document page's list of a type.
struct DocumentQueryColumns {
    std::vector<QueryColumn> columns;
    // The joins after the goods and handler joins; the document table is always named like the type.
    const char* from;
    const char* dateColumn;
    const char* quantityColumn;
    // Nothing for the types listed over every warehouse.
    const char* warehouseColumn = nullptr;
    // The approval types: their status filter, help lines and cancel button.
    bool approval = false;
    bool otherAmount = false;
    // The two help lines above an approval type's list.
    const char* helpTitle = nullptr;
    const char* helpLine = nullptr;
};

// The names a window design may give its line columns and boxes. The windows build boxes of these
// names and of no others: a design naming anything else throws std::logic_error when its window
// opens. Each window's own table of boxes is checked against its list when it is compiled.
//
// The line columns of an approval window (DocumentWindow): the goods' code (which picks the goods)
// and the name, specification and unit filled from it; the quantity asked for (申请数量) and the
// quantity handed out or received (数量); the unit price and the amount computed from them; the
// line's supplier, picked from the suppliers; the remark.
inline constexpr const char* ApprovalLineColumns[]
    = { "货物编号", "货名规格", "规格", "单位", "申请数量", "数量", "单价", "金额", "供应商", "备注" };
// The line columns of a one-step window (OneStepWindow): as above without 申请数量, and the line's
// warehouse (存放仓库), or the warehouse a transfer's goods leave (原存放仓库) and the one they enter
// (目标存放仓库), each picked from the warehouses.
inline constexpr const char* OneStepLineColumns[] = { "货物编号", "货名规格", "规格", "单位", "数量", "单价", "金额",
    "备注", "存放仓库", "供应商", "原存放仓库", "目标存放仓库" };
// The footer and hidden boxes of a one-step window: the handler (经办人, picked, filling the
// department box Text1), the document's warehouse (存放仓库), the receiving department (供应商, when
// the design names it its receiverBox) and the deliverer (送料人).
inline constexpr const char* OneStepBoxes[] = { "经办人", "Text1", "存放仓库", "供应商", "送料人" };

// Whether the names of `table` (each entry's first member) are `names`, in order: how a window's
// table of boxes is checked against its list above.
template <typename Entry, size_t N, size_t M>
constexpr bool namesAre(const Entry (&table)[N], const char* const (&names)[M])
{
    if (N != M)
        return false;
    for (size_t i = 0; i < N; ++i) {
        if (std::string_view(table[i].first) != names[i])
            return false;
    }
    return true;
}

// A column of a document window's line rows: its boxes are named name(0), name(1)…, under the
// caption (any text); the width is in twips. The name is one of ApprovalLineColumns or
// OneStepLineColumns.
struct LineColumn {
    const char* name;
    const char* caption;
    int widthTwips;
};

// A labelled box of a document window's footer, left to right: the label and the box's name, one of
// OneStepBoxes.
struct FooterBox {
    const char* caption;
    const char* name;
};

// How the window that makes a type's documents looks: its caption (also its object name), the
// heading, its size in twips, its line rows and the controls of its own. The window builds its
// controls from this; the pickers and the boxes' keys stay the window's.
struct WindowDesign {
    const char* caption;
    const char* heading;
    int widthTwips;
    int heightTwips;
    int rows;
    std::vector<LineColumn> columns;
    // The approval windows: the labels of the handler and department boxes, the hint under the
    // lines, and the names and captions of their buttons.
    const char* handlerLabel = nullptr;
    const char* departmentLabel = nullptr;
    const char* hint = nullptr;
    const char* publishName = nullptr;
    const char* publishCaption = nullptr;
    const char* postName = nullptr;
    const char* printName = nullptr;
    // The one-step windows: the name of the return button; the document's warehouse box in the
    // header; the footer's boxes; the boxes kept hidden (a key the save reads but nobody types);
    // whether a hidden 其它金额 box holds "0.0".
    const char* returnName = nullptr;
    bool headerWarehouse = false;
    std::vector<FooterBox> footer {};
    std::vector<const char*> hidden {};
    bool otherAmount = false;
    // The one-step windows: the footer or hidden boxes that take a pick only, besides 经办人 and the
    // header's 存放仓库 (which always do); the line columns a saved document leaves open and
    // uncoloured (the goods-in's remarks).
    std::vector<const char*> pickOnly {};
    std::vector<const char*> openWhenLocked {};
    // The one-step windows: the footer box that names the department receiving the goods (picked
    // from the handlers' departments, stored as OneStepValue::Receiver); nothing for none. A box of
    // that name kept hidden instead is never picked and stores nothing.
    const char* receiverBox = nullptr;
    // The title of the goods picker, and whether it lists the goods in stock rather than every
    // goods.
    const char* goodsPickTitle = nullptr;
    bool goodsFromStock = false;
    // The approval windows: the text of the approval prompt; the names its unexpected failures are reported under
    // ("PublishWriteOff："); whether the handler box takes picks only, whether the remark boxes pick a project, whether
    // a new document's 数量 boxes are off (filled only at posting), whether 审核保存 is off until a state turns it on.
    const char* promptText = nullptr;
    const char* publishHandler = nullptr;
    const char* postHandler = nullptr;
    bool handlerPickOnly = false;
    bool remarkPicksProject = false;
    bool newQuantityOff = false;
    bool postOffAtFirst = false;
    // After publishing: whether the print is offered without the no-printer message, and whether a
    // new document is locked before the print rather than after (a re-opened one then stays as its
    // state locked it).
    bool quietPrint = false;
    bool lockBeforePrint = false;
    // Whether the window keeps a hidden mode label (Label21) with this text while it shows a new
    // document, and numbers a document shown in another state from the type it is posted as.
    const char* modeLabel = nullptr;
    // Whether the hint under the lines goes once the window shows the document posting wrote (the
    // note under it then stays empty; else it reads "注明: 已审核").
    bool postedHidesHint = false;
    // Whether a posted or cancelled document shown again, or the document its posting wrote, counts
    // for publishing and posting as a pending one re-opened.
    bool shownCountsAsPending = false;
};

// The balance sheet's lines a document feeds, in the sheet's order.
enum class BalanceLine { Receipts, BorrowedIn, TransferredIn, Issued, LentOut, TransferredOut, WrittenOff, Returned };

// One sum of the balance sheet: the warehouse column it is taken for and the status a row needs to
// count (none: every row). The schema keeps an index holding every column the sum reads.
struct BalanceFlow {
    const char* warehouseColumn;
    const char* status;
    BalanceLine line;
    bool inflow;
};

// A status in which a stored line of the type opens from the document page.
struct ReopenState {
    const char* status;
    // The state of the approval window it opens in: the window of the type named `window` (the
    // request a posted 出库单 or 入库单 was written by), or the type's own when that is nullptr.
    DocState state;
    const char* window = nullptr;
    // Whether it opens in the type's own one-step window instead, read-only.
    bool oneStepWindow = false;
    // Whether the list is read again once the window has closed.
    bool requery = true;
};

// Where the listed row of a re-opening type keeps the header values: the listed columns, named by
// their select text in the type's query columns (nullptr where the list has none), and the stored
// price and quantity columns the lines are read from.
struct ReopenColumns {
    const char* date = nullptr;
    const char* approver = nullptr;
    const char* warehouse;
    const char* status;
    const char* price;
    const char* quantity;
    // Whether its lines name a supplier, shown beside each line.
    bool supplier = false;
};

// The position of the listed column whose select text is `select` in the list of `type`, or -1
// for nullptr; throws std::logic_error when the list has no such column.
int listedColumn(const DocumentTypeDefinition& type, const char* select);

// Where a one-step line's goods leave from or go to: nowhere, the header's warehouse box, the
// line's warehouse box or the line's target box.
enum class OneStepWarehouse { None, Header, Line, Target };

// What a column of a one-step document's row is written from.
enum class OneStepValue {
    Date,
    Quantity,
    Price,
    From, // the warehouse the goods leave
    To, // the warehouse they enter
    Receiver, // the header's receiving department
    Supplier, // the line's supplier
    Deliverer,
    Done, // the status of a moved line, "已处理"
    Remark,
};

struct OneStepColumn {
    const char* name;
    OneStepValue value;
};

// How a one-step document is saved: where its lines' goods leave from and go to (the save checks
// the stock that leaves and the room where it enters, then moves it), what a line box that names
// no warehouse is refused with, whether each line names its supplier, the words of a refused move,
// and the columns of the row stored per line after the common head.
struct OneStepSave {
    OneStepWarehouse from;
    OneStepWarehouse to;
    // What follows the goods code when the line's warehouse box, or its target box, names none.
    const char* lineWarehouseMissing = nullptr;
    const char* targetMissing = nullptr;
    bool supplierPerLine = false;
    // The words of a move the stock refuses (" 调拔失败,不能调拔", ",原仓库库存剩余量为",
    // ",目标仓库剩余限量为"); the remaining texts are empty when the kind moves no stock that way.
    const char* moveRefused;
    const char* stockLeft;
    const char* roomLeft;
    bool informationIcon = false;
    // Goods with the safety flag and no maximum: the room counts as 0 instead of unknown.
    bool emptyMaximumIsZero = false;
    std::vector<OneStepColumn> columns;
};

// What a posted approval line writes into a column of the document it is posted as.
enum class PostedValue {
    Date, // the posting's day
    Quantity, // the quantity the window shows
    Stored, // the stored line's column `stored`
    Supplier, // the line's supplier
    Warehouse, // the stored line's warehouse
    Posted, // "已审核"
};

struct PostedColumn {
    const char* name;
    PostedValue value;
    const char* stored = nullptr;
};

// How an approval document is published and posted. Publishing checks the header, the lines'
// requested quantities and prices, the number and the stock, and stores one row per filled line
// ("已批准/未审核" or "待批准"), or restates a re-opened pending document's rows. Posting checks the
// quantities shown against the stock and either posts the document's own rows in place (with the
// quantity shown) or writes the document it is posted as, moving the stock. The stored columns of
// a new document are the type's date column and its re-open price and quantity columns.
struct ApprovalSave {
    // Publishing: the refusal of an empty or unknown handler; whether the handler and the warehouse
    // are checked before the first line's goods rather than after; whether the type stores an
    // approver (批准人, the 客户 box) and whether re-publishing a pending document, or approving a
    // new one, needs it.
    const char* handlerMissing;
    bool handlerFirst = false;
    bool approver = false;
    bool approverRequired = false;
    // The quantity a new document asks for: 申请数量, or 数量 whose being a number is the stock
    // check's to refuse; what follows the goods code when it is empty.
    bool requested = true;
    const char* quantityMissing;
    // The stock check: against the goods' maximum (incoming) or the stock on hand; with the safety
    // limit; a pair without stock holding 0; a re-opened pending document checked too, each line
    // against its stored warehouse.
    bool incoming = false;
    bool safetyChecked = true;
    bool unregisteredIsZero = false;
    bool reopenedChecked = false;
    // The words of a publishing's stock refusal: after the code, and the safety (or maximum) texts.
    const char* publishRefused;
    const char* publishFirst = "";
    const char* publishSecond = "";
    // Posting: whether the header is checked ("请填写经办人!"), what follows the goods code when the
    // quantity shown is empty, whether each line names its supplier, and the words of the stock
    // refusal.
    bool postHeaderChecked = false;
    const char* postQuantityMissing;
    bool supplierPerLine = false;
    const char* postRefused;
    const char* postFirst = "";
    const char* postSecond = "";
    // The type a posting writes ("出库单"), numbered by its rule, and its columns after the common
    // head; nothing: the rows are posted in place, with the quantity shown. Whether a line handing
    // out the text "0" writes no row.
    const char* postedAs = nullptr;
    std::vector<PostedColumn> postedColumns {};
    bool zeroWritesNoRow = false;
};

// The main window's toolbar button that opens a new document of a type: its object name and caption.
struct ToolbarEntry {
    const char* name;
    const char* caption;
};

struct DocumentTypeDefinition {
    const char* name; // the type's name, its table's and its numbering rule's
    const char* prefix; // the default numbering rule's
    StockDirection stock;
    // The table's columns after the common head (编号, 单据编号, 货物编号, 经办人编号), as SQL.
    const char* tableColumns;
    // The columns indexed besides 货物编号, 经办人编号, 单据编号 and 编号.
    QStringList indexed {};
    // The columns naming a warehouse (checked before one is deleted).
    QStringList warehouseColumns;
    // The date and quantity columns (the balance sheet's sums).
    const char* dateColumn;
    const char* quantityColumn;
    DocumentQueryColumns query;
    std::vector<BalanceFlow> balance {};
    std::vector<ReopenState> reopen {};
    std::optional<ReopenColumns> reopenColumns {};
    // The word of a cancelled line's message ("领料"); empty: its lines cannot be cancelled.
    const char* cancelWord = "";
    // Master data guarded: a supplier is kept while the table's 供应商编号 names it, a project while
    // its 备注 does.
    bool guardsSuppliers = false;
    bool guardsProjects = false;
    // The one-step save (and window) that make documents of this type, if any, and the kind that
    // names one of the program's own; whether a save writes "新增" and the type's name to the
    // operation log.
    std::optional<OneStepKind> oneStep {};
    bool oneStepLogged = false;
    std::optional<OneStepSave> oneStepSave {};
    // The kind that names one of the program's own approval types, and how documents of an
    // approval type (any with an ApprovalSave) are published and posted.
    std::optional<DocKind> approval {};
    std::optional<ApprovalSave> approvalSave {};
    // The window that makes them (one-step or approval).
    std::optional<WindowDesign> window {};
    // Its button on the main window's toolbar; the buttons stand in the definitions' order.
    std::optional<ToolbarEntry> toolbar {};

    QString table() const { return QString::fromUtf8(name); }
};

// Every document type, in the order the page's selector and the rule editor offer them. A deque:
// a type added by AddedDocumentType leaves the references to the others in place.
const std::deque<DocumentTypeDefinition>& documentTypes();

// Adds a type after the program's own while the object lives, as a definition written into
// documentTypes() would stand there, and takes it away again. For the tests that put a copy of a
// definition under another name through the same schema, windows, services and lists as the
// program's own types, proving that a type is its definition. Throws std::logic_error when a type
// of that name is there already, or when another added type is still there.
class AddedDocumentType {
public:
    explicit AddedDocumentType(DocumentTypeDefinition type);
    ~AddedDocumentType();
    AddedDocumentType(const AddedDocumentType&) = delete;
    AddedDocumentType& operator=(const AddedDocumentType&) = delete;

    const DocumentTypeDefinition& type() const;
};

// The definition of the program's type that `kind` names (the first type of that kind). The
// windows, services and lists take a definition: the kinds only name the program's own types.
const DocumentTypeDefinition& oneStepType(OneStepKind kind);

// The definition of the program's type that the approval kind `kind` names.
const DocumentTypeDefinition& approvalType(DocKind kind);

// The type whose window a stored line of `type` opens in, in `reopen`'s state: the type `reopen`
// names, or `type` itself; never nullptr. Throws std::logic_error when no type has the name.
const DocumentTypeDefinition* reopenWindow(const DocumentTypeDefinition& type, const ReopenState& reopen);

// The definition of `name`, or nullptr.
const DocumentTypeDefinition* documentTypeNamed(const QString& name);

// The document tables' names, in definition order: the only table names the numbering and the key
// checks put into their statements.
const QStringList& documentTables();

// Throws std::invalid_argument unless `table` is a document table: the statements that take a
// table name put only those into their text.
void requireDocumentTable(const QString& table);

} // namespace warehouse
