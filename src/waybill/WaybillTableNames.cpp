/*
 * Holds the layout table's row letters and quotes names for SQL: a"b becomes "a""b", so an inner
 * quote does not end the name.
 */
#include "waybill/WaybillTableNames.h"

namespace waybill {

const QStringList& layoutRowLetters()
{
    static const QStringList letters
        = { QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("H"), QStringLiteral("W") };
    return letters;
}

QString quotedIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace waybill
