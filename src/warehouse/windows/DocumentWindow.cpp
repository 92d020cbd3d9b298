/*
 * Builds the window of an approval document from its type's definition and takes the document
 * through publishing and posting. Opening runs in a fixed order: build the boxes, fill them from a
 * stored document, apply the state that sets locks and buttons, then number and show it. A click
 * on a box works out a line amount or runs a picker. Publish and Post read the boxes into a
 * DocumentInput, leave checking and writing to ApprovalDocuments, and show what came back. Ids and
 * serials without a box of their own live in the shared DocumentFields.
 */
#include "warehouse/windows/DocumentWindow.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/ui/Dialogs.h"
#include "warehouse/documents/ApprovalDocument.h"
#include "warehouse/documents/DocumentNumber.h"
#include "warehouse/windows/ApprovalPrompt.h"

#include <QEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace warehouse {

using platform::setGeometryTwips;

namespace {

    // Dark red, stored the Windows way.
    constexpr qint64 NoteColour = 0x0000C0;
    // Twips are 1440 to the inch, so at 96 dots per inch a row of 375 is 25 pixels high.
    constexpr int RowTwips = 375;
    // The second header line starts at 1350 and is 300 high, so it ends at 1650 and leaves 200
    // twips above the grid.
    constexpr int GridTopTwips = 1850;

    // A line column of the design and the window's boxes it names.
    struct Column : LineColumn {
        // A pointer to member names a vector without needing a window, so the design can be worked
        // out first and applied to the window being built.
        std::vector<QLineEdit*> DocumentWindow::*array;
    };

    struct Design : WindowDesign {
        std::vector<Column> boxes;
    };

    using W = DocumentWindow;
    // The window's line boxes of each name a design may give a column.
    constexpr std::pair<const char*, std::vector<QLineEdit*> W::*> LineBoxes[]
        = { { "货物编号", &W::货物编号 }, { "货名规格", &W::货名规格 }, { "规格", &W::规格 }, { "单位", &W::单位 },
              { "申请数量", &W::申请数量 }, { "数量", &W::数量 }, { "单价", &W::单价 }, { "金额", &W::金额 },
              { "供应商", &W::供应商 }, { "备注", &W::备注 } };
    static_assert(namesAre(LineBoxes, ApprovalLineColumns), "the approval window's line boxes are ApprovalLineColumns");

    // The window's line boxes of a design's column name.
    std::vector<QLineEdit*> DocumentWindow::*boxesNamed(const char* name)
    {
        // Compared as string_view because == on two char pointers would compare addresses, not the
        // text.
        for (const auto& [boxName, array] : LineBoxes) {
            if (std::string_view(boxName) == name)
                return array;
        }
        throw std::logic_error(std::string("no line boxes named ") + name + " (ApprovalLineColumns)");
    }

    // The design of the type the window makes, from its definition.
    Design designOf(const DocumentTypeDefinition& type)
    {
        // The rest of the window dereferences approvalSave and window without testing them, so a
        // type lacking either must be turned away here, while the window is being constructed.
        if (!type.approvalSave || !type.window)
            throw std::logic_error(std::string("no approval window for ") + type.name);
        Design design { *type.window, {} };
        for (const LineColumn& column : type.window->columns)
            design.boxes.push_back({ column, boxesNamed(column.name) });
        return design;
    }

    // A type's name as the paper form's heading spells it: "出  库  单".
    QString headingOf(const QString& name)
    {
        QStringList characters;
        for (const QChar c : name)
            characters << QString(c);
        return characters.join(QStringLiteral("  "));
    }

} // namespace

// The first call for a type makes its entry and later calls return the same one, so what one
// window of a type leaves there is found by the next.
DocumentFields& KeptDocumentFields::of(const DocumentTypeDefinition& type) { return m_fields[type.name]; }

