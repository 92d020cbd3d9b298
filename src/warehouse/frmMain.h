#pragma once

// The warehouse window: a toolbar of the document windows and settings, the help text, the tab
// control SSTab1 with the stock, document-query, goods, register, bill-of-materials, stock-count
// and balance pages, and the status bar. It serves the other warehouse windows with its statement
// runner m_checkado and its operation log WriteLog, reached through WarehouseMainForm (see
// warehouseMain()). The work of each page lives in the plain classes beside it (WarehouseStart,
// Goods, Registers); this class wires controls and shows results and refusals.

#include "platform/import/ColumnImport.h"
#include "warehouse/CheckAdo.h"
#include "warehouse/EditableGrid.h"
#include "warehouse/masterdata/MasterTable.h"
#include "warehouse/masterdata/Registers.h"
#include "warehouse/stock/DocumentQueryPage.h"
#include "warehouse/stock/PrintRecordsetViaDll.h"

#include <QDate>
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
class QStatusBar;
class QTabWidget;
class QTextBrowser;
namespace imports {
class ColumnImportFrame;
}
namespace report {
class FlexGrid;
}
class QToolButton;

// No Q_OBJECT: moc cannot read the controls' Chinese names; connections use member pointers.
class frmMain : public QWidget {
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The load step, steps 1 to 11; each failing step is passed over. `today` is the reminder's day.
    void Form_Load(const QDate& today = QDate::currentDate());

    // The shared statement runner of the warehouse windows, on the shared connection.
    warehouse::CheckAdo m_checkado;
    // Appends `inf` to the operation log under CurrentUserName; failures are passed over.
    void WriteLog(const QString& inf);

    // Hooks that the stock and document-query pages fill.
    std::function<void()> RefreshStockPage;
    std::function<void()> QueryStock;
    std::function<void()> RefreshDocumentPage;
    // Ends the program after the closing question was answered Yes (the shell sets it).
    std::function<void()> EndProgram;

    // Toolbar
    QToolButton* Image2;
    QToolButton* asPopup15;
    QToolButton* asPopup19;
    QToolButton* asPopup14;
    QToolButton* asPopup18;
    QToolButton* asPopup9;
    QToolButton* asPopup17;
    QToolButton* asPopup1;
    QToolButton* asPopup26;
    QToolButton* asPopup7;
    QToolButton* asPopup10;
    QLabel* Label61; // the help picture's caption, "帮助显示" / "帮助隐藏"
    QTextBrowser* RichTextBox1;
    QTabWidget* SSTab1;
    QStatusBar* sbStatusBar;

    // The warehouse last resolved from a name on a page (its 编号 as text), and the backup the
    // stock and document lists read ("" = the live database).
    QString SelectedWarehouseId;
    QString HistoryDatabaseFile;

    // Page 1: document query
    warehouse::DocumentQueryPage* documentPage = nullptr;

    // Page 0: stock lists (src/warehouse/stock/frmMainStock.cpp)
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
    warehouse::RecordsetControl Adodc1库存;
    void refreshStockPage();
    void Check2_Click();
    void DataCombo1_Click();
    void SetDefaultWarehouse();
    void queryStock();
    void QueryStockAlerts();
    void XPBut_Print_Click();
    void XPButton1_Click();

    // Page 5: stock-taking (src/warehouse/stock/frmMainCount.cpp)
    QPlainTextEdit* Text提醒;
    QPushButton* XPBut期初数设定;
    QPushButton* XPBut暂存数据;
    QComboBox* DataCombo2;
    QRadioButton* XPRadio盘点单个;
    QRadioButton* XPRadioButton3;
    QLineEdit* 货物名称盘点;
    QLineEdit* 货物类别盘点;
    QLineEdit* 货物规格盘点;
    QLineEdit* Text盘点人;
    QPushButton* XPBut盘点查询;
    QPushButton* XPButton3;
    QPushButton* XPButton5;
    QCheckBox* XPCheck盘库提醒;
    std::array<QRadioButton*, 5> XPRadio提醒 {};
    report::FlexGrid* MSFGrid2;
    QLineEdit* FillInText;
    // The day the cell editor stamps on a count.
    std::function<QDate()> CountToday = [] { return QDate::currentDate(); };
    void QueryStockCount();
    void SaveStockCount();
    void ConfirmStockCount();
    void MSFGrid2_Click();
    void FillInText_Enter();
    void FillInText_Cancel();

    // Page 6: goods balance sheet (src/warehouse/stock/frmMainBalance.cpp)
    QLineEdit* 平衡表仓库名称;
    QDateEdit* DTPicker1;
    QDateEdit* DTPicker2;
    QCheckBox* XPCheckAll;
    std::array<QLineEdit*, 9> Text物料 {};
    std::array<QString, 9> BalanceGoodsCodes {};
    // The warehouse key picked with 平衡表仓库名称; empty for a typed name.
    QString BalanceWarehouseKey;
    QLineEdit* Text_列宽度;
    QPushButton* Com平衡表;
    report::FlexGrid* MSFGrid1平衡表;
    std::function<QDate()> BalanceToday = [] { return QDate::currentDate(); };
    QPushButton* XPBut清除;
    QPushButton* XPBut实盘运算;
    void PickBalanceWarehouse();
    void ComputeBalanceSheet();
    void ClearLastBalance();
    void PrintBalanceSheet();

