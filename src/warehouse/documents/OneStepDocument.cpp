#include "warehouse/documents/OneStepDocument.h"

#include "platform/db/Database.h"
#include "warehouse/documents/Requisition.h"
#include "warehouse/stock/StockService.h"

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

    const MoveWords& moveWords(OneStepKind kind)
    {
        static const MoveWords transfer { QStringLiteral(" 调拔失败,不能调拔"), QStringLiteral(",原仓库库存剩余量为"),
            QStringLiteral(",目标仓库剩余限量为") };
        static const MoveWords lendOut { QStringLiteral(" 借出失败,不能借出"), QStringLiteral(",库存剩余量为"), {} };
        static const MoveWords borrowIn { QStringLiteral(" 借入失败,不能借入"), {}, QStringLiteral(",剩余限量为") };
        static const MoveWords goodsIn { QStringLiteral(" 入库失败,不能入库"), {}, QStringLiteral(",剩余限量为"),
            platform::MessageIcon::None, true };
        static const MoveWords giveBack { QStringLiteral(" 退库失败,不能退库"), QStringLiteral(",库存剩余量为"), {},
            platform::MessageIcon::Information };
        static const MoveWords* const byKind[] = { &transfer, &lendOut, &borrowIn, &goodsIn, &giveBack };
        return *byKind[static_cast<size_t>(kind)];
    }

    bool hasHeaderWarehouse(OneStepKind kind) { return kind == OneStepKind::GoodsIn || kind == OneStepKind::Return; }

    // The warehouse a box names: its key, when the box shows a name and the key is a registered
    // warehouse.
    std::optional<qint64> chosenWarehouse(db::Database& database, const QString& name, const QString& id)
    {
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
        bool digits = false;
        id.toLongLong(&digits);
        return !name.isEmpty() && digits;
    }

    // What follows the goods code when a line's warehouse box names no warehouse: `unchosen`, or
    // that the warehouse it shows is gone.
    QString lineWarehouseRefusal(const QString& name, const QString& id, const char* unchosen)
    {
        return warehouseGone(name, id) ? QLatin1Char(' ') + warehouseGoneText(name) : QString::fromUtf8(unchosen);
    }

    QString storedDate(const OneStepDocument& document)
    {
        return documentDate(document.year, document.month, document.day)->toString(QStringLiteral("yyyy-MM-dd"));
    }

} // namespace

const OneStepTexts& oneStepTexts(OneStepKind kind)
{
    static const std::vector<OneStepTexts> byKind = [] {
        std::vector<OneStepTexts> texts(std::size_t(OneStepKind::Return) + 1);
        for (const DocumentTypeDefinition& type : documentTypes()) {
            if (!type.oneStep)
                continue;
            const QString made = QStringLiteral("新增") + type.table();
            texts[std::size_t(*type.oneStep)] = { type.table(), made + QStringLiteral("成功!"),
                made + QStringLiteral("失败!"), type.oneStepLogged ? made : QString() };
        }
        return texts;
    }();
    return byKind[std::size_t(kind)];
}

ClaimedNumber OneStepDocuments::save(OneStepDocument& document, const QDate& today) const
{
    try {
        db::Transaction transaction(*m_database);
        const std::vector<CheckedOneStepLine> lines = check(document);
        const QString table = oneStepTexts(document.kind).documentType;
        const ClaimedNumber claimed = claimDocumentNumber(*m_database, table, document.serial, document.number, today);
        document.serial = claimed.serial;
        document.number = claimed.number;
        store(document, lines);
        transaction.commit();
        return claimed;
    } catch (const platform::Refusal&) {
        throw;
    } catch (const std::exception&) {
        // The engine refused a step, or a maximum could not be read: the transaction took it all back.
        throw OneStepFailure(oneStepTexts(document.kind).failure);
    }
}

