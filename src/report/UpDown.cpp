/*
 * Steps a bounded number with two arrow buttons and writes it to a text box. Button clicks and a
 * lowered maximum both pass through setValue, which clamps, updates the box and signals real
 * changes.
 */
#include "report/UpDown.h"

#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

namespace report {

UpDown::UpDown(QLineEdit* buddy, int minimum, int maximum, int value, QWidget* parent)
    : QWidget(parent)
    , m_buddy(buddy)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
    , m_min(minimum)
    , m_max(maximum)
    , m_value(value)
{
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAutoRepeat(true);
    m_down->setAutoRepeat(true);
    m_up->setFocusPolicy(Qt::NoFocus);
    m_down->setFocusPolicy(Qt::NoFocus);
    connect(m_up, &QToolButton::clicked, this, [this] { setValue(m_value + 1); });
    connect(m_down, &QToolButton::clicked, this, [this] { setValue(m_value - 1); });
    if (m_buddy)
        m_buddy->setText(QString::number(m_value));
}

void UpDown::setValue(int value)
{
    // std::clamp needs an upper bound not below the lower one; with minimum 0 and maximum -1 the
    // value becomes 0.
    value = std::clamp(value, m_min, std::max(m_min, m_max));
    // The text is written before the equality test, so the box is refreshed even when the value
    // stays the same.
    if (m_buddy)
        m_buddy->setText(QString::number(value));
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

void UpDown::setMaximum(int maximum)
{
    m_max = maximum;
    if (m_value > std::max(m_min, m_max))
        setValue(m_max);
}

void UpDown::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // An odd height gives the spare pixel to the lower button: 19 splits into 9 and 10.
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

} // namespace report
