// The print library's preview windows as a test sees them, as static core or as libquillon.so.
#pragma once

// The library's preview windows as a test sees them, whether the library runs as its static core
// or as libquillon.so loaded by name: the open ones, closing them, and the table the one open
// preview lists.

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>

namespace quillontest {

// The visible preview windows, whoever made them.
inline QList<QWidget*> previews()
{
    QList<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QStringLiteral("数据打印"))
            out << w;
    }
    return out;
}

// Closes them and lets them go.
inline void closePreviews()
{
    for (QWidget* w : previews())
        w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The headings and rows the one open preview's list shows; empty unless exactly one is open.
inline QList<QStringList> shownTable()
{
    QList<QStringList> table;
    const QList<QWidget*> open = previews();
    if (open.size() != 1)
        return table;
    auto* list = open.front()->findChild<QAbstractItemView*>();
    if (!list)
        return table;
    const QAbstractItemModel* model = list->model();
    QStringList heads;
    for (int c = 0; c < model->columnCount(); ++c)
        heads << model->headerData(c, Qt::Horizontal).toString();
    table << heads;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data().toString();
        table << row;
    }
    return table;
}

} // namespace quillontest
