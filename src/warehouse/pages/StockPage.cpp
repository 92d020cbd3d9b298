// The stock page of the warehouse window: one warehouse's stock with goods filters, every goods'
// total, the stock alerts, the history database, the default warehouse, and the list's print and
// export. The lists themselves are StockQueries; this file wires the page's controls.

#include "warehouse/pages/StockPage.h"

#include "warehouse/pages/PageControls.h"
#include "warehouse/pages/WarehouseSelection.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/HistoryChoice.h"
#include "report/FlexGrid.h"
#include "warehouse/WarehouseStart.h"
#include "warehouse/pages/StockListControls.h"
#include "warehouse/stock/GridReport.h"
#include "warehouse/stock/StockQueries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace warehouse {

namespace {

    QLabel* addLabel(QWidget* parent, const QString& text, int left, int top, int width, int height = 255)
    {
        auto* label = new QLabel(text, parent);
        platform::setGeometryTwips(label, left, top, width, height);
        return label;
    }

    template <class Widget> Widget* named(Widget* widget, const char* name)
    {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    }

    // The backup the lists read, or nothing for the live database.
    std::unique_ptr<db::Database> openListedDatabase(QString& historyFile, const QListWidget* files)
    {
        if (historyFile.isEmpty())
            return nullptr;
        if (const QString chosen = ui::chosenBackupFile(*files); !chosen.isEmpty())
            historyFile = chosen;
        return db::openHistoryDatabase(historyFile);
    }

} // namespace

