#pragma once

// The warehouse window's page "库存信息查询": one warehouse's stock with goods filters, every goods'
// total, the stock alerts, the history database, the default warehouse, and the list's print and
// export. The lists are StockQueries; this page wires its controls to them. The warehouse it
// resolves from a name it sets on the window's WarehouseSelection.

#include "warehouse/WarehouseContext.h"
#include "warehouse/stock/PrintRecordsetViaDll.h"
#include "warehouse/stock/StockQueries.h"

#include <QWidget>
#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace report {
class FlexGrid;
}

namespace warehouse {

class WarehouseSelection;

class StockPage : public QWidget {
public:
    StockPage(const WarehouseContext& context, WarehouseSelection& selection, QWidget* parent = nullptr);

    // The page set-up run when the page is chosen: every goods' stock for the print, the warehouse
    // names and the backups again, the live database listed.
    void refreshStockPage();
    // The window's load: shows the warehouse `name` (the default warehouse, if one is set), lists
    // its stock when the box names one, and the alerts' caption for it.
    void openOnWarehouse(const std::optional<QString>& name);
    // Prints every goods' stock through the print-preview library.
    void printStockRecords();

    // Every goods' stock, as the page last read it for the print.
    const RecordsetControl& stockRecords() const { return Adodc1库存; }
    // The backup the lists read ("" = the live database).
    const QString& historyDatabaseFile() const { return HistoryDatabaseFile; }

private:
    void buildStockPage(QWidget* page);
    void Check2_Click();
    void DataCombo1_Click();
    void SetDefaultWarehouse();
    void queryStock();
    void QueryStockAlerts();
    void XPBut_Print_Click();
    void XPButton1_Click();
    // Lists the warehouse named `name` into the grid (see StockPage.cpp).
    void listNamedWarehouse(const QString& name, const std::function<StockList(db::Database&, qint64)>& list);

    QComboBox* DataCombo1;
    QLabel* Label73;
    QCheckBox* Check2;
    QListWidget* fileBackup;
    QRadioButton* XPRadioBut单个;
    QRadioButton* XPRadioBut总库;
    QLineEdit* 货物名称;
    QLineEdit* 货物类别;
    QLineEdit* 货物规格;
    QComboBox* T库存数量;
    QLineEdit* 库存数量;
    QPushButton* 执行查询;
    QPushButton* XPBut_Print;
    QPushButton* XPButton1;
    QPushButton* 设置默认仓库;
    std::array<QRadioButton*, 4> Option1 {};
    report::FlexGrid* MSFGrid1;
    RecordsetControl Adodc1库存;
    QString HistoryDatabaseFile;

    WarehouseContext m_context;
    WarehouseSelection& m_selection;
};

} // namespace warehouse