// Keeps a pointer to the type, which must therefore outlive the window. The fields are the
// context's kept ones if it has them, otherwise the window's own and gone with it. The boxes must
// be built before they can be coloured. The state is not set here: openDocumentWindow applies it
// afterwards.
DocumentWindow::DocumentWindow(const DocumentTypeDefinition& type, const WarehouseContext& context, QWidget* parent)
    : DocumentFrame(parent)
    , m_type(&type)
    , m_fields(context.keptFields ? &context.keptFields->of(type) : &m_ownFields)
    , m_context(context)
{
    buildFrame();
    connect(publishButton, &QPushButton::clicked, this, &DocumentWindow::Publish);
    connect(postButton, &QPushButton::clicked, this, &DocumentWindow::Post);
    // Load
    ApplyDocBackColor(m_context.documentColour());
}

// Chains the boxes line by line: columns A and B with two lines give A0, B0, A1, B1. The boxes are
// created column by column, so without this Tab would run down each column first. The first column
// sets the number of lines, and at() throws if another column is shorter.
void tabAlongLines(const std::vector<const std::vector<QLineEdit*>*>& columns)
{
    QWidget* previous = nullptr;
    for (size_t line = 0; !columns.empty() && line < columns.front()->size(); ++line) {
        for (const std::vector<QLineEdit*>* column : columns) {
            QLineEdit* box = column->at(line);
            if (previous)
                QWidget::setTabOrder(previous, box);
            previous = box;
        }
    }
}