StockPage::StockPage(const WarehouseContext& context, WarehouseSelection& selection, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_selection(selection)
{
    setObjectName(QStringLiteral("StockPage"));
    paintPage(this);
    buildStockPage(this);
}

void StockPage::buildStockPage(QWidget* page)
{
    const QColor darkRed(192, 0, 0);

    auto* history = new QGroupBox(page);
    platform::setGeometryTwips(history, 120, 60, 2900, 3000);
    Check2 = named(new QCheckBox(QStringLiteral("历史数据库查询"), history), "Check2");
    platform::setGeometryTwips(Check2, 120, 240, 2600, 300);
    // As wide as the frame lets it: the caption is whole at an 11 pt desktop font.
    addLabel(history, QStringLiteral("请选择查询的历史数据库："), 120, 600, 2740);
    fileBackup = named(new QListWidget(history), "fileBackup");
    platform::setGeometryTwips(fileBackup, 120, 900, 2660, 1980);

    auto* query = new QGroupBox(page);
    platform::setGeometryTwips(query, 3120, 60, 7400, 3000);
    using warehouse::FilterPicker;
    warehouse::addStockQueryControls(query,
        { { XPRadioBut单个, "XPRadioBut单个" }, { XPRadioBut总库, "XPRadioBut总库" }, { DataCombo1, "DataCombo1" },
            { 货物名称, "货物名称", FilterPicker::StockGoodsName },
            { 货物类别, "货物类别", FilterPicker::StockCategory },
            { 货物规格, "货物规格", FilterPicker::StockSpecification } },
        m_context.databasePath());

    addLabel(query, QStringLiteral("存放数量"), 120, 2040, 900);
    T库存数量 = named(new QComboBox(query), "T库存数量");
    T库存数量->setEditable(true);
    T库存数量->addItems({ QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="), QStringLiteral(">="),
        QStringLiteral("<="), QStringLiteral("无限制") });
    platform::setGeometryTwips(T库存数量, 1000, 2000, 1100, 330);
    库存数量 = named(new QLineEdit(query), "库存数量");
    platform::setGeometryTwips(库存数量, 2200, 2000, 1200, 330);
    auto button = [&](QPushButton*& target, const char* name, const QString& caption, int left, int top) {
        target = named(new QPushButton(caption, query), name);
        platform::setGeometryTwips(target, left, top, 1600, 400);
    };
    button(执行查询, "执行查询", QStringLiteral("执行查询"), 3600, 1970);
    button(设置默认仓库, "设置默认仓库", QStringLiteral("设置默认仓库"), 5400, 1970);
    button(XPBut_Print, "XPBut_Print", QStringLiteral("打印输出"), 3600, 2480);
    button(XPButton1, "XPButton1", QStringLiteral("导出Excel文件"), 5400, 2480);

    auto* alerts = new QGroupBox(page);
    platform::setGeometryTwips(alerts, 10620, 60, 4400, 3000);
    Label73 = named(new QLabel(alerts), "Label73");
    Label73->setWordWrap(true);
    platform::setForeColor(Label73, darkRed);
    platform::setGeometryTwips(Label73, 120, 200, 4160, 700);
    const std::pair<int, const char*> radios[] = { { 0, "零库存货物" }, { 3, "已达库存补货点货物" },
        { 1, "已达最低限额(安全点)" }, { 2, "已达库存最高限额货物" } };
    int top = 1000;
    for (const auto& [index, caption] : radios) {
        QRadioButton*& radio = Option1[size_t(index)];
        radio = new QRadioButton(QString::fromUtf8(caption), alerts);
        radio->setObjectName(QStringLiteral("Option1_%1").arg(index));
        if (index != 2)
            platform::setForeColor(radio, darkRed);
        platform::setGeometryTwips(radio, 240, top, 3800, 330);
        top += 480;
        connect(radio, &QRadioButton::clicked, this, &StockPage::QueryStockAlerts);
    }

    MSFGrid1 = named(new report::FlexGrid(page), "MSFGrid1");
    // Ends 550 px down the page, where the page ends on a 1366x768 desktop with a panel at an 11 pt
    // desktop font: the window then fits the screen whole.
    platform::setGeometryTwips(MSFGrid1, 120, 3150, 14900, 5100);
    MSFGrid1->setFixedCols(0);
    MSFGrid1->setRows(1);

    connect(Check2, &QCheckBox::clicked, this, &StockPage::Check2_Click);
    connect(DataCombo1, &QComboBox::activated, this, &StockPage::DataCombo1_Click);
    connect(执行查询, &QPushButton::clicked, this, &StockPage::queryStock);
    connect(设置默认仓库, &QPushButton::clicked, this, &StockPage::SetDefaultWarehouse);
    connect(XPBut_Print, &QPushButton::clicked, this, &StockPage::XPBut_Print_Click);
    connect(XPButton1, &QPushButton::clicked, this, &StockPage::XPButton1_Click);
}

void StockPage::refreshStockPage()
{
    try {
        Adodc1库存.recordset = warehouse::allStockRows(m_context.db());
        if (Adodc1库存.currentRecord >= int(Adodc1库存.recordset->records.size()))
            Adodc1库存.currentRecord = 0;
    } catch (const std::exception&) {
        Adodc1库存.recordset.reset();
    }
    try {
        warehouse::offerWarehouses(DataCombo1, warehouse::warehouseEntries(m_context.db()));
    } catch (const std::exception&) {
    }
    T库存数量->setCurrentText(QStringLiteral("无限制"));
    try {
        fileBackup->clear();
        fileBackup->addItems(db::backupFileNames());
    } catch (const std::exception&) {
    }
    HistoryDatabaseFile.clear();
    // The box says what the lists read: the live database again.
    Check2->setChecked(false);
}

void StockPage::openOnWarehouse(const std::optional<QString>& name)
{
    if (name)
        DataCombo1->setCurrentText(*name);
    if (!DataCombo1->currentText().isEmpty()) {
        // A list that fails while the window opens is passed over; the page stays usable.
        try {
            queryStock();
        } catch (const std::exception&) {
        }
    }
    Label73->setText(warehouse::stockAlertCaption(DataCombo1->currentText()));
}

void StockPage::printStockRecords()
{
    warehouse::PrintRecordsetViaDll(Adodc1库存, QStringLiteral("库存查询"), window());
}

void StockPage::Check2_Click()
{
    if (Check2->isChecked()) {
        // The folder is listed again, keeping the file chosen in it.
        const QString chosen = ui::chosenBackupFile(*fileBackup);
        fileBackup->clear();
        fileBackup->addItems(db::backupFileNames());
        const QList<QListWidgetItem*> same = fileBackup->findItems(chosen, Qt::MatchExactly);
        if (!chosen.isEmpty() && !same.isEmpty())
            fileBackup->setCurrentItem(same.front());
    }
    HistoryDatabaseFile = ui::historyCheckClicked(*Check2, *fileBackup, this);
}

void StockPage::DataCombo1_Click()
{
    Label73->setText(QStringLiteral("点击以下几选项，可得您所选择：         ") + DataCombo1->currentText()
        + QStringLiteral(" 的清单表"));
}

void StockPage::SetDefaultWarehouse()
{
    try {
        warehouse::setDefaultWarehouse(m_context.db(), DataCombo1->currentText());
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("设置默认仓库_Click："), error, this);
    }
}

