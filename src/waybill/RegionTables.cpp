/*
 * Fills the province, city and district tables from a text file when povince is missing. The file
 * is parsed completely into nested provinces, cities and districts before the database is changed,
 * and a malformed line stops the work with its number in the message. Seeding then walks that tree
 * and links each row to its parent through a generated key.
 */
#include "waybill/RegionTables.h"

#include "platform/DataFolder.h"
#include "platform/ErrorText.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QRegularExpression>

namespace waybill {

namespace {

    const QString DataSource = QStringLiteral("行政区划");

    // Marked noreturn because parseRegionData() relies on it to leave: the code after each call
    // assumes that the check has passed.
    [[noreturn]] void refuseLine(int lineNumber, const QString& why)
    {
        throw platform::SourcedError(DataSource, QStringLiteral("第%1行%2").arg(lineNumber).arg(why));
    }

} // namespace

QString regionDataPath() { return platform::resourcePath(QStringLiteral("waybill/行政区划.txt")); }

std::vector<RegionProvince> parseRegionData(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    std::vector<RegionProvince> provinces;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return that a file with Windows line ends leaves
        // after the split at the line feed.
        const QString line = lines[i].trimmed();
        const int lineNumber = i + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                refuseLine(lineNumber, QStringLiteral("的省份名缺少“]”"));
            // Drops the two brackets: "[AB]" has 4 characters, and 2 are taken from position 1. A
            // lone "[" has already been refused for its missing end, and "[]" gives an empty name.
            const QString name = line.mid(1, line.size() - 2).trimmed();
            if (name.isEmpty())
                refuseLine(lineNumber, QStringLiteral("的省份名为空"));
            provinces.push_back({ name, {} });
            continue;
        }
        // Also guards the back() at the end of the loop, which needs at least one province.
        if (provinces.empty())
            refuseLine(lineNumber, QStringLiteral("的城市不属于任何省份"));
        // Just the first colon divides the line. Without one the whole line is the city's name and
        // its district list stays empty.
        const int colon = line.indexOf(QLatin1Char(':'));
        RegionCity city;
        city.name = (colon < 0 ? line : line.left(colon)).trimmed();
        if (city.name.isEmpty())
            refuseLine(lineNumber, QStringLiteral("的城市名为空"));
        if (colon >= 0)
            city.districts = line.mid(colon + 1).split(blanks, Qt::SkipEmptyParts);
        provinces.back().cities.push_back(std::move(city));
    }
    return provinces;
}

std::vector<RegionProvince> readRegionData(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::SourcedError(DataSource, QStringLiteral("无法读取文件 %1：%2").arg(path, file.errorString()));
    return parseRegionData(QString::fromUtf8(file.readAll()));
}

void seedRegionTables(db::Database& database, const std::vector<RegionProvince>& provinces)
{
    // One transaction spans all three tables, so a failed insert does not leave cities or
    // districts cut off part-way.
    db::Transaction tx(database);
    db::Statement province
        = database.prepare(QStringLiteral("INSERT INTO povince (provinceID, province) VALUES (?, ?)"));
    db::Statement city = database.prepare(QStringLiteral("INSERT INTO city (cityID, city, father) VALUES (?, ?, ?)"));
    db::Statement area = database.prepare(QStringLiteral("INSERT INTO area (areaID, area, father) VALUES (?, ?, ?)"));
    // The counters are not restarted for a new parent, which keeps every key unique in its table.
    // If the first province has two cities, the first city of the second gets cityID 3 and father
    // 2.
    int provinceKey = 0;
    int cityKey = 0;
    int areaKey = 0;
    for (const RegionProvince& p : provinces) {
        const QString provinceID = QString::number(++provinceKey);
        province.bind(1, provinceID).bind(2, p.name).exec();
        // Each statement is prepared once and reset after every run, ready for the next row's
        // values.
        province.reset();
        for (const RegionCity& c : p.cities) {
            const QString cityID = QString::number(++cityKey);
            city.bind(1, cityID).bind(2, c.name).bind(3, provinceID).exec();
            city.reset();
            for (const QString& district : c.districts) {
                area.bind(1, QString::number(++areaKey)).bind(2, district).bind(3, cityID).exec();
                area.reset();
            }
        }
    }
    tx.commit();
}

void createRegionTables(db::Database& database)
{
    // The presence of povince alone decides, whatever it holds; city and area are not looked at.
    if (db::scalar(database, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'povince'")))
        return;
    // The file is read before anything is made, so a missing file leaves no empty tables behind
    // that a later start would take for seeded ones.
    const std::vector<RegionProvince> provinces = readRegionData(regionDataPath());
    // povince has just been found missing and is created outright, while the other tables and the
    // indexes may exist already and are then kept.
    database.execute(QStringLiteral("CREATE TABLE povince (provinceID TEXT, province TEXT);"
                                    "CREATE TABLE IF NOT EXISTS city (cityID TEXT, city TEXT, father TEXT);"
                                    "CREATE TABLE IF NOT EXISTS area (areaID TEXT, area TEXT, father TEXT);"
                                    "CREATE INDEX IF NOT EXISTS city_father ON city (father);"
                                    "CREATE INDEX IF NOT EXISTS city_name ON city (city);"
                                    "CREATE INDEX IF NOT EXISTS area_father ON area (father);"));
    seedRegionTables(database, provinces);
}

} // namespace waybill
