#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace report {

// An up-down stepper bound to a read-only text box: two small arrow buttons that step a value
// between a minimum and a maximum and keep the box's text equal to it.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* buddy, int minimum, int maximum, int value, QWidget* parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setMaximum(int maximum);

    QToolButton* upButton() const { return m_up; }
    QToolButton* downButton() const { return m_down; }

signals:
    void valueChanged(int value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_min;
    int m_max;
    int m_value;
};

} // namespace report
