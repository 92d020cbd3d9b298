#pragma once

// The window of the approval documents, built from the type's definition (its WindowDesign and
// ApprovalSave): the write-off 新增报损单, the requisition 新增出库单 (which also shows a posted
// goods-out document) and the purchase request 新增请购单 (which also shows a posted goods-in
// document). A paper-like form without a title bar: heading, header boxes, four or eight ruled line
// rows, the hint and the buttons. 发布 and 审核保存 hand the boxes to ApprovalDocuments and show
// what it refuses, with the focus on the line box to mend.
//
// Each opening makes a new window from its design state; the window fields (DocumentFields) are
// the ones its context keeps for the type (KeptDocumentFields, owned by the running program), so a
// later opening finds the keys and serial of the last one; a context that keeps none gives the
// window fields of its own. Openers put a window into one of the DocState states before they show it
// (openDocumentWindow); the first show numbers a new document (MakeDocNumber). The window is handed
// its opener's context (connection, user, rights) when it is made.
//
// Pickers are data (DocPicker): the box that guards them, the selection request, and where each
// result goes. They run through selection::pick, so tests answer them with a Picker of their own.

#include "platform/select/Pick.h"
#include "warehouse/WarehouseContext.h"
#include "warehouse/documents/DocumentLines.h"
#include "warehouse/documents/StoredDocument.h"
#include "warehouse/windows/DocumentFields.h"
#include "warehouse/windows/DocumentFrame.h"

#include <QDate>
#include <QDialog>
#include <array>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;

namespace warehouse {

// A picker: nothing happens while `guard` is read-only; otherwise each non-empty result of the
// chosen row goes to its target, in order.
struct DocPicker {
    QLineEdit* guard = nullptr;
    selection::PickRequest request;
    std::vector<std::pair<int, std::function<void(const QString&)>>> targets;
};

// A picker's targets: a result written into a box, or kept in a window field.
std::function<void(const QString&)> pickInto(QLineEdit* box);
std::function<void(const QString&)> pickInto(QString& field);
// The line a box of one line column stands on, or -1 when it is not one of them.
int lineRowOf(const std::vector<QLineEdit*>& column, QLineEdit* box);

// Runs `picker` over `parent`: nothing while its guard is read-only, else the selection dialog and
// the chosen row's non-empty results into their targets.
void runDocPicker(const DocPicker& picker, const QString& databasePath, QWidget* parent);

// Tab walks the line boxes as the paper form is filled: across a line, then on to the next line.
// `columns` are the line columns from left to right, each with one box per line.
void tabAlongLines(const std::vector<const std::vector<QLineEdit*>*>& columns);

// The goods picker's look-up in `database`: the goods' name, specification and unit into the three
// boxes, each only when the goods has it.
void fillGoodsDetails(
    db::Database& database, const QString& code, QLineEdit* name, QLineEdit* specification, QLineEdit* unit);

// The line amount quantity × price as shown ("7.5", "12"); nothing when either is no number.
std::optional<QString> lineAmountText(const QString& quantity, const QString& price);

// What a pick-only box does with `event`: true when the box drops it, which are the events that
// would put typed or pasted text into the box (keys with a character, Backspace, cut and paste, the
// input method's text and the context menu; Delete still acts). The input method is also told
// that the box takes no text, so it opens no candidate window over it whose choice would vanish.
bool dropsTypedText(QLineEdit* box, QEvent* event);

// No Q_OBJECT: moc cannot read the controls' Chinese names; connections use member pointers.
class DocumentWindow : public DocumentFrame {
public:
    // The window of `type`, one of documentTypes() with an ApprovalSave and a WindowDesign.
    DocumentWindow(const DocumentTypeDefinition& type, const WarehouseContext& context, QWidget* parent = nullptr);
    const DocumentTypeDefinition& type() const { return *m_type; }
    DocumentFields& fields() const { return *m_fields; }
    int rowCount() const { return static_cast<int>(货物编号.size()); }

    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;
    QLineEdit* 存放仓库 = nullptr;
    QLineEdit* 经办人 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* 客户 = nullptr; // not on the write-off
    QLineEdit* 其它金额 = nullptr; // hidden; not on the purchase request
    std::vector<QLineEdit*> 货物编号, 货名规格, 规格, 单位, 申请数量, 数量, 单价, 金额, 供应商, 备注;
    QPushButton* publishButton = nullptr; // 发布: 打印 or XPBu发布
    QPushButton* postButton = nullptr; // 审核保存: 确认报损 or 保存
    QPushButton* printButton = nullptr; // 打印: 打印打印, XPBut打印 or XPBu打印
    QPushButton* XPButton3 = nullptr;

