#pragma once

// Finding a window's or page's controls the way a user tells them apart: by their object names,
// never through the members that hold them.

#include "report/FlexGrid.h"

#include <QString>
#include <QTest>
#include <QWidget>
#include <stdexcept>
#include <string>

namespace testsupport {

// The control named `name` (its object name) under `parent`; throws, failing the test, when
// there is none of that type.
template <class Control> Control* control(const QWidget* parent, const QString& name)
{
    auto* found = parent->findChild<Control*>(name);
    if (!found)
        throw std::runtime_error("no control " + name.toStdString() + " on " + parent->objectName().toStdString());
    return found;
}

// A mouse click on the grid's cell, on whatever shows it there (the heading row is the header),
// as the user clicks it; `twice` follows it with a double-click. The grid's window is shown.
inline void clickCell(report::FlexGrid* grid, int row, int col, bool twice = false)
{
    const QPoint centre = grid->cellRect(row, col).center();
    QWidget* target = grid->childAt(centre);
    if (!target)
        throw std::runtime_error("nothing shows cell " + std::to_string(row) + "," + std::to_string(col));
    const QPoint at = target->mapFrom(grid, centre);
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    if (twice)
        QTest::mouseDClick(target, Qt::LeftButton, {}, at);
}

} // namespace testsupport