std::vector<CheckedOneStepLine> OneStepDocuments::check(OneStepDocument& document) const
{
    const OneStepKind kind = document.kind;
    if (!documentDate(document.year, document.month, document.day))
        throw inputRefusal(QStringLiteral("请填写日期!"));
    // The handler box takes no typing: a name without a key was never chosen.
    if (document.handlerName.isEmpty() || document.handlerId.isEmpty())
        throw inputRefusal(QStringLiteral("请填写经办人!"));
    std::optional<qint64> headerWarehouse;
    if (hasHeaderWarehouse(kind)) {
        headerWarehouse = chosenWarehouse(*m_database, document.warehouseName, document.warehouseId);
        if (!headerWarehouse)
            throw inputRefusal(warehouseGone(document.warehouseName, document.warehouseId)
                    ? warehouseGoneText(document.warehouseName)
                    : QStringLiteral("请填写存放仓库!"));
        if (document.lines.empty() || !document.lines.front().filled())
            throw inputRefusal(QStringLiteral("请填写货物信息!"));
    } else if (std::none_of(
                   document.lines.begin(), document.lines.end(), [](const OneStepLine& l) { return l.filled(); })) {
        throw inputRefusal(QStringLiteral("请填写货物信息!"));
    }

    std::vector<StockMove> moves;
    std::vector<CheckedOneStepLine> checked;
    for (int row = 0; row < static_cast<int>(document.lines.size()); ++row) {
        OneStepLine& line = document.lines[static_cast<size_t>(row)];
        const bool priced = hasHeaderWarehouse(kind);
        if (!line.filled()) {
            if (priced && line.price.isEmpty())
                line.price = QStringLiteral("0");
            continue;
        }
        const QString lead = CodeLead + line.goods;
        if (line.quantity.isEmpty())
            throw LineRefusal(lead + QStringLiteral(" 请填写数量!"), row, LineBox::Quantity);
        const Decimal quantity = positiveQuantity(line.quantity, lead, row);
        StockMove move { line.goods, {}, {}, line.quantity, quantity };
        Decimal price;
        switch (kind) {
        case OneStepKind::Transfer:
            move.from = chosenWarehouse(*m_database, line.warehouseName, line.warehouseId);
            if (!move.from)
                throw LineRefusal(
                    lead + lineWarehouseRefusal(line.warehouseName, line.warehouseId, " 请选择原存放仓库!"), row,
                    LineBox::Warehouse);
            move.to = chosenWarehouse(*m_database, line.targetName, line.targetId);
            if (!move.to)
                throw LineRefusal(lead + lineWarehouseRefusal(line.targetName, line.targetId, " 请选择目标存放仓库!"),
                    row, LineBox::TargetWarehouse);
            if (line.warehouseName == line.targetName || move.from == move.to)
                throw inputRefusal(QStringLiteral("原存放仓库和目标存放仓库不能相同!"));
            break;
        case OneStepKind::LendOut:
        case OneStepKind::BorrowIn: {
            const std::optional<qint64> warehouse = chosenWarehouse(*m_database, line.warehouseName, line.warehouseId);
            if (!warehouse)
                throw LineRefusal(lead + lineWarehouseRefusal(line.warehouseName, line.warehouseId, " 请选择存放仓库!"),
                    row, LineBox::Warehouse);
            (kind == OneStepKind::LendOut ? move.from : move.to) = warehouse;
            break;
        }
        case OneStepKind::GoodsIn:
            if (line.supplierName.isEmpty() || line.supplierId.isEmpty())
                throw LineRefusal(lead + QStringLiteral(" 请选择供应商!"), row, LineBox::Supplier);
            move.to = headerWarehouse;
            break;
        case OneStepKind::Return:
            move.from = headerWarehouse;
            break;
        }
        if (priced) {
            if (line.price.isEmpty())
                line.price = QStringLiteral("0");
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
    if (document.number.isEmpty())
        throw inputRefusal(QStringLiteral("单据编号为空,不能保存!请先在“仓库模块设置”中设置%1的编号规则。")
                               .arg(oneStepTexts(kind).documentType));
    StockService(*m_database).checkMoves(moves, moveWords(kind));
    return checked;
}

void OneStepDocuments::store(const OneStepDocument& document, const std::vector<CheckedOneStepLine>& lines) const
{
    const StockService stock(*m_database);
    const QString date = storedDate(document);
    for (const CheckedOneStepLine& line : lines) {
        const QVariantList head = {
            document.serial,
            document.number,
            line.goods,
            document.handlerId,
        };
        const QVariant quantity = unitsOf(line.quantity);
        switch (document.kind) {
        case OneStepKind::Transfer:
            db::exec(*m_database,
                QStringLiteral(
                    "INSERT INTO 调拔单 (编号, 单据编号, 货物编号, 经办人编号, 调拔时间, 调拔数量, 原仓库编号,"
                    " 目标仓库编号, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                head + QVariantList { date, quantity, *line.from, *line.to, line.remark });
            stock.decreaseStock(line.goods, *line.from, line.quantity);
            stock.increaseStock(line.goods, *line.to, line.quantity);
            break;
        case OneStepKind::LendOut:
        case OneStepKind::BorrowIn: {
            const bool out = document.kind == OneStepKind::LendOut;
            const qint64 warehouse = out ? *line.from : *line.to;
            db::exec(*m_database,
                QStringLiteral("INSERT INTO %1 (编号, 单据编号, 货物编号, 经办人编号, %2, %3, 供应商编号, 仓库编号, "
                               "定单状况, 备注)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(out ? QStringLiteral("借出单") : QStringLiteral("借入单"),
                        out ? QStringLiteral("借出时间") : QStringLiteral("借入时间"),
                        out ? QStringLiteral("借出数量") : QStringLiteral("借入数量")),
                head + QVariantList { date, quantity, document.receiverId, warehouse, StatusDone, line.remark });
            if (out)
                stock.decreaseStock(line.goods, warehouse, line.quantity);
            else
                stock.increaseStock(line.goods, warehouse, line.quantity);
            break;
        }
        case OneStepKind::GoodsIn:
            db::exec(*m_database,
                QStringLiteral(
                    "INSERT INTO 入库单 (编号, 单据编号, 货物编号, 经办人编号, 送料人, 入库时间, 入库单价, 入库数量,"
                    " 供应商编号, 仓库编号, 定单状况, 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                head
                    + QVariantList { document.deliverer, date, unitsOf(line.price), quantity, line.supplierId, *line.to,
                        StatusDone, line.remark });
            stock.increaseStock(line.goods, *line.to, line.quantity);
            break;
        case OneStepKind::Return:
            db::exec(*m_database,
                QStringLiteral(
                    "INSERT INTO 退库单 (编号, 单据编号, 货物编号, 经办人编号, 退库时间, 退库单价, 退库数量, 仓库编号,"
                    " 备注) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                head + QVariantList { date, unitsOf(line.price), quantity, *line.from, line.remark });
            stock.decreaseStock(line.goods, *line.from, line.quantity);
            break;
        }
    }
}

} // namespace warehouse
