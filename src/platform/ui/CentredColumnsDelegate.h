#pragma once

// Draws the named columns of a record list centred; the others keep the default left alignment.

#include <QSet>
#include <QStyledItemDelegate>

namespace ui {

class CentredColumnsDelegate : public QStyledItemDelegate {
public:
    CentredColumnsDelegate(QSet<int> centredColumns, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_centred(std::move(centredColumns))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_centred.contains(index.column()))
            option->displayAlignment = Qt::AlignCenter;
    }

private:
    QSet<int> m_centred;
};

} // namespace ui
