/*
 * Takes an approval document through publishing and posting, with the type's ApprovalSave choosing
 * between the variations. Publishing goes through checked(), which tests the input, resolves a new
 * document's keys and runs the stock check; checkPublish stops there, while publish goes on to
 * insert new rows or restate the pending ones. Posting pairs the window's lines with the stored
 * approved rows, checks the stock, and then updates those rows or writes a new document, moving
 * the stock line by line. Both compare the loaded rows inside their transaction before they write.
 */
#include "warehouse/documents/ApprovalDocument.h"

#include "platform/db/Database.h"
#include "warehouse/stock/StockService.h"

#include <stdexcept>

namespace warehouse {

namespace {

    const QString NoApprover = QStringLiteral("请填写批准人!");

    // The header checks of a type that names its handler and warehouse before its first line.
    void checkHandlerFirst(const DocumentInput& document, const QString& handlerMissing)
    {
        // The same tests as checkHeader in another order, which decides the message shown when
        // several boxes are empty: with handler and goods both missing, this refuses the handler
        // and checkHeader the goods.
        if (!documentDate(document.year, document.month, document.day))
            throw inputRefusal(QStringLiteral("请填写日期!"));
        if (document.handlerName.isEmpty())
            throw inputRefusal(handlerMissing);
        if (document.warehouseName.isEmpty())
            throw inputRefusal(QStringLiteral("请填写存放仓库!"));
        if (document.lines.empty() || !document.lines.front().filled())
            throw inputRefusal(QStringLiteral("请填写货物信息!"));
    }