    // Page 4: bills of materials
    QLineEdit* Text_产品名称;
    QComboBox* Combo1;
    QPushButton* XPBut新增配置产品;
    QPushButton* XPBut删除配置产品;
    QPushButton* XPBut添加配件;
    QPushButton* XPBut删除配料;
    QPushButton* XPBut保存配料;
    QPushButton* XPBut导出配料;
    QLineEdit* FillInText2;
    report::FlexGrid* MSFlexGrid配料;

    // Page 2: goods and categories
    warehouse::EditableGrid* DataGrid2新货物;
    warehouse::EditableGrid* DataGrid1新货物;
    QLineEdit* 货物编号;
    QLineEdit* 货物类别新货物;
    QLineEdit* 货物名称新货物;
    QLineEdit* 货物规格新货物;
    QLineEdit* 计量单位;
    QPlainTextEdit* 备注;
    QCheckBox* XPCheck安全库存;
    QLineEdit* 最低限量;
    QLineEdit* 最高限量;
    QLineEdit* 补货点;
    QLineEdit* 类别名称;
    QLineEdit* 类别备注;
    QPushButton* 增加新货物新货物;
    QPushButton* 删除货物新货物;
    QPushButton* 更换类别;
    QPushButton* 增加货物类别;
    QListWidget* List_单位;
    // The goods import: its frame (sheet, start row, open / read next / close) and one column
    // letter per entry box: code, category, name, specification, unit, remarks.
    imports::ColumnImportFrame* XPFrame10;
    std::array<QLineEdit*, 6> Text_col {};
    QPushButton* But读取下一条;

    // Page 3: registers
    std::array<QRadioButton*, 4> XPRadioButton1 {};
    std::array<warehouse::EditableGrid*, 4> registerGrids {}; // 仓库, 经办人, 供应商, 新工程
    warehouse::EditableGrid* DataGrid1仓库;
    warehouse::EditableGrid* DataGrid1经办人;
    warehouse::EditableGrid* DataGrid1供应商;
    warehouse::EditableGrid* DataGrid1新工程;
    QLineEdit* 新仓库编号;
    QComboBox* DataCombo1仓库;
    QLineEdit* 仓库地点;
    QLineEdit* 仓库名称;
    QPlainTextEdit* 备注仓库;
    QPushButton* 新增仓库仓库;
    QPushButton* 删除仓库仓库;
    // Entry boxes of the handler, supplier and project registers, in their grid's column order.
    std::array<std::array<QWidget*, 7>, 4> registerBoxes {};
    QPushButton* 增加经办人;
    QPushButton* 增加供应商;
    QPushButton* 增加新工程;

    warehouse::HeaderSortAscending HeaderSortAscending;
    bool NewGoodsRowPending = false;
    bool NewCategoryRowPending = false;
    bool NewRegisterRowPending = false;

    // Page switch (Click of SSTab1), help toggle, register switch and the page operations.
    void SSTab1_Click(int page);
    void asPopup7_Click();
    void XPRadioButton1_Click(int index);
    void RefreshGoodsPage();
    void AddGoods();
    void AddGoodsCategory();
    void ChangeGoodsCategory();
    void OpenExcelWorkbook();
    void ReadNextExcelRow();
    void CloseExcelWorkbook();
    void DeleteGoods();
    void SortGoodsByHeader(int position);
    void RefreshRegister(warehouse::Register which);
    void SortRegisterByHeader(warehouse::Register which, int position);
    void LoadBomLines();
    void AddBomItem();
    void DeleteBomItem();
    void AddBomLine();
    void DeleteBomLine();
    void SaveBom();
    void PrintBom();
    void MSFlexGrid配料_Click(int row, int col);
    void AddWarehouse();
    void DeleteWarehouse();
    void AddRegisterEntry(warehouse::Register which);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QWidget* area);
    void buildStockPages();
    void buildStockPage(QWidget* page);
    void buildCountPage(QWidget* page);
    void refreshCountPage();
    void buildBalancePage(QWidget* page);
    void writeStockCount(bool confirm);
    QWidget* buildGoodsPage();
    QWidget* buildRegistersPage();
    void wireGoodsGrids();
    void wireRegisterGrid(warehouse::Register which);
    void bomItemsLoaded(const QStringList& names);
    void buildGoodsImport(QWidget* page);
    QWidget* buildBomPage();
    void setUpBomGrid();
    void addBomGridLine(const QStringList& texts);
    void FillInText2_Enter();
    void closeCellEditor(bool keepText);
    std::vector<QStringList> bomGridLines() const;
    std::array<QWidget*, 6> importBoxes() const;
    void reloadGoods();
    void reloadCategories();
    QString registerBoxText(warehouse::Register which, int column) const;
    void clearRegisterBoxes(warehouse::Register which);

    // The goods import: code, category, name, specification, unit, remarks.
    imports::ColumnImport m_import;
    warehouse::MasterOrder m_goodsOrder;
    std::array<warehouse::MasterOrder, 4> m_registerOrders {};
    // While the cell editor shows its message, losing the focus to the message keeps it open.
    bool m_editorAsking = false;
    // The warehouse the count sheet was built for, and whether no filter narrowed it.
    qint64 m_countWarehouseId = 0;
    QString m_countWarehouseName;
    bool m_countWholeWarehouse = true;
    bool m_countEditorAsking = false;
    warehouse::Register m_shownRegister = warehouse::Register::Warehouse;
};

namespace warehouse {
// The warehouse window WarehouseMainForm points to, or null when none is open.
frmMain* warehouseMain();
// The help text, one paragraph per line with an empty line between paragraphs.
QString warehouseHelpText();
}
