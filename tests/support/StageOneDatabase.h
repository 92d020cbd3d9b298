#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// A database file as the program's first release left it: 1 KiB pages, no schema version
// (user_version 0), the tables of that release with the admin user, in write-ahead-log mode.
void makeStageOneDatabase(const QString& path);

// The names of the tables in the file at `path`, sorted.
QStringList tableNames(const QString& path);
// Every row of the given tables (all when none are given), one line each, table by table: for
// checking that a copy lost nothing.
QString allRows(const QString& path, const QStringList& tables = {});

} // namespace testsupport
