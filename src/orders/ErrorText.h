#pragma once

// How the orders windows word a failure: where it came from (the error's source) and what it says
// (its description). The windows join the two with their own label, as each handler's message does.

#include <QString>
#include <exception>

namespace orders {

struct ErrorText {
    QString source;
    QString description;
};

// Sources: "SQLite" for the database engine, "Excel" for workbook reading and the import,
// "Quorvella" for the program's own checks (a payment time that is no date, a key that is no number).
ErrorText errorText(const std::exception& error);

// "<source><label><description>", the message of a handler that caught an unexpected failure.
QString labelledErrorMessage(const std::exception& error, const QString& label);
// "<source><description>", the message of the workbook reads.
QString plainErrorMessage(const std::exception& error);

} // namespace orders
