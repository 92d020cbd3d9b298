// The table the print library tests hand over: a title, four headings and numbered records.
#pragma once

// The table that the library tests hand over, shared by the test program and the host program:
// a title, four headings and numbered records.

#include <QString>
#include <QStringList>

#include <functional>

namespace quillontest {

inline const char* tableTitle() { return "库存查询"; }

inline QStringList tableHeadings()
{
    return { QStringLiteral("货物编号"), QStringLiteral("货物名称"), QStringLiteral("库存数量"),
        QStringLiteral("存放仓库") };
}

inline QStringList tableRow(int record)
{
    return { QStringLiteral("HW%1").arg(record, 4, 10, QLatin1Char('0')), QStringLiteral("螺丝刀%1号").arg(record),
        QString::number(record * 3), QStringLiteral("一号库") };
}

// Hands the table to the library's functions: the headings, then `records` records.
inline void sendTable(int records, const std::function<void()>& clear, const std::function<void(int)>& width,
    const std::function<void(const char*)>& add)
{
    clear();
    width(int(tableHeadings().size()));
    for (const QString& heading : tableHeadings())
        add(heading.toUtf8().constData());
    for (int r = 1; r <= records; ++r) {
        for (const QString& cell : tableRow(r))
            add(cell.toUtf8().constData());
    }
}

} // namespace quillontest
