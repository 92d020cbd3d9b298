/*
 * Looks a Windows font name up in a fixed table and builds fonts from the family found. mappedFont
 * gets its family through mapFontFamily, so both give the same substitute for a name.
 */
#include "platform/FontMap.h"

#include <QHash>

namespace platform {

QString mapFontFamily(const QString& windowsName)
{
    // Built on the first call and only read afterwards. A key added with a capital letter would
    // never match, because the name is lowered before the lookup.
    static const QHash<QString, QString> map = {
        { QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC") },
        { QStringLiteral("新宋体"), QStringLiteral("Noto Serif CJK SC") },
        { QStringLiteral("仿宋"), QStringLiteral("Noto Serif CJK SC") },
        { QStringLiteral("仿宋_gb2312"), QStringLiteral("Noto Serif CJK SC") },
        { QStringLiteral("simsun"), QStringLiteral("Noto Serif CJK SC") },
        { QStringLiteral("nsimsun"), QStringLiteral("Noto Serif CJK SC") },
        { QStringLiteral("黑体"), QStringLiteral("Noto Sans CJK SC") },
        { QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC") },
        { QStringLiteral("simhei"), QStringLiteral("Noto Sans CJK SC") },
        { QStringLiteral("microsoft yahei"), QStringLiteral("Noto Sans CJK SC") },
        { QStringLiteral("楷体"), QStringLiteral("AR PL UKai CN") },
        { QStringLiteral("楷体_gb2312"), QStringLiteral("AR PL UKai CN") },
        { QStringLiteral("kaiti"), QStringLiteral("AR PL UKai CN") },
    };
    // Keys are lower case: Latin names are matched case-blind, as Windows matches font names.
    const QString key = windowsName.trimmed().toLower();
    const auto it = map.constFind(key);
    // A miss returns the name as it was passed, not the trimmed, lowered key.
    return it == map.constEnd() ? windowsName : it.value();
}

QFont mappedFont(const QString& windowsName, double pointSize, bool bold)
{
    QFont font(mapFontFamily(windowsName));
    // Qt accepts only point sizes above zero; 0 or less leaves the font at its default size.
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace platform