// Runs once, from the constructor. A line column the design leaves out keeps an empty vector, and
// 客户 and 其它金额 stay null unless they are made here, so other code must test for that before using
// them.
void DocumentWindow::buildFrame()
{
    const Design design = designOf(*m_type);
    // Has to come first: it makes the frame that the labels, boxes and rules are placed on, and
    // paperWidth depends on the width given here.
    buildPaper({ QString::fromUtf8(design.caption), QString::fromUtf8(design.heading), design.widthTwips,
        design.heightTwips, true });
    const QColor design16706535 = platform::fromWinColor(platform::DefaultInputColor);
    const int width = paperWidth();

    // Stays hidden and serves as state: MakeDocNumber compares its text with the design's mode
    // label to choose whose numbering a document takes.
    Label21 = label(QString::fromUtf8(design.modeLabel), 240, 200, 1500);
    Label21->setObjectName(QStringLiteral("Label21"));
    Label21->hide();
    Label22 = label(QStringLiteral("注明：已审核"), width - 2900, 300, 2600);
    Label22->setObjectName(QStringLiteral("Label22"));
    Label22->setFont(platform::mappedFont(QStringLiteral("宋体"), 10.5, true));
    platform::setForeColor(Label22, platform::fromWinColor(NoteColour));
    Label22->hide();

    // Header, second line: warehouse, people.
    const int quarter = (width - 600) / 4;
    // Places a caption and its box in one of four slots. On a paper 12000 wide a quarter is 2850:
    // slot 1 has its caption at 3150 and its box from 4150 to 5850, which leaves 150 before slot 2
    // at 6000.
    auto pair = [&](const char* caption, const char* name, int slot) {
        const int left = 300 + slot * quarter;
        label(QString::fromUtf8(caption), left, 1350, 1000);
        return box(name, left + 1000, 1350, quarter - 1150);
    };
    存放仓库 = pair("存放仓库", "存放仓库", 0);
    经办人 = pair(design.handlerLabel, "经办人", 1);
    Text1 = pair(design.departmentLabel, "Text1", 2);
    // Made only for types that name an approver; otherwise 客户 stays null, hence the null tests
    // wherever it is used.
    if (m_type->approvalSave->approver)
        客户 = pair("批准人:", "客户", 3);
    if (design.otherAmount) {
        QLabel* otherLabel = label(QStringLiteral("其它金额"), 300, 1350 + 360, 900);
        otherLabel->hide();
        其它金额 = new QLineEdit(QStringLiteral("0.0"), XPFrame1);
        其它金额->setObjectName(QStringLiteral("其它金额"));
        其它金额->hide();
        platform::setBoxBackColor(其它金额, design16706535);
    }

    // The line rows, ruled.
    int left = (width - [&] {
        // The grid is centred: columns adding up to 9000 on a paper 12000 wide start at (12000 -
        // 9000) / 2 = 1500.
        int sum = 0;
        for (const Column& column : design.boxes)
            sum += column.widthTwips;
        return sum;
    }()) / 2;
    // The loop below moves left on column by column until it is the grid's right edge, so the
    // starting edge is kept for the horizontal rules and the hint.
    const int gridLeft = left;
    // The extra row is the caption row: ten lines end at 1850 + 375 * 11 = 5975.
    const int gridBottom = GridTopTwips + RowTwips * (design.rows + 1);
    for (const Column& column : design.boxes) {
        QLabel* caption = label(QString::fromUtf8(column.caption), left, GridTopTwips, column.widthTwips, RowTwips);
        caption->setAlignment(Qt::AlignCenter);
        // Boxes are added from the top down, so the index in each vector is the line's row, and
        // every column of the design gets the same number of boxes.
        std::vector<QLineEdit*>& array = this->*column.array;
        for (int row = 0; row < design.rows; ++row) {
            auto* b = new QLineEdit(XPFrame1);
            b->setObjectName(QStringLiteral("%1(%2)").arg(QString::fromUtf8(column.name)).arg(row));
            b->setFrame(false);
            b->setAlignment(Qt::AlignCenter);
            setGeometryTwips(
                b, left + 15, GridTopTwips + RowTwips * (row + 1) + 15, column.widthTwips - 30, RowTwips - 30);
            platform::setBoxBackColor(b, design16706535);
            // These boxes are not made by box(), so the filter is installed by hand; without it a
            // click would never reach onBoxClicked.
            b->installEventFilter(this);
            array.push_back(b);
        }
        rule(left, GridTopTwips, left, gridBottom);
        left += column.widthTwips;
    }
    rule(left, GridTopTwips, left, gridBottom);
    // Ten lines need twelve rules: the top edge, one under the captions and one under each line.
    for (int row = 0; row <= design.rows + 1; ++row)
        rule(gridLeft, GridTopTwips + RowTwips * row, left, GridTopTwips + RowTwips * row);
    std::vector<const std::vector<QLineEdit*>*> lineColumns;
    for (const Column& column : design.boxes)
        lineColumns.push_back(&(this->*column.array));
    tabAlongLines(lineColumns);
    // These three are filled by code, from the chosen goods or a stored line, and are never typed
    // into.
    for (auto* array : { &货名规格, &规格, &单位 }) {
        for (QLineEdit* b : *array)
            b->setReadOnly(true);
    }
    for (QLineEdit* b : 金额)
        b->setText(QStringLiteral("0.0"));

    Label20 = label(QString::fromUtf8(design.hint), gridLeft, gridBottom + 150, left - gridLeft, 500);
    Label20->setObjectName(QStringLiteral("Label20"));
    Label20->setWordWrap(true);
    platform::setForeColor(Label20, platform::fromWinColor(NoteColour));

    const int centre = width / 2;
    publishButton = button(design.publishName, design.publishCaption, centre - 2700);
    printButton = button(design.printName, "打  印", centre - 2700);
    printButton->hide();
    postButton = button(design.postName, "审核保存", centre - 750);
    // Holds only until applyState, which sets both buttons again for the state shown.
    postButton->setEnabled(!design.postOffAtFirst);
    XPButton3 = button("XPButton3", "返  回", centre + 1200);
    connect(XPButton3, &QPushButton::clicked, this, &QDialog::reject);
    connect(printButton, &QPushButton::clicked, this, [this] { PrintDocumentWindow(this); });
}

// A colour of 0 stands for none set and gives the default input colour, so black cannot be chosen.
// 客户 may be null, hence the test in the first loop.
void DocumentWindow::ApplyDocBackColor(qint64 colour)
{
    const QColor back = platform::fromWinColor(colour == 0 ? platform::DefaultInputColor : colour);
    platform::setBackColor(this, back);
    platform::setBackColor(XPFrame1, back);
    for (QLineEdit* b : { 编号, 年, 月, 日, 存放仓库, 经办人, Text1, 客户 }) {
        if (b)
            platform::setBoxBackColor(b, back);
    }
    for (auto* array : { &货物编号, &货名规格, &单价, &单位, &数量, &金额, &备注 }) {
        for (QLineEdit* b : *array)
            platform::setBoxBackColor(b, back);
    }
}

