#pragma once

#include "platform/ErrorText.h"

#include <QString>

namespace db {

// An engine failure: the engine's result code, its message and the statement it came from.
// Bound values are never part of it, so an error text can be shown or logged safely. Its source,
// when shown, is "SQLite".
class DbError : public platform::SourcedError {
public:
    DbError(int code, const QString& message, const QString& sql = {});

    // The engine's extended result code (SQLITE_BUSY_SNAPSHOT, SQLITE_IOERR_LOCK …) and its
    // primary code, the low byte (SQLITE_BUSY, SQLITE_IOERR …).
    int code() const { return m_code; }
    int primaryCode() const { return m_code & 0xff; }
    // Another connection or program holds what the statement needed: SQLITE_BUSY or SQLITE_LOCKED
    // in any of their extended forms.
    bool isBusy() const;
    const QString& message() const { return description(); }
    const QString& sql() const { return m_sql; }

private:
    int m_code;
    QString m_sql;
};

} // namespace db
