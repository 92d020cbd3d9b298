#pragma once

// The order query window: lists the orders of a period and status from the live database or from
// a backup copy, shows their totals, and hands the listed orders to the Excel export and to the
// report print dialog. Controls carry the names the rest of the program knows them by.

#include "orders/OrderQuery.h"
#include "orders/OrderReport.h"
#include "platform/db/Session.h"

#include <QDateTime>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace report {
class FlexGrid;
}

namespace orders {

class Frm_ChaXdata : public QWidget {
    Q_OBJECT
public:
    explicit Frm_ChaXdata(const platform::Session& session, QWidget* parent = nullptr);

    QFrame* XPFrame1;
    QFrame* XPFrame4;
    QCheckBox* Check2;
    QLabel* Label11;
    QListWidget* fileBackup;
    QGroupBox* XPFrame2;
    std::array<QRadioButton*, 5> XPRadioButton1 {};
    QLabel* LabelStart;
    QLabel* LabelEnd;
    QDateEdit* DTPicker2;
    QDateEdit* DTPicker3;
    std::array<QLabel*, 5> Label1 {};
    QComboBox* Combo1;
    QLineEdit* Text_Sumjq;
    QLineEdit* Text_sfyf;
    QLineEdit* Text_SumNum;
    QPushButton* Comd_ChaX;
    QPushButton* XPButton1;
    QPushButton* XPBut_Print;
    QPushButton* Command5;
    QFrame* Frame4;
    report::FlexGrid* MSFGrid1;

    // The history database in use ("" for the live one).
    const QString& historyFileName() const { return m_historyFileName; }

    // The day the periods 当天, 当月 and 当年 and the report's date are counted from.
    std::function<QDate()> QueryToday = [] { return QDate::currentDate(); };

public slots:
    void XPRadioButton1_Click(int index);
    void Check2_Click();
    void Comd_ChaX_Click();
    void XPButton1_Click();
    void XPBut_Print_Click();
    void Command5_Click();

private:
    void buildControls();
    void setUpGrid();
    void showRows(report::GridTexts&& cells);
    void showTotals(const orders::OrderTotals& totals);
    orders::QueryPeriod chosenPeriod() const;
    void reportFailure(const std::exception& error);

    QString m_historyFileName;
    // The session whose shared connection this window reads and writes.
    const platform::Session& m_session;
};

} // namespace orders