// Columns missing from the design are empty and add nothing, so one list serves every design.
std::vector<QLineEdit*> DocumentWindow::lockedBoxes() const
{
    std::vector<QLineEdit*> boxes = { 编号, 年, 月, 日, 存放仓库, 经办人 };
    if (客户)
        boxes.push_back(客户);
    for (auto* array : { &货物编号, &货名规格, &单价, &单位, &数量, &金额, &备注, &申请数量, &供应商 })
        boxes.insert(boxes.end(), array->begin(), array->end());
    return boxes;
}

// Read-only does more than stop typing: runDocPicker refuses a read-only guard and
// ComputeLineAmount leaves a read-only amount alone. Code can still set the text. A caller that
// wants some boxes open must unlock them after this call.
void DocumentWindow::LockDocFields()
{
    for (QLineEdit* b : lockedBoxes())
        b->setReadOnly(true);
}

void DocumentWindow::showDate(const QDate& day)
{
    年->setText(QString::number(day.year()));
    月->setText(QString::number(day.month()));
    日->setText(QString::number(day.day()));
}

// Turns the window, in place, into the document that posting has just written, ready to be
// printed. Post calls it with the number and date of that posting.
void DocumentWindow::showWrittenDocument(const QString& heading, const QString& number, const QDate& today)
{
    Label2->setText(heading);
    showDate(today);
    编号->setText(number);
    printButton->show();
    postButton->hide();
    // The print button lies where 发布 is; only the print button can be clicked.
    publishButton->hide();
}

// Runs once the state has been applied, since it reads the buttons and the mode label. Only an
// empty number box is numbered, so a stored document keeps its own number.
void DocumentWindow::MakeDocNumber(const QDate& today)
{
    // A type whose stored lines keep no date is shown with today's.
    if (!m_type->reopenColumns->date)
        showDate(today);
    if (编号->text().isEmpty()) {
        showDate(today);
        QString table = m_type->table();
        const char* mode = m_type->window->modeLabel;
        // With a mode label the document is numbered in its own table only while Label21 still
        // shows that label; any other text means the numbering of the type it is posted as.
        if (mode && Label21->text() != QString::fromUtf8(mode))
            table = QString::fromUtf8(m_type->approvalSave->postedAs);
        // If no number comes back the box stays empty and the window is shown all the same.
        if (const std::optional<QString> number = numberNewDocument(m_context.db(), table, m_fields->DocSerial, today))
            编号->setText(*number);
    }
    // With both buttons off nothing can be saved from this window, so its boxes are locked as
    // well.
    if (!publishButton->isEnabled() && !postButton->isEnabled())
        LockDocFields();
}

