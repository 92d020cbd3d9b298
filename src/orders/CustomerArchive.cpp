/*
 * Keeps customer entries in one table and lists, filters, adds, replaces and deletes them. The
 * list queries and the single-entry load share one column list and go through read(), which fills
 * entries from result columns by position. Changing or deleting starts from a db::LoadedRow built
 * from texts read earlier, not from a bare key. A change stores a new row through save(), so the
 * entry gets a new key and any key held before it is stale.
 */
#include "orders/CustomerArchive.h"

#include "platform/DateText.h"
#include "platform/Nz.h"
#include "platform/db/Database.h"

namespace orders {

namespace {
    // read() takes columns by position: ID is 0, the time 1, the seven texts 2 to 8. Reordering
    // this list puts values into the wrong fields without an error.
    const QString SelectColumns
        = QStringLiteral("SELECT ID, 记录时间, 淘宝名, 客户姓名, QQ号, 手机号, 兴趣产品, 地址, 备注 "
                         "FROM Basic_khdagl");

    // Column names come only from this fixed list, never from typed text.
    QString columnName(ArchiveColumn column)
    {
        switch (column) {
        case ArchiveColumn::TaobaoName:
            return QStringLiteral("淘宝名");
        case ArchiveColumn::CustomerName:
            return QStringLiteral("客户姓名");
        case ArchiveColumn::QQ:
            return QStringLiteral("QQ号");
        case ArchiveColumn::Address:
            return QStringLiteral("地址");
        case ArchiveColumn::Products:
            return QStringLiteral("兴趣产品");
        case ArchiveColumn::None:
            break;
        }
        return {};
    }

    // The columns the archive's list shows, named by ID.
    const db::RowShape& archiveShape()
    {
        // These names must stand in the order in which loadedRow() lists its texts: the time
        // first, then the fields in ArchiveFields order.
        static const db::RowShape shape { QStringLiteral("Basic_khdagl"), QStringLiteral("ID"),
            { QStringLiteral("记录时间"), QStringLiteral("淘宝名"), QStringLiteral("客户姓名"), QStringLiteral("QQ号"),
                QStringLiteral("手机号"), QStringLiteral("兴趣产品"), QStringLiteral("地址"),
                QStringLiteral("备注") } };
        return shape;
    }
} // namespace

void createArchiveTables(db::Database& db)
{
    db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS Basic_khdagl (ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " 记录时间 TEXT, 淘宝名 TEXT COLLATE NOCASE, 客户姓名 TEXT COLLATE NOCASE, QQ号 TEXT,"
                              " 手机号 TEXT, 兴趣产品 TEXT, 地址 TEXT, 备注 TEXT)"));
}

CustomerArchive::CustomerArchive(db::Database& db)
    : m_db(db)
{
}

QString CustomerArchive::timeText(const QDateTime& time) { return platform::storedDateTimeText(time); }

std::vector<ArchiveEntry> CustomerArchive::read(const QString& sql, const QVariantList& params) const
{
    db::Statement st = m_db.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params.at(i));
    std::vector<ArchiveEntry> entries;
    while (st.step()) {
        ArchiveEntry e;
        e.id = st.columnInt64(0);
        e.recordTime = NzStr(st.columnValue(1));
        for (int k = 0; k < ArchiveFieldCount; ++k)
            e.fields[static_cast<size_t>(k)] = NzStr(st.columnValue(k + 2));
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<ArchiveEntry> CustomerArchive::all() const { return read(SelectColumns, {}); }

std::vector<ArchiveEntry> CustomerArchive::query(
    ArchiveColumn column, const QString& text, const QDateTime& start, const QDateTime& end) const
{
    QString sql = SelectColumns + QStringLiteral(" WHERE ");
    QVariantList params;
    // The pattern goes in ahead of the two times because read() binds the values in placeholder
    // order. With None, only the two time placeholders remain.
    if (column != ArchiveColumn::None) {
        sql += columnName(column) + QStringLiteral(" LIKE ?") + QLatin1String(db::LikeEscape) + QStringLiteral(" AND ");
        params << db::containsPattern(text);
    }
    // Times are compared as text, which follows time order because the stored form has fixed width
    // and its largest unit first: "2024-01-09 23:59:59" sorts before "2024-01-10 00:00:00". Both
    // ends are included.
    sql += QStringLiteral("记录时间 >= ? AND 记录时间 <= ?");
    params << timeText(start) << timeText(end);
    return read(sql, params);
}

int64_t CustomerArchive::save(const ArchiveFields& fields, const QDateTime& now)
{
    QVariantList params { timeText(now) };
    for (const QString& f : fields)
        params << f.trimmed();
    db::exec(m_db,
        QStringLiteral("INSERT INTO Basic_khdagl (记录时间, 淘宝名, 客户姓名, QQ号, 手机号, 兴趣产品, 地址, 备注)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        params);
    // Must directly follow the insert, as another insert on this connection would replace the key.
    return m_db.lastInsertId();
}

db::LoadedRow CustomerArchive::loadedRow(const ArchiveEntry& shown)
{
    QStringList texts { shown.recordTime };
    texts.append(QStringList(shown.fields.begin(), shown.fields.end()));
    return { archiveShape(), QVariant::fromValue<qint64>(shown.id), texts };
}

std::optional<db::LoadedRow> CustomerArchive::load(int64_t id) const
{
    const std::vector<ArchiveEntry> found
        = read(SelectColumns + QStringLiteral(" WHERE ID = ?"), { QVariant::fromValue<qint64>(id) });
    if (found.empty())
        return std::nullopt;
    return loadedRow(found.front());
}

int64_t CustomerArchive::change(const db::LoadedRow& loaded, const ArchiveFields& fields, const QDateTime& now)
{
    db::Transaction tx(m_db);
    // Removal comes first, so an entry that is gone or altered throws before anything is inserted,
    // and commit() is not reached.
    loaded.remove(m_db);
    const int64_t newId = save(fields, now);
    tx.commit();
    return newId;
}

void CustomerArchive::remove(const std::vector<db::LoadedRow>& loaded) { db::removeLoadedRows(m_db, loaded); }

} // namespace orders
