#pragma once

// The names the waybill tables are written with: the layout table's row letters and the quoting
// of a table or column name taken from a carrier definition.

#include <QString>
#include <QStringList>

namespace waybill {

// The layout table's row letters, in the order the rows are added: Left, Top, Height, Width.
const QStringList& layoutRowLetters();
// An SQL identifier in double quotes, inner quotes doubled.
QString quotedIdentifier(const QString& name);

} // namespace waybill
