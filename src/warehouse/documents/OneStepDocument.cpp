/*
 * Saves documents that take effect at once: in one transaction the document is checked, numbered,
 * stored as one row per filled line, and the stock is moved to match. The OneStepSave of the
 * document's type steers this, saying where goods leave and arrive, which columns are filled and
 * how refusals are worded. check must run before store, which relies on the parsed lines and the
 * valid date without testing them again. A refusal reaches the caller with its own text, while an
 * engine failure becomes a OneStepFailure with the type's failure message.
 */
#include "warehouse/documents/OneStepDocument.h"

#include "platform/db/Database.h"
#include "warehouse/documents/DocumentLines.h"
#include "warehouse/stock/StockService.h"

#include <algorithm>
#include <stdexcept>

namespace warehouse {

using platform::Decimal;

namespace {

    const QString StatusDone = QStringLiteral("已处理");

    // The quantity of a filled line: a plain decimal above 0. A number at or below 0 is told so;
    // anything else is no number.
    Decimal positiveQuantity(const QString& text, const QString& lead, int row)
    {
        const std::optional<Decimal> quantity = plainQuantity(text);
        if (quantity && !quantity->isZero())
            return *quantity;
        // Reached with a 0 or with text plainQuantity gave no value for. The second parse only
        // picks the message: text that reads as a number at or below 0 is told to be greater than
        // 0, while "abc" raises DecimalError and is told to be a number.
        bool numeric = bool(quantity);
        if (!numeric) {
            try {
                numeric = Decimal::fromText(text) <= Decimal();
            } catch (const platform::DecimalError&) {
            }
        }
        throw LineRefusal(lead + (numeric ? QStringLiteral(" 数量必须大于0!") : QStringLiteral(" 请填写数值类型!")),
            row, LineBox::Quantity);
    }

    // A missing type is a programming error, not bad input. The handler in save calls this again
    // for its message, so the logic_error leaves save as it is and does not turn into a
    // OneStepFailure.
    const DocumentTypeDefinition& typeOf(const OneStepDocument& document)
    {
        if (!document.type || !document.type->oneStepSave)
            throw std::logic_error("a one-step document of no one-step type");
        return *document.type;
    }

    const OneStepSave& saveOf(const OneStepDocument& document) { return *typeOf(document).oneStepSave; }

    MoveWords moveWords(const OneStepSave& save)
    {
        return { QString::fromUtf8(save.moveRefused), QString::fromUtf8(save.stockLeft),
            QString::fromUtf8(save.roomLeft),
            save.informationIcon ? platform::MessageIcon::Information : platform::MessageIcon::None,
            save.emptyMaximumIsZero };
    }

    // Besides requiring the header box, the answer decides in check which lines must be filled.
    bool hasHeaderWarehouse(const OneStepSave& save)
    {
        return save.from == OneStepWarehouse::Header || save.to == OneStepWarehouse::Header;
    }

    // Derived from the stored columns, so a type that stores no price has its price boxes neither
    // defaulted nor checked.
    bool priced(const OneStepSave& save)
    {
        return std::any_of(save.columns.begin(), save.columns.end(),
            [](const OneStepColumn& column) { return column.value == OneStepValue::Price; });
    }

    // The warehouse a box names: its key, when the box shows a name and the key is a registered
    // warehouse.
    std::optional<qint64> chosenWarehouse(db::Database& database, const QString& name, const QString& id)
    {
        // The key decides, the name only has to be non-empty. An empty or non-numeric key leaves
        // `digits` false, and the query is then skipped.
        bool digits = false;
        const qint64 key = id.toLongLong(&digits);
        if (name.isEmpty() || !digits
            || !db::scalar(database, QStringLiteral("SELECT 1 FROM 仓库 WHERE 编号 = ?"), { key }))
            return std::nullopt;
        return key;
    }

    // Whether a box that names no registered warehouse (chosenWarehouse) shows one that was
    // chosen and has gone since: a name with a picked key.
    bool warehouseGone(const QString& name, const QString& id)
    {
        // Asks no database, so it would be true of a registered warehouse as well; it has a
        // meaning only after chosenWarehouse returned nothing.
        bool digits = false;
        id.toLongLong(&digits);
        return !name.isEmpty() && digits;
    }

    // What follows the goods code when a line's warehouse box names no warehouse: `unchosen`, or
    // that the warehouse it shows is gone.
    QString lineWarehouseRefusal(const QString& name, const QString& id, const char* unchosen)
    {
        // The gone text needs a space after the goods code, while `unchosen` is appended just as
        // the type words it.
        return warehouseGone(name, id) ? QLatin1Char(' ') + warehouseGoneText(name) : QString::fromUtf8(unchosen);
    }

