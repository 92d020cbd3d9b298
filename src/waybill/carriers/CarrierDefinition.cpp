/*
 * Answers lookups on a carrier description by scanning its lists from the front, so the first
 * entry with a name wins. A lookup that finds nothing gives null, 0 or the name itself. The
 * pointers returned point into those lists and hold only while the definition lives and the lists
 * are unchanged. The ranges that addressPlaceholders sets up are cut from a box's text by
 * placeholderValue.
 */
#include "waybill/carriers/CarrierDefinition.h"

namespace waybill {

const WaybillField* CarrierDefinition::field(const QString& fieldName) const
{
    for (const WaybillField& f : fields) {
        if (f.name == fieldName)
            return &f;
    }
    return nullptr;
}

QString CarrierDefinition::fieldLabel(const QString& fieldName) const
{
    for (const Placeholder& placeholder : placeholders) {
        if (placeholder.field != fieldName)
            continue;
        QString label = placeholder.text;
        label.remove(QLatin1Char('#'));
        // Trailing digits go one at a time, so "#收件地址1#" becomes "收件地址1" and then "收件地址". A
        // placeholder made only of digits ends up empty, and the search goes on.
        while (!label.isEmpty() && label.back().isDigit())
            label.chop(1);
        if (!label.isEmpty())
            return label;
    }
    return fieldName;
}

int CarrierDefinition::position(const QString& fieldName) const
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name == fieldName)
            return int(i) + 1;
    }
    return 0;
}

QStringList CarrierDefinition::clearedFields() const
{
    QStringList names;
    for (const WaybillField& f : fields) {
        if (f.cleared)
            names << f.name;
    }
    return names;
}

QStringList CarrierDefinition::storedFields() const
{
    QStringList names;
    for (const WaybillField& f : fields) {
        if (f.stored)
            names << f.name;
    }
    return names;
}

const ComboProxy* CarrierDefinition::proxyFor(const QString& fieldName) const
{
    for (const ComboProxy& p : proxies) {
        if (p.field == fieldName)
            return &p;
    }
    return nullptr;
}

Side sideOf(const QString& fieldName)
{
    // The comparison is case-sensitive, and any name without the prefix, an unknown one included,
    // counts as the sender's.
    return fieldName.startsWith(QStringLiteral("sj")) ? Side::Receiver : Side::Sender;
}

const QStringList& provinceNames()
{
    static const QStringList names = { QStringLiteral("安徽"), QStringLiteral("北京"), QStringLiteral("福建"),
        QStringLiteral("甘肃"), QStringLiteral("广东"), QStringLiteral("广西"), QStringLiteral("贵州"),
        QStringLiteral("海南"), QStringLiteral("河北"), QStringLiteral("河南"), QStringLiteral("黑龙江"),
        QStringLiteral("湖北"), QStringLiteral("湖南"), QStringLiteral("吉林"), QStringLiteral("江苏"),
        QStringLiteral("辽宁"), QStringLiteral("内蒙古"), QStringLiteral("宁夏"), QStringLiteral("山东"),
        QStringLiteral("山西"), QStringLiteral("陕西"), QStringLiteral("上海"), QStringLiteral("四川"),
        QStringLiteral("天津"), QStringLiteral("新疆"), QStringLiteral("云南"), QStringLiteral("浙江"),
        QStringLiteral("重庆"), QStringLiteral("台湾"), QStringLiteral("西藏"), QStringLiteral("青海") };
    return names;
}

std::vector<Placeholder> addressPlaceholders(const QString& stem, const QString& field)
{
    // An address of 40 characters splits into 16, 16 and 8; the last part has no upper limit, so
    // nothing is cut off.
    return { { stem + QStringLiteral("1#"), field, 1, 16 }, { stem + QStringLiteral("2#"), field, 17, 32 },
        { stem + QStringLiteral("3#"), field, 33, 0 } };
}

QString printJobTitle(const CarrierDefinition& carrier, const QHash<QString, QString>& fieldTexts)
{
    // Every carrier keeps the receiver's name in the box of this name.
    const QString receiver = fieldTexts.value(QStringLiteral("sjname")).simplified();
    // simplified() has trimmed the ends and folded line breaks into single spaces, so a name of
    // blanks alone leaves no trailing space in the title.
    return receiver.isEmpty() ? carrier.name : carrier.name + QLatin1Char(' ') + receiver;
}

QString placeholderValue(const Placeholder& placeholder, const QString& boxText)
{
    // Count characters as the operator sees them: a character outside the basic plane is one.
    const QList<uint> characters = boxText.toUcs4();
    // From here the range is zero-based with an exclusive end: characters 17 to 32 of a
    // 20-character text give first 16 and end 20, so four characters. A firstChar below 1 counts
    // as 1.
    const qsizetype first = std::max(placeholder.firstChar, 1) - 1;
    if (first >= characters.size())
        return {};
    const qsizetype end
        = placeholder.lastChar > 0 ? std::min<qsizetype>(placeholder.lastChar, characters.size()) : characters.size();
    // Catches a range whose lastChar lies before its firstChar, such as 5 to 3.
    if (end <= first)
        return {};
    const QList<uint> piece = characters.mid(first, end - first);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(piece.constData()), piece.size());
}

} // namespace waybill
