#pragma once

// How the program words an unexpected failure: where it came from (the error's source) and what
// it says (its description). The windows join the two with a handler's label, or without one.

#include <QString>
#include <exception>
#include <stdexcept>

namespace platform {

// The source given to failures of the program's own checks and to errors that name no source.
inline constexpr const char* ProgramErrorSource = "Quorvella";

// An error of the program's own that names its source and description itself. Subsystems derive
// their typed errors from it (an import failure names "Excel", say); the wording below then
// takes both from the error without knowing its class.
class SourcedError : public std::runtime_error {
public:
    SourcedError(const QString& source, const QString& description);

    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }

private:
    QString m_source;
    QString m_description;
};

struct ErrorText {
    QString source;
    QString description;
};

// Sources: the error's own for a SourcedError ("SQLite" for the database engine's db::DbError,
// "Excel" for workbook reading's office::WorkbookError), "Quorvella" for anything else.
ErrorText errorText(const std::exception& error);

// "<source><label><description>", the message of a handler that caught an unexpected failure.
QString labelledErrorMessage(const std::exception& error, const QString& label);
// "<source><description>", the message of the handlers that add no label.
QString plainErrorMessage(const std::exception& error);

} // namespace platform
