#pragma once

// The waybill records query: lists the printed-waybill records of one carrier for a period of days,
// optionally narrowed by a condition on the receiver, from the live database or from a backup opened
// read-only, and deletes the records whose rows the operator ticks. Controls carry the names the
// rest of the program knows them by. The rules live in WaybillRecordQuery.
//
// The window remembers which carrier and which database filled its list, so a delete reaches only
// the records listed: never a backup, never another carrier's table.

#include "platform/db/Session.h"
#include "waybill/WaybillRecordQuery.h"

#include <QDialog>
#include <array>
#include <vector>

class QCheckBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ui {
class RecordListView;
}

namespace waybill {

class Frm_CXdata : public QDialog {
    Q_OBJECT
public:
    explicit Frm_CXdata(const platform::Session& session, QWidget* parent = nullptr);

    QFrame* XPFrame1;
    QFrame* XPFrame4;
    QCheckBox* Check2;
    QLabel* Label11;
    QListWidget* fileBackup;
    QGroupBox* XPFrame2;
    std::vector<QRadioButton*> XPRadioButton1; // one per carrier, in the order of their radios
    QGroupBox* XPFrame3;
    QRadioButton* XPRadioButton2;
    QRadioButton* XPRadioButton3;
    QRadioButton* XPRadioButton4;
    std::array<QLabel*, 11> Label1 {}; // members 0, 9 and 10
    QLineEdit* Txt_CXtj;
    QDateEdit* DTPicker2;
    QDateEdit* DTPicker3;
    QPushButton* Comd_CXData;
    QPushButton* XPBu数据删除;
    QPushButton* Command5;
    ui::RecordListView* ListView1;

    // The backup file of history queries ("" for the live database).
    const QString& historyDatabaseFile() const { return m_historyDatabaseFile; }
    // What the list shows now.
    const WaybillListing& listing() const { return m_listing; }

    // The handlers, connected by pointer (the delete button's name is no moc identifier).
    void Check2_Click();
    void Comd_CXData_Click();
    void Txt_CXtj_Change();
    void XPBu数据删除_Click();
    void Command5_Click();

private:
    void buildControls();
    int chosenCarrier() const;
    ReceiverCondition chosenCondition() const;
    void showColumns(const RecordQueryLayout& layout);

    QString m_historyDatabaseFile;
    WaybillListing m_listing;
    // The session whose shared connection this window reads and writes.
    const platform::Session& m_session;
};

// Opens the records query modally over `parent` and returns when it has closed. While one is open,
// another call brings it to the front instead of opening a second.
void openWaybillRecordsQuery(const platform::Session& session, QWidget* parent = nullptr);

} // namespace waybill