// Lists the warehouse named `name` into the grid: the entry chosen in the box where the text is
// one the shop chose, as two warehouses may share a name. The name is resolved in the database
// listed, the live one or the backup, so a backup that numbers its warehouses otherwise still
// lists the right one; the window's selected warehouse takes the live number. The backup is closed
// when the list is shown.
void StockPage::listNamedWarehouse(const QString& name, const std::function<StockList(db::Database&, qint64)>& list)
{
    const std::optional<qint64> chosen = warehouse::chosenWarehouse(DataCombo1);
    const std::optional<qint64> live = warehouse::warehouseIdByName(m_context.db(), name, chosen);
    if (live)
        m_selection.set(QString::number(*live));
    const std::unique_ptr<db::Database> history = openListedDatabase(HistoryDatabaseFile, fileBackup);
    const std::optional<qint64> id = history ? warehouse::warehouseIdByName(*history, name, chosen) : live;
    if (!id) {
        ui::message(
            warehouse::UnknownWarehouseText, warehouse::StockNoticeTitle, ui::Icon::Information, ui::Buttons::Ok, this);
        return;
    }
    warehouse::showListRows(MSFGrid1, list(history ? *history : m_context.db(), *id));
}

void StockPage::queryStock()
{
    try {
        // The totals list every warehouse: no name is asked for.
        if (!XPRadioBut单个->isChecked()) {
            warehouse::showListHeading(MSFGrid1, warehouse::totalsLayout());
            warehouse::showListRows(MSFGrid1, warehouse::stockTotals(m_context.db()));
            return;
        }
        const QString name = DataCombo1->currentText();
        if (name.isEmpty()) {
            ui::message(warehouse::NoWarehouseNameText, {}, ui::Icon::None, ui::Buttons::Ok, this);
            return;
        }
        const warehouse::StockFilter filter { 货物名称->text(), 货物类别->text(), 货物规格->text(),
            T库存数量->currentText(), 库存数量->text() };
        warehouse::quantityCondition(filter);
        warehouse::showListHeading(MSFGrid1, warehouse::singleWarehouseLayout());
        listNamedWarehouse(name,
            [&](db::Database& database, qint64 id) { return warehouse::singleWarehouseStock(database, id, filter); });
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("执行查询_Click："), error, this);
    }
}

void StockPage::QueryStockAlerts()
{
    const QString name = DataCombo1->currentText();
    if (name.isEmpty()) {
        ui::message(warehouse::NoWarehouseNameText, {}, ui::Icon::None, ui::Buttons::Ok, this);
        return;
    }
    int index = 0;
    while (index < 3 && !Option1[size_t(index)]->isChecked())
        ++index;
    const auto alert = static_cast<warehouse::StockAlert>(index);
    try {
        warehouse::showListHeading(MSFGrid1, warehouse::alertLayout(alert));
        listNamedWarehouse(
            name, [&](db::Database& database, qint64 id) { return warehouse::stockAlerts(database, id, alert); });
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Option1_Click："), error, this);
    }
}

void StockPage::XPBut_Print_Click()
{
    warehouse::PrintGridReport(MSFGrid1,
        warehouse::stockListTitles(window()->windowTitle(), DataCombo1->currentText(), XPRadioBut单个->isChecked()),
        this);
}

void StockPage::XPButton1_Click()
{
    warehouse::ExportGridCsv(MSFGrid1,
        warehouse::stockListTitles(window()->windowTitle(), DataCombo1->currentText(), XPRadioBut单个->isChecked()),
        this);
}

} // namespace warehouse