// Sets buttons, locks, notes and heading for one state. Any stored values should be in the boxes
// already, and code that turns the buttons off for another reason must run afterwards, because the
// buttons are set anew here.
void DocumentWindow::applyState(DocState state)
{
    const WindowDesign& design = *m_type->window;
    // postedAs is null for a type posted in place; fromUtf8 then gives an empty string and the
    // heading comes out empty.
    const QString postedHeading = headingOf(QString::fromUtf8(m_type->approvalSave->postedAs));
    // The window shows its new documents and the states the definitions re-open its stored lines in.
    const bool fits = state == DocState::New || [&] {
        // Every type is searched, not just this one, because a document of one type may be
        // re-opened in another type's window.
        for (const DocumentTypeDefinition& type : documentTypes()) {
            for (const ReopenState& reopen : type.reopen) {
                if (reopenWindow(type, reopen) == m_type && reopen.state == state && !reopen.oneStepWindow)
                    return true;
            }
        }
        return false;
    }();
    if (!fits)
        throw std::logic_error("a document window cannot show this state");
    auto note = [&](const QString& text) {
        Label22->setText(text);
        Label22->show();
    };
    auto showPrint = [&] {
        // The print button lies where 发布 is; only the print button can be clicked.
        publishButton->hide();
        printButton->show();
    };
    // Every state starts from publishing on, posting off and not re-opened; the cases below change
    // only what differs.
    publishButton->setEnabled(true);
    postButton->setEnabled(false);
    PendingDocReopened = false;
    switch (state) {
    case DocState::New:
        if (design.modeLabel)
            Label21->setText(QString::fromUtf8(design.modeLabel));
        // Disabled, not read-only: a disabled box takes no clicks or focus, and LockDocFields
        // neither sets nor clears this.
        if (design.newQuantityOff) {
            for (QLineEdit* b : 数量)
                b->setEnabled(false);
        }
        break;
    case DocState::Pending:
        // Publish passes this flag to both the check and the write, which is how they tell a
        // re-opened document from a new one.
        PendingDocReopened = true;
        // Publishing again stores only the status: no box but the approver's can be changed.
        LockDocFields();
        if (客户)
            客户->setReadOnly(false);
        break;
    case DocState::Approved:
        publishButton->setEnabled(false);
        postButton->setEnabled(true);
        // Only what posting stores is typed now: what was handed out or received (and from whom);
        // a document posted in place stores only its status. Anything else would be posted
        // unapproved.
        LockDocFields();
        // Unlocking has to follow LockDocFields, which has just locked these columns too. The loop
        // over 供应商 does nothing in a design without that column.
        if (m_type->approvalSave->postedAs) {
            for (QLineEdit* b : 数量)
                b->setReadOnly(false);
            for (QLineEdit* b : 供应商)
                b->setReadOnly(false);
        }
        break;
    case DocState::Posted:
        publishButton->setEnabled(false);
        showPrint();
        note(QStringLiteral("注明: 已审核"));
        PendingDocReopened = design.shownCountsAsPending;
        break;
    case DocState::Cancelled:
        publishButton->setEnabled(false);
        note(QStringLiteral("注明: 已取消"));
        PendingDocReopened = design.shownCountsAsPending;
        break;
    case DocState::PostedAs:
        publishButton->setEnabled(false);
        showPrint();
        Label2->setText(postedHeading);
        if (design.postedHidesHint) {
            // Replaces the text the note was built with, so no approval remark is shown in this
            // state.
            note(QString());
            Label20->hide();
        } else {
            note(QStringLiteral("注明: 已审核"));
        }
        PendingDocReopened = design.shownCountsAsPending;
        break;
    }
    // A stored document shown again would be numbered as the type it is posted as.
    if (design.modeLabel && state != DocState::New)
        Label21->setText(postedHeading);
}

// Copies a stored document into the boxes, as many lines as there are both rows and stored lines:
// three lines in a window of eight rows leave the last five as built. Lines beyond the last row
// are left out, and openDocumentWindow then turns saving off.
void DocumentWindow::fillStored(const StoredDocument& document)
{
    m_storedRows = document.rows;
    编号->setText(document.number);
    存放仓库->setText(document.warehouseName);
    经办人->setText(document.handlerName);
    Text1->setText(document.department);
    if (客户)
        客户->setText(document.approver);
    // Without a stored date the three boxes stay empty here and MakeDocNumber puts in today's.
    if (m_type->reopenColumns->date) {
        年->setText(document.year);
        月->setText(document.month);
        日->setText(document.day);
    }
    for (int row = 0; row < rowCount() && row < static_cast<int>(document.lines.size()); ++row) {
        const StoredDocumentLine& line = document.lines[static_cast<size_t>(row)];
        const auto r = static_cast<size_t>(row);
        // These columns are indexed without a test, so a design that shows stored documents must
        // have them. The stored quantity goes to 申请数量 where that column exists, which leaves 数量
        // free for the quantity typed when posting.
        货物编号[r]->setText(line.goods);
        货名规格[r]->setText(line.name);
        规格[r]->setText(line.specification);
        单位[r]->setText(line.unit);
        单价[r]->setText(line.price);
        (申请数量.empty() ? 数量 : 申请数量)[r]->setText(line.quantity);
        备注[r]->setText(line.remark);
        if (!供应商.empty())
            供应商[r]->setText(line.supplier);
    }
}

// Both accept and reject end in done, so the flag is cleared whichever way the dialog is closed.
void DocumentWindow::done(int result)
{
    // Unload
    PendingDocReopened = false;
    QDialog::done(result);
}

// Boxes to be filled from their picker only. Typing a warehouse name, for instance, would change
// the text but not DocWarehouseId, which is set together with it by the pick.
bool DocumentWindow::discardsTypedKeys(QLineEdit* box) const
{
    return box == 存放仓库 || (box == 客户 && 客户) || (m_type->window->handlerPickOnly && box == 经办人);
}

