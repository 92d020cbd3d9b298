#pragma once

// The orders window 客户订单信息: the order list of Basic_Khgl, twelve entry boxes for the clicked
// or new order, save / change / ticked delete / delete all, the help text, and the column-letter
// import of orders from a workbook. The rules live in OrderRepository and OrderImport; this class
// wires the controls to them and words the results through the message seam.

#include "orders/OrderImport.h"
#include "platform/db/LoadedRow.h"
#include "platform/db/Session.h"
#include "platform/import/ColumnImportFrame.h"

#include <QWidget>
#include <array>
#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace ui {
class RecordListView;
}

namespace orders {

struct RecordButtons;

class Frm_khgl : public QWidget {
    Q_OBJECT
public:
    explicit Frm_khgl(const platform::Session& session, QWidget* parent = nullptr);
    ~Frm_khgl() override;

    static constexpr int BoxCount = 13;

    // Controls, named as the window's design names them.
    QFrame* XPFrame2 = nullptr;
    std::array<QLineEdit*, BoxCount> Text_kh {};
    std::array<QLabel*, BoxCount> LabKh {};
    std::array<QLineEdit*, BoxCount> Text_col {};
    QLabel* LabSortHint = nullptr;
    QPushButton* XPBut_XinZhen = nullptr;
    QPushButton* XPBut_BaoC = nullptr;
    QPushButton* XPBut_XiuGai = nullptr;
    QPushButton* Comd_Del = nullptr;
    QPushButton* XPButALLdelete = nullptr;
    QPushButton* XPButton2 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* XPButton1 = nullptr;
    QPushButton* But读取下一条 = nullptr;
    // The import frame "Excel数据导入" with its sheet and start-row boxes and read buttons.
    imports::ColumnImportFrame* XPFrame10 = nullptr;
    ui::RecordListView* ListView1 = nullptr;
    QTextBrowser* RichTextBox1 = nullptr;

    // The workbook chosen by the last open ("" when that dialog was left without a file).
    const QString& excelFileName() const { return m_import.columns().fileName(); }
    bool holdsWorkbook() const { return m_import.columns().isOpen(); }

public slots:
    void LoadOrderList();
    void ListView1_Click();
    void ListView1_ColumnClick(int column);
    void XPBut_XinZhen_Click();
    void XPBut_BaoC_Click();
    void XPBut_XiuGai_Click();
    void Comd_Del_Click();
    void XPButALLdelete_Click();
    void XPButton1_Click();
    void XPButton2_Click();
    void Command4_Click();

    void OpenExcelWorkbook();
    void CloseExcelWorkbook();
    void ReadNextExcelRow();
    void ReadExcelRowAndSave();
    void ReadAllExcelRows();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static QPushButton* makeButton(QWidget* parent, const QString& caption, int left, int top, int width, int height);
    void buildControls();
    void buildImportControls();
    void Form_Load();
    RecordButtons recordButtons() const;
    void newRecordStep();
    OrderFields typedOrder() const;
    QStringList boxTexts() const;
    void showInBoxes(const QStringList& values);
    QStringList columnLetters() const;
    // The row step for the start row into the boxes, then the start row moves on by one.
    void readStartRowIntoBoxes(const imports::ImportSettings& settings);
    void setReadButtonsEnabled(bool enabled);
    // Stores the boxes as a new order; returns its key.
    qint64 storeOrder();
    // The order of a list row as the list shows it.
    db::LoadedRow loadedOrder(int row) const;
    // A list row into the boxes; it becomes the order a 修改 changes.
    void showOrderRow(int row);
    // After a change or deletion refused because another program changed or deleted the order: the
    // list loaded again, the order shown as it now is (the boxes emptied when it is gone), the refusal.
    void showRefusedOrderAsItIsNow(const db::RecordChanged& refusal);

    OrderImport m_import;
    // The order the boxes show as the list showed it, which a 修改 changes or refuses.
    std::optional<db::LoadedRow> m_loaded;
    // A header click switches sorting on for the life of the window; loads then sort by 收货人姓名.
    bool m_sorted = false;
    // The session whose shared connection this window reads and writes.
    const platform::Session& m_session;
};

} // namespace orders
