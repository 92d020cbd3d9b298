#pragma once

// The warehouse window's page "库存信息查询": one warehouse's stock with goods filters, every goods'
// total, the stock alerts, the history database, the default warehouse, and the list's print and
// export. The lists are StockQueries; this page wires its controls to them. It tells the window
// which warehouse it resolved through `selectedWarehouseId`.

#include "warehouse/WarehouseContext.h"
#include "warehouse/stock/PrintRecordsetViaDll.h"
#include "warehouse/stock/StockQueries.h"

#include <QWidget>
#include <array>
#include <functional>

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

class StockPage : public QWidget {
public:
    // `selectedWarehouseId`: the window's field of the warehouse last resolved on a page.
    StockPage(const WarehouseContext& context, QString* selectedWarehouseId, QWidget* parent = nullptr);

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
    // The backup the lists read ("" = the live database).
    QString HistoryDatabaseFile;

    void refreshStockPage();
    void Check2_Click();
    void DataCombo1_Click();
    void SetDefaultWarehouse();
    void queryStock();
    void QueryStockAlerts();
    void XPBut_Print_Click();
    void XPButton1_Click();

private:
    void buildStockPage(QWidget* page);
    // Lists the warehouse named `name` into the grid (see StockPage.cpp).
    void listNamedWarehouse(const QString& name, const std::function<StockList(db::Database&, qint64)>& list);

    WarehouseContext m_context;
    QString* m_selectedWarehouseId;
};

} // namespace warehouse
