/*
 * Builds and runs a document window whose columns, footer and buttons come from the type's design.
 * The names in the design are resolved to member pointers, so a box the type lacks stays null and
 * a column it lacks stays empty, and later code tests for that. A click on a box computes an
 * amount or runs a picker, and the picker leaves keys in arrays beside the boxes. Save gathers
 * boxes and keys into one document, stores it, shows the result and locks the window. A stored
 * document must be filled in before MakeDocNumber runs, or it would be numbered as a new one.
 */
#include "warehouse/windows/OneStepWindow.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "warehouse/CheckAdo.h"
#include "warehouse/documents/DocumentNumber.h"

#include <QDateTime>
#include <QEvent>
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

    // The distances are in twips, 1440 to the inch, so a row of 375 is 25 pixels high at 96 dots
    // per inch. The captions take the first row of the grid, and the boxes of row 0 start at 1500
    // + 375 = 1875.
    constexpr int RowTwips = 375;
    constexpr int GridTopTwips = 1500;

    // A line column of the design and the window's boxes it names.
    struct Column : LineColumn {
        // A pointer to member names the column without a window, so the tables below can be
        // constants. It becomes a real column through this->*.
        std::vector<QLineEdit*> OneStepWindow::*array;
    };

    // The type's design with each column name already resolved, in the order of the design from
    // left to right.
    struct Design : WindowDesign {
        std::vector<Column> boxes;
    };

    using W = OneStepWindow;
    // The window's line boxes of each name a design may give a column.
    constexpr std::pair<const char*, std::vector<QLineEdit*> W::*> LineBoxes[] = { { "货物编号", &W::货物编号 },
        { "货名规格", &W::货名规格 }, { "规格", &W::规格 }, { "单位", &W::单位 }, { "数量", &W::数量 },
        { "单价", &W::单价 }, { "金额", &W::金额 }, { "备注", &W::备注 }, { "存放仓库", &W::行存放仓库 },
        { "供应商", &W::行供应商 }, { "原存放仓库", &W::原存放仓库 }, { "目标存放仓库", &W::目标存放仓库 } };
    // A name added to only one of the two lists stops the build here, instead of failing when a
    // window opens.
    static_assert(namesAre(LineBoxes, OneStepLineColumns), "the one-step window's line boxes are OneStepLineColumns");
    // The window's box of each name a design may give a footer or hidden box.
    constexpr std::pair<const char*, QLineEdit * W::*> Boxes[] = { { "经办人", &W::经办人 }, { "Text1", &W::Text1 },
        { "存放仓库", &W::存放仓库 }, { "供应商", &W::供应商 }, { "送料人", &W::送料人 } };
    static_assert(namesAre(Boxes, OneStepBoxes), "the one-step window's boxes are OneStepBoxes");

    // The window's line boxes of a design's column name.
    std::vector<QLineEdit*> OneStepWindow::*boxesNamed(const char* name)
    {
        for (const auto& [boxName, array] : LineBoxes) {
            if (std::string_view(boxName) == name)
                return array;
        }
        // Reached when a design gives a column name that the table does not have. The names are
        // compared by their characters, not by their addresses.
        throw std::logic_error(std::string("no line boxes named ") + name + " (OneStepLineColumns)");
    }

    // The window's box of a design's footer or hidden box name.
    QLineEdit* OneStepWindow::*boxNamed(const char* name)
    {
        for (const auto& [boxName, member] : Boxes) {
            if (std::string_view(boxName) == name)
                return member;
        }
        throw std::logic_error(std::string("no box named ") + name + " (OneStepBoxes)");
    }

    // The design of the type the window makes, from its definition.
    Design designOf(const DocumentTypeDefinition& type)
    {
        // The constructor comes through here first, so the other methods can use m_type->window
        // and m_type->oneStepSave without testing them again.
        if (!type.oneStepSave || !type.window)
            throw std::logic_error(std::string("no one-step window for ") + type.name);
        Design design { *type.window, {} };
        for (const LineColumn& column : type.window->columns)
            design.boxes.push_back({ column, boxesNamed(column.name) });
        return design;
    }

    bool named(const std::vector<const char*>& names, std::string_view name)
    {
        // One side is a string_view, so this compares the text and not the pointers.
        return std::any_of(names.begin(), names.end(), [name](const char* n) { return n == name; });
    }

    // Gives -1 for a box outside the column, and so for a column the window does not have.
    int rowOf(const std::vector<QLineEdit*>& array, QObject* box)
    {
        for (size_t row = 0; row < array.size(); ++row) {
            if (array[row] == box)
                return static_cast<int>(row);
        }
        return -1;
    }

} // namespace