    // The stock check of one step's lines, in line order: against the goods' maximum for a type
    // that brings goods in, else against the stock on hand (and the safety limit where the type
    // checks it).
    void checkStock(db::Database& database, const ApprovalSave& save, const QString& rights,
        const std::vector<OutgoingLine>& lines, const char* refused, const char* first, const char* second)
    {
        const StockService stock(database);
        // An incoming type leaves `second`, `rights` and both flags unused; they matter to the
        // outgoing check alone.
        if (save.incoming)
            stock.checkIncomingLines(lines, { QString::fromUtf8(refused), QString::fromUtf8(first) });
        else
            stock.checkOutgoingLines(lines,
                { QString::fromUtf8(refused), QString::fromUtf8(first), QString::fromUtf8(second) }, rights,
                save.safetyChecked, save.unregisteredIsZero);
    }

} // namespace

// Keeps pointers to the database, to the type and to the ApprovalSave inside that type, so
// database and type must outlive this object; the rights are copied.
ApprovalDocuments::ApprovalDocuments(db::Database& database, const DocumentTypeDefinition& type, const QString& rights)
    : m_database(&database)
    , m_type(&type)
    , m_save(
          type.approvalSave ? &*type.approvalSave : throw std::logic_error("an approval document of no approval type"))
    , m_rights(rights)
{
}

// Returns the filled lines with their parsed values. For a new document it also writes the handler
// and warehouse keys into `document`, and storeNewLines later binds those, so publish must call
// this before it stores.
std::vector<CheckedLine> ApprovalDocuments::checked(DocumentInput& document, bool reopened) const
{
    const QString handlerMissing = QString::fromUtf8(m_save->handlerMissing);
    if (m_save->handlerFirst)
        checkHandlerFirst(document, handlerMissing);
    else
        checkHeader(document, handlerMissing);
    // A re-opened document needs its approver before the prompt. A new one is tested in publish,
    // and only once approval is granted, because it may be stored as pending without one.
    if (reopened && m_save->approverRequired && document.approver.isEmpty())
        throw inputRefusal(NoApprover);
    // Where the quantity is 数量, its being a number is the stock check's to refuse.
    std::vector<CheckedLine> checked = checkLines(document,
        { m_save->requested ? LineBox::Requested : LineBox::Quantity, QString::fromUtf8(m_save->quantityMissing),
            m_save->requested });
    if (document.number.isEmpty())
        throw inputRefusal(
            QStringLiteral("单据编号为空,不能发布!请先在“仓库模块设置”中设置%1的编号规则。").arg(m_type->table()));
    std::vector<OutgoingLine> lines;
    if (reopened) {
        // Such a type skips the stock check for a re-opened document and returns the parsed lines
        // alone.
        if (!m_save->reopenedChecked)
            return checked;
        // Each stored line against its own warehouse; a window line without one stores nothing.
        const auto stored = matchStoredLines(*m_database, m_type->table(), document, StatusPending);
        // Empty window lines are missing from `checked`, so its positions shift, while `stored`
        // has one place per window line. With window rows 0 and 2 filled, checked[1].row is 2 and
        // its stored line is stored[2].
        for (const CheckedLine& line : checked) {
            if (const auto& own = stored[static_cast<size_t>(line.row)])
                lines.push_back({ line.goods, own->warehouseId, line.quantityText, line.quantity });
        }
    } else {
        // The keys are resolved again on each call, so a handler or warehouse renamed or deleted
        // since it was picked is noticed before anything is stored.
        document.handlerId = resolveHandler(*m_database, document.handlerId, document.handlerName, handlerMissing);
        document.warehouseKey = resolveWarehouse(*m_database, document.warehouseId, document.warehouseName);
        document.warehouseId = QString::number(document.warehouseKey);
        for (const CheckedLine& line : checked)
            lines.push_back({ line.goods, document.warehouseKey, line.quantityText, line.quantity });
    }
    checkStock(
        *m_database, *m_save, m_rights, lines, m_save->publishRefused, m_save->publishFirst, m_save->publishSecond);
    return checked;
}

void ApprovalDocuments::checkPublish(DocumentInput& document, bool reopened) const { checked(document, reopened); }

ClaimedNumber ApprovalDocuments::publish(
    DocumentInput& document, Approval approval, bool reopened, const QDate& today) const
{
    if (approval == Approval::None)
        return {};
    const bool granted = approval == Approval::Granted;
    const QString status = granted ? StatusApproved : StatusPending;
    // Opened before the comparison and the checks, so that what they read and what is then written
    // belong to one transaction.
    db::Transaction transaction(*m_database);
    // A re-opened document is restated only as the window loaded it.
    if (reopened)
        requireLoadedLines(*m_database, document);
    // Repeats what checkPublish did, as the stock or the master data may have changed while the
    // prompt was open.
    const std::vector<CheckedLine> lines = checked(document, reopened);
    // A re-opened document keeps its number: the result repeats the window's own and nothing is
    // claimed.
    ClaimedNumber number { document.serial, document.number, false };
    if (reopened) {
        // A type that needs its approver names the one who approved the re-opened lines.
        restatePendingLines(*m_database, m_type->table(), document, status,
            m_save->approverRequired && granted ? &document.approver : nullptr);
    } else {
        if (m_save->approverRequired && granted && document.approver.isEmpty())
            throw inputRefusal(NoApprover);
        number = storeNewLines(*m_database, m_type->table(),
            { m_type->dateColumn, m_type->reopenColumns->price, m_type->quantityColumn, m_save->approver }, document,
            lines, status, today);
    }
    transaction.commit();
    return number;
}

ApprovalPosting ApprovalDocuments::post(DocumentInput& document, const QDate& today) const
{
    const QString table = m_type->table();
    if (m_save->postHeaderChecked)
        checkHeader(document, QStringLiteral("请填写经办人!"));
    // Posting reads the 数量 box even for a type published by its requested quantity, and refuses
    // text that is not a number here, before the transaction starts.
    std::vector<CheckedLine> checked = checkLines(
        document, { LineBox::Quantity, QString::fromUtf8(m_save->postQuantityMissing), true, m_save->supplierPerLine });
    db::Transaction transaction(*m_database);
    // Posted only as the window loaded it: the lines, their status, approver and quantities.
    requireLoadedLines(*m_database, document);
    // The stored columns the posted document copies, in the order of its columns.
    QStringList copied;
    for (const PostedColumn& column : m_save->postedColumns) {
        if (column.value == PostedValue::Stored)
            copied << QString::fromUtf8(column.stored);
    }
    const auto stored = matchStoredLines(*m_database, table, document, StatusApproved, copied);
    // From here on each filled line has a stored row; the unguarded dereferences of `stored` below
    // depend on this call.
    requireStoredLines(document, stored, table);
    // What moves is what the window shows, as far as the stock holds it.
    std::vector<OutgoingLine> lines;
    // Builds `lines` in step with `checked`, so checked[i] and lines[i] are the same line in the
    // loops below. The warehouse comes from the stored row, not from the window's box.
    for (CheckedLine& line : checked) {
        if (m_save->supplierPerLine) {
            DocumentLine& shown = document.lines[static_cast<size_t>(line.row)];
            shown.supplierId = resolveSupplier(*m_database, shown.supplierId, shown.supplier,
                CodeLead + line.goods + QStringLiteral(" 请选择供应商!"));
            line.supplierId = shown.supplierId;
        }
        lines.push_back(
            { line.goods, stored[static_cast<size_t>(line.row)]->warehouseId, line.quantityText, line.quantity });
    }
    // Has to precede the moves: run after them, it would measure the lines against stock they had
    // already changed.
    checkStock(*m_database, *m_save, m_rights, lines, m_save->postRefused, m_save->postFirst, m_save->postSecond);

    const StockService stock(*m_database);
    // Uses the same flag as checkStock, so the stock moves in the direction that was checked.
    auto move = [&](const OutgoingLine& line) {
        if (m_save->incoming)
            stock.increaseStock(line.goods, line.warehouseId, line.quantity);
        else
            stock.decreaseStock(line.goods, line.warehouseId, line.quantity);
    };
    ApprovalPosting posting;
    if (!m_save->postedAs) {
        const QString update = QStringLiteral("UPDATE %1 SET 定单状况 = ?, %2 = ? WHERE rowid = ?")
                                   .arg(table, QString::fromUtf8(m_type->quantityColumn));
        // The window's quantity replaces the stored one: a row stored with 10 and shown as 8 ends
        // up holding 8, written as 80000 units, and 8 is what moves.
        for (size_t i = 0; i < checked.size(); ++i) {
            const StoredLine& own = *stored[static_cast<size_t>(checked[i].row)];
            db::exec(*m_database, update, { StatusPosted, unitsOf(checked[i].quantity), own.rowid });
            move(lines[i]);
        }
    } else {
        const QString postedAs = QString::fromUtf8(m_save->postedAs);
        // The name becomes part of the SQL text, where a bound parameter cannot stand, so it is
        // checked first.
        requireDocumentTable(postedAs);
        // Claimed inside the transaction, so a later failure also undoes the claim.
        const ClaimedNumber number = numberPostedDocument(*m_database, postedAs, today);
        posting.serial = number.serial;
        posting.number = number.number;
        QString names = QStringLiteral("编号, 单据编号, 货物编号, 经办人编号");
        QString marks = QStringLiteral("?, ?, ?, ?");
        // Names and marks must grow together: three posted columns after the four fixed ones make
        // seven of each. The binding loop walks the same list in the same order.
        for (const PostedColumn& column : m_save->postedColumns) {
            names += QStringLiteral(", ") + QString::fromUtf8(column.name);
            marks += QStringLiteral(", ?");
        }
        db::Statement insert
            = m_database->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(postedAs, names, marks));
        const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
        for (size_t i = 0; i < checked.size(); ++i) {
            const CheckedLine& line = checked[i];
            const StoredLine& from = *stored[static_cast<size_t>(line.row)];
            // A line handing out the text "0" writes no row where the type says so.
            if (!(m_save->zeroWritesNoRow && line.quantityText == QStringLiteral("0"))) {
                // One prepared statement serves all the lines, and SQLite accepts new bindings
                // only after a reset.
                insert.reset();
                insert.bind(1, static_cast<int64_t>(posting.serial))
                    .bind(2, posting.number)
                    .bind(3, line.goods)
                    .bind(4, from.handlerId);
                int index = 5;
                qsizetype copiedIndex = 0;
                for (const PostedColumn& column : m_save->postedColumns) {
                    switch (column.value) {
                    case PostedValue::Date:
                        insert.bind(index, date);
                        break;
                    case PostedValue::Quantity:
                        insert.bind(index, unitsOf(line.quantity));
                        break;
                    // `index` advances for every column but `copiedIndex` only here, since
                    // `values` holds just the Stored ones. For the columns Date, Stored, Quantity,
                    // Stored, places 6 and 8 take values[0] and values[1].
                    case PostedValue::Stored:
                        insert.bind(index, from.values[copiedIndex++]);
                        break;
                    case PostedValue::Supplier:
                        insert.bind(index, line.supplierId);
                        break;
                    case PostedValue::Warehouse:
                        insert.bind(index, static_cast<int64_t>(from.warehouseId));
                        break;
                    case PostedValue::Posted:
                        insert.bind(index, StatusPosted);
                        break;
                    }
                    ++index;
                }
                insert.exec();
                ++posting.rowsWritten;
                move(lines[i]);
            }
            // Done for a line that wrote no row too, so it counts in linesPosted but not in
            // rowsWritten. The test above compares text: "0.00" is not "0" and does write a row.
            setLineStatus(*m_database, table, from.rowid, StatusPosted);
        }
    }
    posting.linesPosted = static_cast<int>(checked.size());
    // The first filled line's stored handler stands for the whole document.
    const QString handler = checked.empty() ? QString() : stored[static_cast<size_t>(checked.front().row)]->handlerId;
    const std::optional<QString> department = departmentOf(*m_database, handler);
    transaction.commit();
    // Department and serial are set only after the commit, so a failed posting leaves both as they
    // were. A handler without a department leaves the shown one in place.
    if (department)
        document.department = *department;
    if (m_save->postedAs)
        document.serial = posting.serial;
    return posting;
}

} // namespace warehouse