    // Dereferences the date unchecked: check has already refused boxes that make no real day.
    QString storedDate(const OneStepDocument& document)
    {
        return documentDate(document.year, document.month, document.day)->toString(QStringLiteral("yyyy-MM-dd"));
    }

} // namespace

// For a table 报损单 the messages are "新增报损单成功!" and "新增报损单失败!"; the last text is "新增报损单" for a
// logged type and empty otherwise.
OneStepTexts oneStepTexts(const DocumentTypeDefinition& type)
{
    const QString made = QStringLiteral("新增") + type.table();
    return { type.table(), made + QStringLiteral("成功!"), made + QStringLiteral("失败!"),
        type.oneStepLogged ? made : QString() };
}

ClaimedNumber OneStepDocuments::save(OneStepDocument& document, const QDate& today) const
{
    try {
        // Opened ahead of the checks, so that what they read, the number claim, the rows and the
        // stock changes belong to one transaction.
        db::Transaction transaction(*m_database);
        const std::vector<CheckedOneStepLine> lines = check(document);
        const QString table = oneStepTexts(typeOf(document)).documentType;
        const ClaimedNumber claimed = claimDocumentNumber(*m_database, table, document.serial, document.number, today);
        // store takes the serial and number from the document, so the claimed ones must be in
        // place before it runs.
        document.serial = claimed.serial;
        document.number = claimed.number;
        store(document, lines);
        transaction.commit();
        return claimed;
    } catch (const platform::Refusal&) {
        // A bare rethrow keeps the derived type, so a LineRefusal still carries its row and box to
        // the window.
        throw;
    } catch (const std::exception&) {
        // The engine refused a step, or a maximum could not be read: the transaction took it all back.
        throw OneStepFailure(oneStepTexts(typeOf(document)).failure);
    }
}

// The first failure wins: header, then the lines from top to bottom, then the number, then the
// stock for all lines together. The document is changed in its empty price boxes alone, and those
// before a refused line keep their "0".
std::vector<CheckedOneStepLine> OneStepDocuments::check(OneStepDocument& document) const
{
    const OneStepSave& save = saveOf(document);
    if (!documentDate(document.year, document.month, document.day))
        throw inputRefusal(QStringLiteral("请填写日期!"));
    // The handler box takes no typing: a name without a key was never chosen.
    if (document.handlerName.isEmpty() || document.handlerId.isEmpty())
        throw inputRefusal(QStringLiteral("请填写经办人!"));
    std::optional<qint64> headerWarehouse;
    if (hasHeaderWarehouse(save)) {
        headerWarehouse = chosenWarehouse(*m_database, document.warehouseName, document.warehouseId);
        if (!headerWarehouse)
            throw inputRefusal(warehouseGone(document.warehouseName, document.warehouseId)
                    ? warehouseGoneText(document.warehouseName)
                    : QStringLiteral("请填写存放仓库!"));
        // With a header warehouse the first line itself must be filled; without one, a filled line
        // anywhere will do. A document whose first filled line is the second is refused here but
        // passes the branch below.
        if (document.lines.empty() || !document.lines.front().filled())
            throw inputRefusal(QStringLiteral("请填写货物信息!"));
    } else if (std::none_of(
                   document.lines.begin(), document.lines.end(), [](const OneStepLine& l) { return l.filled(); })) {
        throw inputRefusal(QStringLiteral("请填写货物信息!"));
    }

    const bool withPrice = priced(save);
    std::vector<StockMove> moves;
    std::vector<CheckedOneStepLine> checked;
    for (int row = 0; row < static_cast<int>(document.lines.size()); ++row) {
        OneStepLine& line = document.lines[static_cast<size_t>(row)];
        if (!line.filled()) {
            // Empty rows get the same default price as filled ones, but are neither checked nor
            // stored.
            if (withPrice && line.price.isEmpty())
                line.price = QStringLiteral("0");
            continue;
        }
        const QString lead = CodeLead + line.goods;
        if (line.quantity.isEmpty())
            throw LineRefusal(lead + QStringLiteral(" 请填写数量!"), row, LineBox::Quantity);
        const Decimal quantity = positiveQuantity(line.quantity, lead, row);
        StockMove move { line.goods, {}, {}, line.quantity, quantity };
        // The warehouse a side of the move names, checked where the line's own boxes name it.
        auto warehouseAt = [&](OneStepWarehouse where) -> std::optional<qint64> {
            switch (where) {
            case OneStepWarehouse::None:
                return std::nullopt;
            case OneStepWarehouse::Header:
                return headerWarehouse;
            case OneStepWarehouse::Line:
                if (const auto chosen = chosenWarehouse(*m_database, line.warehouseName, line.warehouseId))
                    return chosen;
                throw LineRefusal(
                    lead + lineWarehouseRefusal(line.warehouseName, line.warehouseId, save.lineWarehouseMissing), row,
                    LineBox::Warehouse);
            case OneStepWarehouse::Target:
                if (const auto chosen = chosenWarehouse(*m_database, line.targetName, line.targetId))
                    return chosen;
                throw LineRefusal(lead + lineWarehouseRefusal(line.targetName, line.targetId, save.targetMissing), row,
                    LineBox::TargetWarehouse);
            }
            return std::nullopt;
        };
        // The source is resolved first, so when both boxes name no warehouse the refusal points at
        // the source.
        move.from = warehouseAt(save.from);
        move.to = warehouseAt(save.to);
        // Equal names are refused even when the keys differ, since the operator could not tell the
        // two apart on the document.
        if (save.from == OneStepWarehouse::Line && save.to == OneStepWarehouse::Target
            && (line.warehouseName == line.targetName || move.from == move.to))
            throw inputRefusal(QStringLiteral("原存放仓库和目标存放仓库不能相同!"));
        // Both must be there: a name without a key was typed or left over, and the key is what
        // gets stored.
        if (save.supplierPerLine && (line.supplierName.isEmpty() || line.supplierId.isEmpty()))
            throw LineRefusal(lead + QStringLiteral(" 请选择供应商!"), row, LineBox::Supplier);
        Decimal price;
        if (withPrice) {
            if (line.price.isEmpty())
                line.price = QStringLiteral("0");
            // Unlike the quantity, a price of 0 is not refused, which the default "0" depends on.
            const std::optional<Decimal> typed = plainQuantity(line.price);
            if (!typed)
                throw LineRefusal(lead + QStringLiteral(" 请填写数值类型!"), row, LineBox::Price);
            price = *typed;
        }
        if (!db::scalar(*m_database, QStringLiteral("SELECT 1 FROM 货物信息 WHERE 编号 = ?"), { line.goods }))
            throw LineRefusal(lead + QStringLiteral(" 不存在!"), row, LineBox::Goods);
        moves.push_back(move);
        checked.push_back({ line.goods, quantity, price, line.remark, move.from, move.to, line.supplierId });
    }
    // This has to come before the claim: claimDocumentNumber takes an empty proposal as a request
    // for the next free number and would not refuse it here.
    if (document.number.isEmpty())
        throw inputRefusal(QStringLiteral("单据编号为空,不能保存!请先在“仓库模块设置”中设置%1的编号规则。")
                               .arg(oneStepTexts(typeOf(document)).documentType));
    // The moves go in as one list because lines can share a stock row: two lines of 6 against a
    // stock of 10 fit one by one, but not together.
    StockService(*m_database).checkMoves(moves, moveWords(save));
    return checked;
}

void OneStepDocuments::store(const OneStepDocument& document, const std::vector<CheckedOneStepLine>& lines) const
{
    const OneStepSave& save = saveOf(document);
    // Names, marks and the values bound below must keep the same order: the four shared columns,
    // then the type's own. A type with three columns of its own gives seven marks.
    QString names = QStringLiteral("编号, 单据编号, 货物编号, 经办人编号");
    QString marks = QStringLiteral("?, ?, ?, ?");
    for (const OneStepColumn& column : save.columns) {
        names += QStringLiteral(", ") + QString::fromUtf8(column.name);
        marks += QStringLiteral(", ?");
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(oneStepTexts(typeOf(document)).documentType, names, marks);
    const StockService stock(*m_database);
    const QString date = storedDate(document);
    for (const CheckedOneStepLine& line : lines) {
        QVariantList values = {
            document.serial,
            document.number,
            line.goods,
            document.handlerId,
        };
        for (const OneStepColumn& column : save.columns) {
            switch (column.value) {
            case OneStepValue::Date:
                values << date;
                break;
            case OneStepValue::Quantity:
                // Stored in ten-thousandths, so a quantity of 2.5 goes in as 25000.
                values << unitsOf(line.quantity);
                break;
            case OneStepValue::Price:
                values << unitsOf(line.price);
                break;
            case OneStepValue::From:
                // Needs a type that lists this column to have a source side as well; with
                // OneStepWarehouse::None `from` is empty and must not be dereferenced. The same
                // holds for `to` below.
                values << *line.from;
                break;
            case OneStepValue::To:
                values << *line.to;
                break;
            case OneStepValue::Receiver:
                values << document.receiverId;
                break;
            case OneStepValue::Supplier:
                values << line.supplierId;
                break;
            case OneStepValue::Deliverer:
                values << document.deliverer;
                break;
            case OneStepValue::Done:
                values << StatusDone;
                break;
            case OneStepValue::Remark:
                values << line.remark;
                break;
            }
        }
        db::exec(*m_database, insert, values);
        // The sides set by check decide the effect: source alone lowers the stock, destination
        // alone raises it, and both move the quantity from one warehouse to the other. An
        // exception here also undoes the rows already inserted, as save has not committed yet.
        if (line.from)
            stock.decreaseStock(line.goods, *line.from, line.quantity);
        if (line.to)
            stock.increaseStock(line.goods, *line.to, line.quantity);
    }
}

} // namespace warehouse