    // Set while a stored document with status "待批准" (or a posted or cancelled requisition) is
    // shown again, by applyState; publishing and posting read it.
    bool PendingDocReopened = false;

    void ApplyDocBackColor(qint64 colour);
    void LockDocFields();
    // Dates and numbers a new document; locks the boxes when neither 发布 nor 审核保存 is enabled.
    void MakeDocNumber(const QDate& today) override;
    // The opener's part: heading, buttons, labels, locks and PendingDocReopened of `state`.
    void applyState(DocState state);
    void fillStored(const StoredDocument& document);
    // After a post that wrote a follow-on document (入库单, 出库单): the window shows that document,
    // its heading, today's date and its number, with the print button in place of 发布 and 审核保存.
    void showWrittenDocument(const QString& heading, const QString& number, const QDate& today);

    // The boxes and window fields as the logic takes them.
    DocumentInput readDocument() const;
    // Empty prices read "0" in the window too, as the checks left them.
    void showPrices(const DocumentInput& document);
    // After a publish: the number stored (another when the one shown was taken meanwhile) and the
    // note the success message starts with in that case.
    QString showClaimedNumber(const QString& proposed, const DocumentInput& document, const ClaimedNumber& claimed);
    // Runs one step of a handler: a refusal shows, with the focus on the line box to mend, and any
    // other failure is reported as the handler's (`handler`, e.g. "PublishWriteOff："). False when
    // the step went through.
    // A stored document another program changed meanwhile (db::RecordChanged) is then shown as it
    // is stored now (showStoredNow).
    bool refused(const char* handler, const std::function<void()>& step);
    // The stored document's lines as they are now, those another program deleted gone; 发布 and
    // 审核保存 off and the boxes locked: the shop opens the document again to go on.
    void showStoredNow();

    // 发布: checks, asks the approval prompt, stores, and offers the print.
    void Publish();
    // 审核保存: posts the approved document shown; then closes the window (a document posted in
    // place) or offers to show the document the posting wrote.
    void Post();

    void ComputeLineAmount(int row);
    // Every picker of the window: the one a click on `box` opens, or none.
    std::optional<DocPicker> pickerFor(QLineEdit* box);
    void runPicker(const DocPicker& picker);

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFrame();
    void onBoxClicked(QLineEdit* box);
    bool discardsTypedKeys(QLineEdit* box) const;
    std::vector<QLineEdit*> lockedBoxes() const;
    void showDate(const QDate& day);

    const DocumentTypeDefinition* m_type;
    // The context's kept fields of the type, or m_ownFields.
    DocumentFields m_ownFields;
    DocumentFields* m_fields;
    // The rows of the stored document the window shows, as it loaded them; what its re-publish and
    // post may change, and only while they are still so.
    std::vector<db::LoadedRow> m_storedRows;

protected:
    WarehouseContext m_context;
};

// Makes the window of `type` on `context`, puts it into `state`, fills it from `stored` when given,
// numbers it and shows it modally over `parent`; returns when it has closed.
void openDocumentWindow(const WarehouseContext& context, const DocumentTypeDefinition& type, DocState state,
    const StoredDocument* stored = nullptr, QWidget* parent = nullptr);

// Prints the image of `window` as shown on the default printer; a missing or failing printer shows
// "打印机设置错误！" unless `quiet`. Returns whether the page was printed.
bool PrintDocumentWindow(QWidget* window, bool quiet = false);

} // namespace warehouse
