/*
 * Builds the parts a carrier's description is put together from: its fields, the row sources
 * behind pickers and company look-up, sender defaults, combo proxies, placeholders and record
 * lists. Nothing here touches a window or a database; the functions return plain values, apart
 * from two that change a vector the caller passes in. Field names tie the results together, so a
 * name in a column target, default or proxy must be spelled exactly as in the field table.
 * setClearedFields() belongs after fieldsFromTable(), whose marks it replaces.
 */
#include "waybill/carriers/CarrierBuilding.h"

namespace waybill::carriers {

// Keeps the table's row order and picks each field's kind by its name. The comparison is
// case-sensitive, and a name in notStored that matches no row is silently ignored.
std::vector<WaybillField> fieldsFromTable(std::initializer_list<BoxRow> rows, const QStringList& notStored)
{
    static const QStringList cleared = { QStringLiteral("sjname"), QStringLiteral("sjshi2"), QStringLiteral("sjdanwei"),
        QStringLiteral("sjdizhi"), QStringLiteral("sjtel1"), QStringLiteral("JJwuName") };
    std::vector<WaybillField> fields;
    for (const BoxRow& row : rows) {
        WaybillField f;
        f.name = QString::fromUtf8(row.name);
        f.box = QString::fromUtf8(row.box);
        f.design = row.design;
        if (f.name == QStringLiteral("JJname")) {
            f.kind = BoxKind::Combo;
            // WaybillWindow::fillLists() looks for this value when it hands out the sender names.
            f.items = ComboItems::SenderNames;
        } else if (f.name == QStringLiteral("sjdanwei")) {
            f.kind = BoxKind::Combo;
            // Gets no sender names; its list is filled only when the carrier's company look-up has
            // this field as its trigger.
            f.items = ComboItems::Unfilled;
        } else if (f.name == QStringLiteral("JJDizhi") || f.name == QStringLiteral("sjdizhi")) {
            f.kind = BoxKind::MultiLineText;
        } else if (f.name == QStringLiteral("JJnum")) {
            f.initialText = QStringLiteral("1");
        }
        f.stored = !notStored.contains(f.name);
        f.cleared = cleared.contains(f.name);
        fields.push_back(f);
    }
    return fields;
}

// Replaces the marks instead of adding to them: a field cleared by default but absent from names
// is kept after a print, and an empty list clears nothing.
void setClearedFields(std::vector<WaybillField>& fields, const QStringList& names)
{
    for (WaybillField& f : fields)
        f.cleared = names.contains(f.name);
}

// A picker hands back at most five results (see runPicker()), so its column list must not grow
// past five; this one uses four.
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

// The key column goes in front of the caller's columns, so four columns passed in become five
// read.
RowSource companyLookUp(const QStringList& columns, std::vector<ColumnTarget> targets)
{
    return RowSource { QStringLiteral("sjdanwei"), QStringLiteral("Basic_Khgl"),
        QStringList { QStringLiteral("单位名称") } + columns, QStringLiteral("单位名称"), QString(), QString(),
        std::move(targets) };
}

RowSource companyLookUp(const QString& phoneField, bool postcode)
{
    QStringList columns = { QStringLiteral("用户姓名1"), QStringLiteral("联系电话1"), QStringLiteral("市"),
        QStringLiteral("单位地址") };
    std::vector<ColumnTarget> targets = { { QStringLiteral("用户姓名1"), QStringLiteral("sjname") },
        { QStringLiteral("单位地址"), QStringLiteral("sjdizhi") }, { QStringLiteral("联系电话1"), phoneField },
        { QStringLiteral("市"), QStringLiteral("sjshi2") } };
    // Column and target are added together, making six columns. That is more than a picker could
    // return, but a look-up reads its row without one.
    if (postcode) {
        columns << QStringLiteral("邮编");
        targets.push_back({ QStringLiteral("邮编"), QStringLiteral("sjyoubian") });
    }
    return companyLookUp(columns, std::move(targets));
}

// With remarks = 2 the list starts with jjbeizhu1 and jjbeizhu2, each column feeding the field of
// the same name; 0 adds none.
std::vector<SenderDefault> senderDefaults(int remarks, const std::vector<SenderDefault>& more)
{
    std::vector<SenderDefault> defaults;
    for (int i = 1; i <= remarks; ++i)
        defaults.push_back({ QStringLiteral("jjbeizhu%1").arg(i), QStringLiteral("jjbeizhu%1").arg(i) });
    defaults.insert(defaults.end(),
        { { QStringLiteral("寄件人姓名"), QStringLiteral("JJname") },
            { QStringLiteral("寄件人姓名"), QStringLiteral("jjqianname") },
            { QStringLiteral("寄件人电话"), QStringLiteral("JJTel1") },
            { QStringLiteral("单位地址"), QStringLiteral("JJDizhi") },
            { QStringLiteral("单位名称"), QStringLiteral("JJDanwei") } });
    // The window applies defaults in list order, so an entry here overrides an earlier one for the
    // same field.
    defaults.insert(defaults.end(), more.begin(), more.end());
    return defaults;
}

// Both parameters have the same type, so swapping them compiles but gives each proxy the other's
// geometry.
std::vector<ComboProxy> comboProxies(const BoxGeometry& company, const BoxGeometry& senderName)
{
    return { { 0, QStringLiteral("sjdanwei"), QStringLiteral("代单位名称框移动,关闭微调时还原"), company },
        { 1, QStringLiteral("JJname"), QStringLiteral("代寄件人姓名框移动,关闭微调时还原"), senderName } };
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

// The two vectors must be distinct: a vector cannot insert a range of its own elements.
void append(std::vector<Placeholder>& list, const std::vector<Placeholder>& more)
{
    list.insert(list.end(), more.begin(), more.end());
}

// The select list has nine names for eight columns: jilutime comes first without a heading, and
// the rest follow the headings' order. Change both lists together, with no spaces after the
// commas, since split() does not trim.
RecordsLayout fullRecords(int radio, bool tickColumnShowsTime)
{
    return {
        .radio = radio,
        .selectList = QStringLiteral("jilutime,JJname,JJwuName,JJnum,sjname,sjshi2,sjdanwei,sjdizhi,sjtel1")
                          .split(QLatin1Char(',')),
        .tickColumnShowsTime = tickColumnShowsTime,
        .columns = { { QStringLiteral("寄件人姓名"), 1200 }, { QStringLiteral("内件物品"), 1000 },
            { QStringLiteral("数量"), 1000 }, { QStringLiteral("收件人姓名"), 1200 },
            { QStringLiteral("收件人城市"), 1200 }, { QStringLiteral("收件人单位"), 2000 },
            { QStringLiteral("收件人地址"), 2000 }, { QStringLiteral("收件人电话"), 2000 } },
    };
}

// JJnum and its heading are both left out, which keeps the remaining seven pairs aligned;
// tickColumnShowsTime stays at its default.
RecordsLayout recordsWithoutQuantity(int radio)
{
    return {
        .radio = radio,
        .selectList
        = QStringLiteral("jilutime,JJname,JJwuName,sjname,sjshi2,sjdanwei,sjdizhi,sjtel1").split(QLatin1Char(',')),
        .columns = { { QStringLiteral("寄件人姓名"), 1200 }, { QStringLiteral("内件物品"), 1000 },
            { QStringLiteral("收件人姓名"), 1200 }, { QStringLiteral("收件人城市"), 1200 },
            { QStringLiteral("收件人单位"), 2000 }, { QStringLiteral("收件人地址"), 2000 },
            { QStringLiteral("收件人电话"), 2000 } },
    };
}

} // namespace waybill::carriers
