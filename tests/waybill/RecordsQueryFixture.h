// A fresh database with the carriers' record tables, records added and a backup left as the command does.
#pragma once

// A fresh database with the record tables of the carriers built so far, and helpers that add
// records, make the record table of a carrier not built yet from the query's own column list, and
// leave a backup in Backup/ as the backup command does.

#include "platform/db/Backups.h"
#include "platform/db/Database.h"
#include "platform/db/Maintenance.h"
#include "support/AppFixture.h"
#include "waybill/WaybillRecordQuery.h"
#include "waybill/WaybillSchema.h"

#include <QDir>
#include <QHash>
#include <QVariant>

#include <cstdint>

namespace waybilltest {

// Carrier radios, numbered as the window's buttons are.
enum QueryCarrier { 申通快递 = 0, 汇通快运, 圆通速递, 顺丰速运, EMS国内特快, 韵达快运, 申通到付, 申通淘宝 };

class RecordsQueryFixture : public testsupport::AppFixture {
protected:
    // One record at `time` with the named columns (Null where not given); returns its id.
    std::int64_t addRecord(
        int carrier, const QString& time, const QHash<QString, QVariant>& columns = {}, db::Database* into = nullptr)
    {
        db::Database& database = into ? *into : db();
        QStringList names { QStringLiteral("jilutime") };
        QVariantList values { time };
        for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
            names << waybill::quotedIdentifier(it.key());
            values << it.value();
        }
        db::exec(database,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(waybill::quotedIdentifier(waybill::queryCarrierName(carrier)), names.join(QStringLiteral(", ")),
                    QStringLiteral("?, ").repeated(values.size() - 1) + QStringLiteral("?")),
            values);
        return database.lastInsertId();
    }

    // The record table of a carrier whose waybill window is not built yet: the key and the
    // columns the query reads. A carrier with its window has its table already.
    void makeRecordTable(int carrier)
    {
        QStringList columns { QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT") };
        const QStringList selectList = waybill::recordQueryLayouts().at(size_t(carrier)).selectList;
        for (const QString& column : selectList)
            columns << waybill::quotedIdentifier(column) + QStringLiteral(" TEXT");
        db().execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                         .arg(waybill::quotedIdentifier(waybill::queryCarrierName(carrier)),
                             columns.join(QStringLiteral(", "))));
    }

    int recordCount(int carrier, db::Database* in = nullptr)
    {
        return db::scalar(in ? *in : db(),
            QStringLiteral("SELECT count(*) FROM %1")
                .arg(waybill::quotedIdentifier(waybill::queryCarrierName(carrier))))
            ->toInt();
    }

    std::vector<std::int64_t> recordIds(int carrier)
    {
        std::vector<std::int64_t> ids;
        db::Statement statement = db().prepare(QStringLiteral("SELECT id FROM %1 ORDER BY id")
                                                   .arg(waybill::quotedIdentifier(waybill::queryCarrierName(carrier))));
        while (statement.step())
            ids.push_back(statement.columnInt64(0));
        return ids;
    }

    // A backup of the live database as it stands, in Backup/ under `name`.
    void makeBackup(const QString& name)
    {
        QDir().mkpath(db::backupFolderPath());
        db::backupTo(db(), db::backupFolderPath() + QLatin1Char('/') + name);
    }
};

} // namespace waybilltest
