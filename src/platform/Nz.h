#pragma once

#include <QString>
#include <QVariant>

// A database value as text: Null becomes "" (NzStr) or "0" (NzNumStr); numbers keep their
// ordinary form, so 12 and 12.0 both read "12".
QString NzStr(const QVariant& value);
QString NzNumStr(const QVariant& value);

// Strips blanks (spaces only, not tabs or line breaks) from both ends, as typed names, passwords
// and report titles are compared and stored.
QString trimBlanks(const QString& text);
