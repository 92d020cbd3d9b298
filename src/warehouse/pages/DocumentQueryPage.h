#pragma once

// The warehouse window's page "单据查询": the document type and filters, the list of stored lines,
// re-opening a line's document by a double-click, cancelling a line, the history database, and the
// list's print and export. The lists are DocumentQuery, the re-opening ReopenDocument, the cancel
// CancelDocument; this page wires its controls to them. It keeps its own warehouse choice and its
// own history file, so another page's choice never narrows this list.

#include "warehouse/WarehouseContext.h"
#include "warehouse/stock/DocumentQuery.h"
#include "warehouse/stock/GridReport.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace report {
class FlexGrid;
}

namespace warehouse {

class DocumentQueryPage : public QWidget {
public:
    explicit DocumentQueryPage(const WarehouseContext& context, QWidget* parent = nullptr);

    // What the hidden print button asks for: the window prints the stock page's records with it.
    void onPrintStockRecords(std::function<void()> print) { m_printStockRecords = std::move(print); }

    // The page set-up run when the page is chosen.
    void RefreshDocumentPage(const QDate& today = QDate::currentDate());

    // The warehouse this page chose (its 编号), "" until chosen.
    const QString& documentWarehouseId() const { return DocumentWarehouseId; }
    // The backup the list reads ("" = the live database).
    const QString& historyDatabaseFile() const { return HistoryDatabaseFile; }

private:
    void QueryDocuments();
    void OpenDocumentFromQuery();
    void CancelDocument();
    void Check2单据_Click();
    void PrintList();
    void ExportList();

    QComboBox* 单据名称;
    QDateEdit* 制单时间;
    QComboBox* T制单时间;
    QLineEdit* 经办人;
    QLineEdit* 货物名称单据;
    QLineEdit* 单据仓库名称;
    QComboBox* T货物数量;
    QLineEdit* 货物数量;
    QComboBox* T其它金额;
    QLineEdit* 其它金额;
    QPlainTextEdit* 单据备注;
    std::array<QRadioButton*, 5> XPRadio单据状态 {};
    QPushButton* 查询;
    QPushButton* 清除领料;
    QPushButton* XPBut_Print单据;
    QPushButton* XPBut_DCExcel;
    // Never shown; a click asks for the stock page's records printed (see onPrintStockRecords).
    QPushButton* 打印;
    QLabel* Label46;
    QLabel* Label3;
    report::FlexGrid* MSFGrid1单据;
    QCheckBox* Check2单据;
    QListWidget* fileBackup单据;
    // The warehouse this page chose (its 编号), "" until chosen; the backup the list reads.
    QString DocumentWarehouseId;
    QString HistoryDatabaseFile;

    WarehouseContext m_context;
    // What the grid shows now: the type it was made for and the listed lines (each row's line key).
    DocumentQueryList m_list;
    std::function<void()> m_printStockRecords;
};

// The titles of the document list for print and export: caption + type + "单据明细表", and the type
// as the export's list title with six commas before it.
GridReportTitles documentListTitles(const QString& caption, const QString& type);

} // namespace warehouse
