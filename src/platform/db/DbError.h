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

    int code() const { return m_code; }
    const QString& message() const { return description(); }
    const QString& sql() const { return m_sql; }

private:
    int m_code;
    QString m_sql;
};

} // namespace db
