// The fuzz targets' shared ground: a Qt core application and a file of the process's own holding the input.
#pragma once

// What the fuzz targets share: a Qt core application for the readers that need one, and a file
// of this process's own holding the input, for readers that open a path.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzzing {

inline void startQt()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
}

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Writes the input to <temp>/qv-fuzz-<pid>.<suffix> and returns the path.
inline QString inputFile(const QByteArray& bytes, const char* suffix)
{
    const QString path = QDir::tempPath()
        + QStringLiteral("/qv-fuzz-%1.%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(suffix));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

// A package of the given entries, stored uncompressed so that the fuzzer reaches the XML.
QByteArray package(const std::initializer_list<std::pair<const char*, QByteArray>>& entries);

} // namespace fuzzing

#include "platform/office/Workbook.h"

namespace fuzzing {

// Asks every sheet for its cells as the import does, up to a bound on the cells asked.
inline void readAllCells(const office::Workbook& workbook)
{
    long asked = 0;
    for (const QString& name : workbook.sheetNames()) {
        const office::Sheet* sheet = workbook.sheet(name);
        if (!sheet)
            continue;
        const office::CellRange range = sheet->usedRange();
        for (int row = range.firstRow; row <= range.lastRow && asked < 200000; ++row) {
            for (int column = range.firstColumn; column <= range.lastColumn && asked < 200000; ++column, ++asked) {
                sheet->cellText(row, column);
                sheet->cellKind(row, column);
            }
        }
    }
}

} // namespace fuzzing