bool DocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease) {
        // Returning false lets the box handle the release itself as well. The picker is modal, so
        // the box gets the event only after the list has closed.
        onBoxClicked(box);
        return false;
    }
    if (discardsTypedKeys(box) && dropsTypedText(box, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool dropsTypedText(QLineEdit* box, QEvent* event)
{
    if (event->type() == QEvent::InputMethodQuery) {
        // A line edit answers that it takes input methods whenever it is enabled and not read-only,
        // whatever its Qt::WA_InputMethodEnabled says, and the boxes' read-only state changes with
        // the document's: the answer is given here, the other queries as the box gives them.
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        const Qt::InputMethodQueries queries = query->queries();
        if (!(queries & Qt::ImEnabled))
            return false;
        // One event can ask for several properties at once. If ImEnabled and ImCursorRectangle
        // come together, the rectangle is taken from the box and only ImEnabled is answered with
        // false.
        for (int bit = 0; bit < 32; ++bit) {
            const auto asked = static_cast<Qt::InputMethodQuery>(1u << bit);
            if (asked != Qt::ImEnabled && (queries & asked))
                query->setValue(asked, box->inputMethodQuery(asked));
        }
        query->setValue(Qt::ImEnabled, false);
        query->accept();
        // Stops the event here; passed on, the line edit would overwrite the answer with its own.
        return true;
    }
    // DiscardTypedKey: what would put a character into the box, Backspace and the cut and paste
    // keys included, is dropped; keys without a character, Delete among them, still act.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Delete is tested by key because on some platforms its event carries a control character
        // as text and would be dropped with the typed ones.
        if (key->key() != Qt::Key_Delete && !key->text().isEmpty())
            return true;
        // Catches the shortcuts the test above lets through: Shift+Insert carries no text, and
        // Shift+Delete is the Delete key.
        if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
            return true;
    }
    // Composed characters arrive as InputMethod events and not as key presses, and the context
    // menu offers Paste, so both are dropped too.
    return event->type() == QEvent::InputMethod || event->type() == QEvent::ContextMenu;
}

// A click on an amount works out its line and goes no further; any other box gets its picker, if
// it has one. Every window needs the 金额 column, since it is indexed for each row.
void DocumentWindow::onBoxClicked(QLineEdit* box)
{
    for (int row = 0; row < rowCount(); ++row) {
        if (box == 金额[static_cast<size_t>(row)]) {
            ComputeLineAmount(row);
            return;
        }
    }
    if (std::optional<DocPicker> picker = pickerFor(box))
        runPicker(*picker);
}

// Checks, asks, writes and then offers to print. Until the write succeeds, each early return
// leaves the buttons as they were, so the user can correct the boxes and publish again.
void DocumentWindow::Publish()
{
    const WindowDesign& design = *m_type->window;
    const ApprovalDocuments logic(m_context.db(), *m_type, m_context.rights);
    DocumentInput document = readDocument();
    const bool reopened = PendingDocReopened;
    const bool stop = refused(design.publishHandler, [&] { logic.checkPublish(document, reopened); });
    // Comes before the return so that the prices held in the document are shown even when the
    // check refused it.
    showPrices(document);
    if (stop)
        return;
    const PromptAnswer answer = askPrompt(publishPrompt(*m_type), this);
    if (answer == PromptAnswer::None)
        return;
    // The first answer publishes the document as approved; the other answer publishes it as
    // pending.
    const Approval approval = answer == PromptAnswer::First ? Approval::Granted : Approval::Pending;
    // Taken before publishing, so that showClaimedNumber can set the number the window proposed
    // against the one claimed.
    const QString proposed = document.number;
    ClaimedNumber claimed;
    if (refused(design.publishHandler, [&] { claimed = logic.publish(document, approval, reopened, documentToday()); }))
        return;
    // Stored only once the write has succeeded; a refused document leaves the shared ids alone.
    fields().DocHandlerId = document.handlerId;
    fields().DocWarehouseId = document.warehouseId;
    const QString note = showClaimedNumber(proposed, document, claimed);
    // Some designs lock before the print question, the others at the end of this method. A
    // re-opened pending document was already locked by applyState.
    if (design.lockBeforePrint && !reopened)
        LockDocFields();
    if (ui::message(note + QStringLiteral("新增申请") + m_type->table() + QStringLiteral("发布成功！是否打印单据？"),
            {}, ui::Icon::Information, ui::Buttons::OkCancel, this)
        == ui::Answer::Ok)
        PrintDocumentWindow(this, design.quietPrint);
    // The document is stored now, so both buttons go off whether or not it was printed; a second
    // click must not publish it again.
    publishButton->setEnabled(false);
    postButton->setEnabled(false);
    if (!design.lockBeforePrint)
        LockDocFields();
}

// Posts in one of two ways. A type without postedAs is posted in place and the window closes on
// success. Any other type is written as a new document of the postedAs type, and the window stays
// open, locked, and can show that document.
void DocumentWindow::Post()
{
    const WindowDesign& design = *m_type->window;
    const ApprovalDocuments logic(m_context.db(), *m_type, m_context.rights);
    DocumentInput document = readDocument();
    ApprovalPosting posting;
    // Read once, so the posting and the document shown afterwards carry the same date even if
    // midnight passes while the prompt is open.
    const QDate today = documentToday();
    const bool stop = refused(design.postHandler, [&] { posting = logic.post(document, today); });
    showPrices(document);
    const char* postedAs = m_type->approvalSave->postedAs;
    if (!postedAs) {
        // Success is said only of a document posted whole.
        const auto filled = std::count_if(
            document.lines.begin(), document.lines.end(), [](const DocumentLine& line) { return line.filled(); });
        // With five filled lines and four posted the method returns here: the window stays open
        // and no success is announced.
        if (stop || posting.linesPosted != filled)
            return;
        Text1->setText(document.department);
        ui::message(m_type->table() + QStringLiteral("入账成功!"),
            QStringLiteral("新") + m_type->table() + QStringLiteral("窗口"), ui::Icon::Information, ui::Buttons::Ok,
            this);
        accept();
        return;
    }
    if (stop)
        return;
    Text1->setText(document.department);
    fields().DocSerial = posting.serial;
    fields().PostedDocNumber = posting.number;
    // Copies the supplier ids row by row without a size test, so the document must hold at least
    // as many lines as the window has rows.
    for (int row = 0; row < rowCount(); ++row)
        fields().RowSupplierIds[static_cast<size_t>(row)] = document.lines[static_cast<size_t>(row)].supplierId;
    // The prompt depends on whether any rows were written. Only the first answer turns the window
    // into the posted document, but posting is switched off and the boxes are locked whatever the
    // answer.
    if (askPrompt(postedPrompt(*m_type, posting.rowsWritten > 0), this) == PromptAnswer::First) {
        showWrittenDocument(headingOf(QString::fromUtf8(postedAs)), posting.number, today);
        if (design.postedHidesHint)
            Label20->hide();
    }
    postButton->setEnabled(false);
    LockDocFields();
}

// Opens a new or stored document and returns when its window is closed. The document is filled in
// before the state is applied and before it is numbered, so that MakeDocNumber finds the stored
// number and leaves it. The window is owned here and destroyed on return.
void openDocumentWindow(const WarehouseContext& context, const DocumentTypeDefinition& type, DocState state,
    const StoredDocument* stored, QWidget* parent)
{
    QWidget* owner = ui::dialogOwner(parent);
    auto window = std::make_unique<DocumentWindow>(type, context, owner);
    if (stored)
        window->fillStored(*stored);
    window->applyState(state);
    // A stored document with more lines than the window has rows shows only its first lines, and
    // must not be published or posted in part.
    if (stored && static_cast<int>(stored->lines.size()) > window->rowCount()) {
        // Must follow applyState, which would switch a button on again. Twelve stored lines in a
        // window of ten rows would otherwise be saved without the last two.
        window->publishButton->setEnabled(false);
        window->postButton->setEnabled(false);
        window->LockDocFields();
        ui::message(QStringLiteral("单据%1共有%2行货物，此窗口只能显示前%3行，不能在此发布或审核。")
                        .arg(stored->number)
                        .arg(stored->lines.size())
                        .arg(window->rowCount()),
            {}, ui::Icon::Exclamation, ui::Buttons::Ok, owner);
    }
    openDocumentFrame(*window);
}

} // namespace warehouse
