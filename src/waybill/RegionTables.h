#pragma once

// The region tables the sender-address pick lists of the express print settings read: povince
// (a province's name and key), city (a city's name, key and its province's key in father) and area
// (a district's name and its city's key in father). All keys are texts. A database that lacks
// povince gets the three tables, seeded from the data file shipped with the program
// (resources/waybill/行政区划.txt); nothing else writes them, and a database that has them is left
// as it is, so a shop's own rows stay.
//
// The data file is plain UTF-8 text: "[name]" starts a province; each line under it names one of
// its cities, followed after a colon by the city's districts, separated by blanks. Lines starting
// with "#" and blank lines are skipped.

#include <QString>
#include <QStringList>

#include <vector>

namespace db {
class Database;
}

namespace waybill {

struct RegionCity {
    QString name;
    QStringList districts;
};

struct RegionProvince {
    QString name;
    std::vector<RegionCity> cities;
};

// The shipped data file.
QString regionDataPath();

// The provinces of a data text, in file order. Throws platform::SourcedError naming the line for
// a city before the first province, an empty name, or an unclosed "[".
std::vector<RegionProvince> parseRegionData(const QString& text);

// Reads and parses the file; throws platform::SourcedError when it cannot be read or parsed.
std::vector<RegionProvince> readRegionData(const QString& path);

// Writes the provinces into empty region tables, keys numbered in file order: provinces from 1,
// cities and districts each from 1 across the whole file. Throws db::DbError.
void seedRegionTables(db::Database& database, const std::vector<RegionProvince>& provinces);

// Makes the three tables, seeded from the shipped file, when povince is missing.
void createRegionTables(db::Database& database);

} // namespace waybill
