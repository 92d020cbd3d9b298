#pragma once

// The calendar window "日历表": a month calendar on which the operator picks a Gregorian date,
// that date in the lunar calendar beside it, and today's lunar date under the calendar.

#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLabel;

class Frm_RiLi : public QWidget {
    Q_OBJECT
public:
    explicit Frm_RiLi(QWidget* parent = nullptr);

    QFrame* Shape1 = nullptr;
    QLabel* Label1 = nullptr;
    QCalendarWidget* MonthView1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;

private slots:
    void MonthView1_SelChange();

private:
    void showSelectedDate();
};