// The type is kept by address and must outlive the window. The boxes have to exist before the
// colour is applied, because ApplyDocBackColor goes through them.
OneStepWindow::OneStepWindow(const DocumentTypeDefinition& type, const WarehouseContext& context, QWidget* parent)
    : DocumentFrame(parent)
    , m_type(&type)
    , m_context(context)
{
    buildFrame();
    // Load
    ApplyDocBackColor(m_context.documentColour());
}

void OneStepWindow::buildFrame()
{
    const Design design = designOf(*m_type);
    buildPaper({ QString::fromUtf8(design.caption), QString::fromUtf8(design.heading), design.widthTwips,
                   design.heightTwips, false },
        [this, &design] {
            if (design.headerWarehouse) {
                label(QStringLiteral("存放仓库:"), 4200, 900, 1000);
                存放仓库 = box(QStringLiteral("存放仓库"), 5200, 900, 2200);
            }
        });
    const int width = paperWidth();

    // The line rows.
    int left = 0;
    for (const Column& column : design.boxes)
        left += column.widthTwips;
    // The grid is centred on the paper: columns of 9000 twips in all on a paper of 10000 start at
    // 500. `left` then moves on with each column, so gridLeft keeps the start for the footer.
    left = (width - left) / 2;
    const int gridLeft = left;
    for (const Column& column : design.boxes) {
        QLabel* caption = label(QString::fromUtf8(column.caption), left, GridTopTwips, column.widthTwips, RowTwips);
        caption->setAlignment(Qt::AlignCenter);
        caption->setFrameShape(QFrame::Box);
        std::vector<QLineEdit*>& array = this->*column.array;
        // A column of the design gets exactly Rows boxes and the others stay empty. That is why a
        // test with empty() is enough before indexing a column by row. The object name holds the
        // column and the row, as in 数量(2).
        for (int row = 0; row < Rows; ++row) {
            QLineEdit* b = box(QStringLiteral("%1(%2)").arg(QString::fromUtf8(column.name)).arg(row), left,
                GridTopTwips + RowTwips * (row + 1), column.widthTwips, RowTwips);
            b->setFrame(true);
            // The addresses are compared because `array` refers to the window's own member. Only
            // the line warehouses are aligned left.
            b->setAlignment(&array == &行存放仓库 ? Qt::AlignLeft : Qt::AlignCenter);
            array.push_back(b);
        }
        left += column.widthTwips;
    }
    std::vector<const std::vector<QLineEdit*>*> lineColumns;
    // The tab order follows the design's order of columns, and it can be set only once the boxes
    // have been made.
    for (const Column& column : design.boxes)
        lineColumns.push_back(&(this->*column.array));
    tabAlongLines(lineColumns);
    // The goods picker fills these three by program, which read-only still allows. Typing could
    // make them disagree with the goods code.
    for (auto* array : { &货名规格, &规格, &单位 }) {
        for (QLineEdit* b : *array)
            b->setReadOnly(true);
    }
    for (QLineEdit* b : 金额)
        b->setText(QStringLiteral("0.0"));

    // The footer, left to right.
    const int footerTop = GridTopTwips + RowTwips * (Rows + 1) + 300;
    int footerLeft = gridLeft;
    // A caption of 900 and a box of 1900 take 2800 of each 3100 step, which leaves a gap of 300
    // before the next caption.
    auto footer = [&](const char* caption, const char* name) {
        label(QString::fromUtf8(caption), footerLeft, footerTop, 900);
        QLineEdit* b = box(QString::fromUtf8(name), footerLeft + 900, footerTop, 1900);
        footerLeft += 3100;
        return b;
    };
    for (const FooterBox& footerBox : design.footer) {
        QLineEdit* b = footer(footerBox.caption, footerBox.name);
        this->*boxNamed(footerBox.name) = b;
        // The receiver's box is a second pointer to one of the footer boxes, not a box of its own.
        if (design.receiverBox && std::string_view(design.receiverBox) == footerBox.name)
            m_receiverBox = b;
    }
    // Without this stop, a wrong name in the design would go unnoticed: the box would open no
    // picker for the department and the document would carry no receiver.
    if (design.receiverBox && !m_receiverBox)
        throw std::logic_error(std::string("the receiving department's box is no footer box: ") + design.receiverBox);
    // Hidden boxes are real ones without a caption, so code that fills, reads or locks them
    // through their member needs no special case.
    for (const char* name : design.hidden) {
        QLineEdit* b = box(QString::fromUtf8(name), 0, 0, 10);
        b->hide();
        this->*boxNamed(name) = b;
    }
    if (design.otherAmount) {
        其它金额 = new QLineEdit(QStringLiteral("0.0"), XPFrame1);
        其它金额->setObjectName(QStringLiteral("其它金额"));
        其它金额->hide();
    }

    // A hand edit of a box that also takes typing leaves no key behind that names another row.
    auto clearsKey = [this](std::vector<QLineEdit*>& boxes, std::array<QString, Rows>& keys) {
        // textEdited fires when the user changes the text but not for setText, so a name set by
        // the program keeps the key stored with it. Typing over a picked name empties the key, and
        // the document then carries the typed name with no key. The key array is captured by
        // reference, as it belongs to the window, and the row by value.
        for (int row = 0; row < static_cast<int>(boxes.size()); ++row)
            connect(boxes[static_cast<size_t>(row)], &QLineEdit::textEdited, this,
                [&keys, row] { keys[static_cast<size_t>(row)].clear(); });
    };
    clearsKey(原存放仓库, SourceWarehouseIds);
    clearsKey(目标存放仓库, TargetWarehouseIds);
    clearsKey(行存放仓库, WarehouseIds);
    clearsKey(行供应商, SupplierIds);

    const int centre = width / 2;
    保存 = button("保存", "保  存", centre - 2700);
    打印 = button("打印", "打  印", centre - 750);
    returnButton = button(design.returnName, "返  回", centre + 1200);
    connect(保存, &QPushButton::clicked, this, &OneStepWindow::Save);
    connect(打印, &QPushButton::clicked, this, [this] { PrintDocumentWindow(this); });
    connect(returnButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The boxes whose typed text the event filter may drop. 经办人 goes in without a test and lockedBoxes
// hands it on to be used, so each design must place it in its footer or among its hidden boxes. A
// box that gets in twice does no harm, since searching, colouring and locking give the same
// result.
std::vector<QLineEdit*> OneStepWindow::keyBlockedBoxes() const
{
    std::vector<QLineEdit*> boxes = { 经办人 };
    for (const char* name : m_type->window->pickOnly)
        boxes.push_back(this->*boxNamed(name));
    if (存放仓库)
        boxes.push_back(存放仓库);
    return boxes;
}

// This one list serves both the colour and the lock, so a box added here is tinted from the start
// and becomes read-only with the others.
std::vector<QLineEdit*> OneStepWindow::lockedBoxes() const
{
    std::vector<QLineEdit*> boxes = { 编号, 年, 月, 日 };
    for (QLineEdit* b : keyBlockedBoxes())
        boxes.push_back(b);
    const Design design = designOf(*m_type);
    for (const Column& column : design.boxes) {
        // 规格 never takes the colour; nor do the columns a saved document leaves open.
        if (column.array == &OneStepWindow::规格 || named(design.openWhenLocked, column.name))
            continue;
        const std::vector<QLineEdit*>& array = this->*column.array;
        boxes.insert(boxes.end(), array.begin(), array.end());
    }
    return boxes;
}

void OneStepWindow::ApplyDocBackColor(qint64 colour)
{
    // A colour of 0 counts as not set and gives the default. Black, which is 0 as a Windows
    // colour, can therefore not be shown.
    const QColor back = platform::fromWinColor(colour == 0 ? platform::DefaultInputColor : colour);
    platform::setBackColor(this, back);
    platform::setBackColor(XPFrame1, back);
    std::vector<QLineEdit*> boxes = lockedBoxes();
    // The department box takes the colour here but is not added to the lock by this step.
    if (Text1)
        boxes.push_back(Text1);
    for (QLineEdit* b : boxes)
        platform::setBoxBackColor(b, back);
}

// Locking also stops the clicks: runPicker does nothing for a read-only box, and ComputeLineAmount
// does nothing for a read-only amount.
void OneStepWindow::LockDocFields()
{
    for (QLineEdit* b : lockedBoxes())
        b->setReadOnly(true);
    // 规格 is read-only from the start.
}

void OneStepWindow::MakeDocNumber(const QDate& today)
{
    // A number already in the box means a stored document or a second call. Either way the number
    // and the date stay, and only a stored document is locked.
    if (!编号->text().isEmpty()) {
        if (m_showsStored)
            LockDocFields();
        return;
    }
    年->setText(QString::number(today.year()));
    月->setText(QString::number(today.month()));
    日->setText(QString::number(today.day()));
    // When no number comes back the box stays empty, so a later call tries again.
    if (const std::optional<QString> number = numberNewDocument(m_context.db(), m_type->table(), DocSequence, today))
        编号->setText(*number);
}

// Setting the flag and the number here is what makes MakeDocNumber lock the window instead of
// numbering it. Only the first Rows lines find a place, and with fewer lines the remaining rows
// are left as they are.
void OneStepWindow::fillStored(const StoredDocument& document)
{
    m_showsStored = true;
    编号->setText(document.number);
    if (存放仓库)
        存放仓库->setText(document.warehouseName);
    经办人->setText(document.handlerName);
    年->setText(document.year);
    月->setText(document.month);
    日->setText(document.day);
    保存->setEnabled(false);
    for (int row = 0; row < Rows && row < static_cast<int>(document.lines.size()); ++row) {
        const StoredDocumentLine& line = document.lines[static_cast<size_t>(row)];
        const auto r = static_cast<size_t>(row);
        单价[r]->setText(line.price);
        数量[r]->setText(line.quantity);
        备注[r]->setText(line.remark);
        货物编号[r]->setText(line.goods);
        if (!行供应商.empty())
            行供应商[r]->setText(line.supplier);
        规格[r]->setText(line.specification);
        货名规格[r]->setText(line.name);
        单位[r]->setText(line.unit);
    }
    if (Text1 && !document.lines.empty())
        Text1->setText(document.department);
}

// The amount is computed on demand, from a click on its box, and not while the user types.
// Quantity 2.5 and price 3 give 7.5. When either is no number, the amount shown before stays.
void OneStepWindow::ComputeLineAmount(int row)
{
    const auto r = static_cast<size_t>(row);
    if (金额.empty() || 金额.at(r)->isReadOnly())
        return;
    if (const std::optional<QString> amount = lineAmountText(数量.at(r)->text(), 单价.at(r)->text()))
        金额[r]->setText(*amount);
}

// All rows are read, blank ones too, so the index of a line is its row. Save needs that to write
// prices back, and boxOf to find the box of a refused line. The amounts are not passed on.
OneStepDocument OneStepWindow::readDocument() const
{
    OneStepDocument document;
    document.type = m_type;
    document.number = 编号->text();
    document.serial = DocSequence;
    document.year = 年->text();
    document.month = 月->text();
    document.day = 日->text();
    document.handlerName = 经办人->text();
    document.handlerId = HandlerId;
    if (存放仓库) {
        document.warehouseName = 存放仓库->text();
        document.warehouseId = WarehouseId;
    }
    // A receiver's box that has been emptied sends no key, even if SupplierId still holds one from
    // an earlier pick.
    if (m_receiverBox && !m_receiverBox->text().isEmpty())
        document.receiverId = SupplierId;
    if (送料人)
        document.deliverer = 送料人->text();
    // A column the window lacks reads as empty text.
    auto text = [](const std::vector<QLineEdit*>& array, size_t row) {
        return array.empty() ? QString() : array[row]->text();
    };
    for (size_t row = 0; row < Rows; ++row) {
        OneStepLine line;
        line.goods = 货物编号[row]->text();
        line.quantity = 数量[row]->text();
        line.price = text(单价, row);
        line.remark = 备注[row]->text();
        // A design with source warehouses must have the target column as well, since both are read
        // together here. The line warehouses are looked at only when there is no source column.
        if (!原存放仓库.empty()) {
            line.warehouseName = 原存放仓库[row]->text();
            line.warehouseId = SourceWarehouseIds[row];
            line.targetName = 目标存放仓库[row]->text();
            line.targetId = TargetWarehouseIds[row];
        } else if (!行存放仓库.empty()) {
            line.warehouseName = 行存放仓库[row]->text();
            line.warehouseId = WarehouseIds[row];
        }
        if (!行供应商.empty()) {
            line.supplierName = 行供应商[row]->text();
            line.supplierId = SupplierIds[row];
        }
        document.lines.push_back(line);
    }
    return document;
}

// Turns a refused line into the box that should get the focus. The row is used as an index
// directly, so it counts from 0.
QLineEdit* OneStepWindow::boxOf(const LineRefusal& refusal) const
{
    const auto r = static_cast<size_t>(refusal.row());
    switch (refusal.box()) {
    case LineBox::Price:
        return 单价[r];
    case LineBox::Goods:
        return 货物编号[r];
    case LineBox::Warehouse:
        // The source column comes first, as in readDocument, so the focus goes to the box the
        // refused warehouse was read from.
        return 原存放仓库.empty() ? 行存放仓库[r] : 原存放仓库[r];
    case LineBox::TargetWarehouse:
        return 目标存放仓库[r];
    case LineBox::Supplier:
        return 行供应商[r];
    case LineBox::Requested:
    // The window has no box for a requested quantity, so both cases end at the quantity box below.
    case LineBox::Quantity:
        break;
    }
    return 数量[r];
}

void OneStepWindow::Save()
{
    OneStepDocument document = readDocument();
    // Copied before saving, because the save may put another number into the document and the note
    // in the message needs the one that was shown.
    const QString proposed = document.number;
    ClaimedNumber claimed;
    // The handlers do not return by themselves, because the prices are written back after a
    // refusal too. The flag then tells whether the steps for a stored document follow.
    bool saved = false;
    try {
        claimed = OneStepDocuments(m_context.db()).save(document, documentToday());
        saved = true;
    } catch (const LineRefusal& refusal) {
        ui::showRefusal(refusal, this);
        boxOf(refusal)->setFocus();
    } catch (const platform::Refusal& refusal) {
        ui::showRefusal(refusal, this);
    }
    // Empty prices read "0" in the window too, as the checks left them.
    for (size_t row = 0; row < 单价.size(); ++row)
        单价[row]->setText(document.lines[row].price);
    if (!saved)
        return;
    const OneStepTexts texts = oneStepTexts(*m_type);
    // The number stored: another when the one shown was taken meanwhile.
    编号->setText(document.number);
    DocSequence = document.serial;
    // With the button off, a second click cannot store the same document again.
    保存->setEnabled(false);
    打印->show();
    LockDocFields();
    // The message comes after the number, the buttons and the locks are set, so the window behind
    // it already shows the stored state.
    ui::message(renumberedNote(proposed, claimed) + texts.success, {}, ui::Icon::None, ui::Buttons::Ok, this);
    // A type without a log text ends here and leaves no entry in the log.
    if (texts.logEntry.isEmpty())
        return;
    m_context.writeLog(texts.logEntry);
}

bool OneStepWindow::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return QDialog::eventFilter(watched, event);
    // Acting on the release rather than the press lets the box take the focus first. The amount is
    // tested before the pickers, so a click there computes and opens nothing.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (const int row = rowOf(金额, box); row >= 0)
            ComputeLineAmount(row);
        else if (std::optional<OneStepPicker> picker = pickerFor(box))
            runPicker(*picker);
        // The event goes on to the box, which handles the click as usual after the picker has
        // closed.
        return false;
    }
    // Only boxes that are filled by picking are asked about typed text, so the other line boxes
    // and the remarks still take typing. Returning true ends the event before the box sees it.
    const std::vector<QLineEdit*> blocked = keyBlockedBoxes();
    if (std::find(blocked.begin(), blocked.end(), box) != blocked.end() && dropsTypedText(box, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void openOneStepWindow(
    const WarehouseContext& context, const DocumentTypeDefinition& type, const StoredDocument* stored, QWidget* parent)
{
    // Every type is the one window over its design.
    OneStepWindow window(type, context, ui::dialogOwner(parent));
    // The stored document goes in before the frame is opened, so that the numbering finds its
    // number in the box.
    if (stored)
        window.fillStored(*stored);
    openDocumentFrame(window);
}

} // namespace warehouse
