#include "waybill/carriers/CarrierBuilding.h"

namespace waybill::carriers {

std::vector<WaybillField> fieldsFromTable(std::initializer_list<BoxRow> rows, const QStringList& notStored)
{
    static const QStringList cleared = { QStringLiteral("sjname"), QStringLiteral("sjshi2"),
        QStringLiteral("sjdanwei"), QStringLiteral("sjdizhi"), QStringLiteral("sjtel1"), QStringLiteral("JJwuName") };
    std::vector<WaybillField> fields;
    for (const BoxRow& row : rows) {
        WaybillField f;
        f.name = QString::fromUtf8(row.name);
        f.box = QString::fromUtf8(row.box);
        f.design = row.design;
        if (f.name == QStringLiteral("JJname")) {
            f.kind = BoxKind::Combo;
            f.items = ComboItems::SenderNames;
        } else if (f.name == QStringLiteral("sjdanwei")) {
            f.kind = BoxKind::Combo;
            f.items = ComboItems::Unfilled;
        } else if (f.name == QStringLiteral("JJDizhi") || f.name == QStringLiteral("sjdizhi")) {
            f.kind = BoxKind::MultiLineText;
        }
        f.stored = !notStored.contains(f.name);
        f.cleared = cleared.contains(f.name);
        fields.push_back(f);
    }
    return fields;
}

RowSource goodsPicker(std::vector<ColumnTarget> targets)
{
    return RowSource { QStringLiteral("JJwuName"), QStringLiteral("物品"),
        { QStringLiteral("物品编号"), QStringLiteral("物品名称"), QStringLiteral("物品数量"), QStringLiteral("备注") },
        QString(), QStringLiteral("物品编号"), QStringLiteral("请选择寄件物品"), std::move(targets) };
}

RowSource orderReceiverPicker()
{
    return RowSource { QStringLiteral("sjname"), QStringLiteral("Basic_Khgl"),
        { QStringLiteral("收货人姓名"), QStringLiteral("联系手机"), QStringLiteral("收货地址") }, QString(), QString(),
        QStringLiteral("请选择出库货物"),
        { { QStringLiteral("收货人姓名"), QStringLiteral("sjname") },
            { QStringLiteral("收货地址"), QStringLiteral("sjdizhi") },
            { QStringLiteral("联系手机"), QStringLiteral("sjtel1") } } };
}

RowSource companyLookUp(QStringList columns, std::vector<ColumnTarget> targets)
{
    return RowSource { QStringLiteral("sjdanwei"), QStringLiteral("Basic_Khgl"), std::move(columns),
        QStringLiteral("单位名称"), QString(), QString(), std::move(targets) };
}

QStringList layoutOrder(const std::vector<WaybillField>& fields)
{
    QStringList order;
    for (const WaybillField& f : fields)
        order << f.name;
    return order;
}

Placeholder wholeBox(const char* text, const char* field)
{
    return Placeholder { QString::fromUtf8(text), QString::fromUtf8(field), 1, 0 };
}

void append(std::vector<Placeholder>& list, const std::vector<Placeholder>& more)
{
    list.insert(list.end(), more.begin(), more.end());
}

} // namespace waybill::carriers
