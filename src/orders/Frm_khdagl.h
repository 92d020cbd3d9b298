#pragma once

// The customer archive "客户档案管理": lists the entries of Basic_khdagl, finds them by a period
// of entry time and optionally by part of one text column, adds entries, changes the clicked
// entry and deletes the ticked ones. The rules live in CustomerArchive; this window reads the
// boxes, calls it and shows the outcome.

#include "orders/CustomerArchive.h"
#include "platform/db/Session.h"

#include <QDateTime>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimeEdit;

namespace ui {
class RecordListView;
}

namespace orders {

struct RecordButtons;

// The window needs no signals of its own; its handlers are plain members connected by pointer.
class Frm_khdagl : public QWidget {
public:
    // `now` replaces the clock before the window loads its default period from it.
    explicit Frm_khdagl(
        const platform::Session& session, QWidget* parent = nullptr, std::function<QDateTime()> now = {});

    // The time an entry is saved or changed at, whose day is also the default period.
    std::function<QDateTime()> ArchiveNow = [] { return QDateTime::currentDateTime(); };

    // The seven entry boxes (淘宝名, 客户姓名, QQ号, 手机号, 兴趣产品, 地址, 备注) by index.
    QString fieldText(int index) const;
    void setFieldText(int index, const QString& text);

    QFrame* XPFrame2;
    QTabWidget* SSTab1;
    QLabel* LabKh11;
    ui::RecordListView* ListView1;

    // Entry page "新增记录".
    QFrame* Frame4;
    std::array<QWidget*, ArchiveFieldCount> Text_kh {}; // 3 and 6 multi-line, the others single-line
    std::array<QLabel*, ArchiveFieldCount> LabKh {};
    // Hidden: the key of the entry clicked last, from which 修改 finds it.
    QLineEdit* Text_temp;
    QPushButton* XPBut_XinZhen;
    QPushButton* XPBut_BaoC;
    QPushButton* XPBut_XiuGai;
    QPushButton* Comd_Del;
    QPushButton* Command4;

    // Query page "查询记录".
    QFrame* XPFrame3;
    QDateEdit* DTP_QSrq;
    QTimeEdit* DTP_QSsj;
    QDateEdit* DTP_JZrq;
    QTimeEdit* DTP_JZsj;
    QRadioButton* XPRadioButton2; // 淘宝名
    QRadioButton* XPRadioButton3; // 客户姓名
    QRadioButton* XPRadioButton4; // QQ号
    QRadioButton* XPRadioButton1; // 地址
    QRadioButton* XPRadioButton5; // 兴趣产品
    QLineEdit* Txt_CXtj;
    QPushButton* Comd_CXData;

    // Handlers, named after their control and event.
    void ListView1_Click();
    void ListView1_ColumnClick(int column);
    void XPBut_XinZhen_Click();
    void XPBut_BaoC_Click();
    void XPBut_XiuGai_Click();
    void Comd_Del_Click();
    void Comd_CXData_Click();
    void Command4_Click();

private:
    void buildControls();
    void buildEntryPage();
    void buildQueryPage();
    void Form_Load();
    void LoadCustomerList();
    void showColumns();
    void showEntries(const std::vector<ArchiveEntry>& entries);
    ArchiveFields boxFields() const;
    ArchiveColumn chosenColumn() const;
    RecordButtons recordButtons() const;
    // The entry of a list row as the list shows it.
    ArchiveEntry shownEntry(int row) const;
    // A list row into the boxes; it becomes the entry a 修改 changes.
    void showEntryRow(int row);
    // After a change or deletion refused because another program changed or deleted the entry: the
    // list loaded again, the entry shown as it now is (the boxes emptied when it is gone), the refusal.
    void showRefusedEntryAsItIsNow(const db::RecordChanged& refusal);

    // The entry the boxes show as the list showed it, which a 修改 changes or refuses.
    std::optional<db::LoadedRow> m_loaded;
    bool m_sortingOn = false;
    int m_sortKey = 2;
    // The session whose shared connection this window reads and writes.
    const platform::Session& m_session;
};

} // namespace orders
