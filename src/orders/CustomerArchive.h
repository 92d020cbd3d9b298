#pragma once

// The customer archive of table Basic_khdagl: a card file of customers, kept apart from the
// orders. Each entry carries the time it was saved or last changed (记录时间, text
// "yyyy-MM-dd HH:mm:ss") and is identified by its row key ID, so two entries saved within the
// same second stay two entries. Every value is bound; a change (delete, then insert) and a
// multi-row delete each run in one transaction. Throws db::DbError on engine failures.

#include "platform/db/LoadedRow.h"

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace orders {

// The seven text columns in the order of the entry boxes.
inline constexpr int ArchiveFieldCount = 7;
using ArchiveFields = std::array<QString, ArchiveFieldCount>; // 淘宝名, 客户姓名, QQ号, 手机号, 兴趣产品, 地址, 备注

struct ArchiveEntry {
    int64_t id = 0;
    QString recordTime; // "yyyy-MM-dd HH:mm:ss"
    ArchiveFields fields;
};

// The column a query searches in; None lists the whole period.
enum class ArchiveColumn { None, TaobaoName, CustomerName, QQ, Address, Products };

void createArchiveTables(db::Database& db);

class CustomerArchive {
public:
    explicit CustomerArchive(db::Database& db);

    // Every entry in the order the table keeps them.
    std::vector<ArchiveEntry> all() const;
    // The entries whose time lies in [start, end] (to the second) and, with a column chosen,
    // whose text in that column contains `text` (as typed; empty matches all).
    std::vector<ArchiveEntry> query(
        ArchiveColumn column, const QString& text, const QDateTime& start, const QDateTime& end) const;
    // Stores a new entry stamped `now`, each text trimmed; returns its key.
    int64_t save(const ArchiveFields& fields, const QDateTime& now);
    // An entry as a window shows it: its key, its time and its texts as the list shows them.
    static db::LoadedRow loadedRow(const ArchiveEntry& shown);
    // The entry `id` as it is now, none when there is no such entry.
    std::optional<db::LoadedRow> load(int64_t id) const;
    // Replaces the entry as loaded by a new one stamped `now` (both or neither); returns the new
    // key. Throws db::RecordChanged, writing nothing, when the entry is gone or not as loaded.
    int64_t change(const db::LoadedRow& loaded, const ArchiveFields& fields, const QDateTime& now);
    // Deletes these entries as loaded, all or none (db::RecordChanged when one is not as loaded).
    void remove(const std::vector<db::LoadedRow>& loaded);

    static QString timeText(const QDateTime& time);

private:
    std::vector<ArchiveEntry> read(const QString& sql, const QVariantList& params) const;

    db::Database& m_db;
};

} // namespace orders
