/*
 * Builds the controls that choose a stock list and fills a grid with the result. The builder
 * writes each new widget back into the calling page's own members, so the page can read them
 * afterwards. The warehouse box carries ids behind its names: offerWarehouses stores them and
 * chosenWarehouse reads them back. A list is shown heading first, then rows.
 */
#include "warehouse/pages/StockListControls.h"

#include "platform/Geometry.h"
#include "report/FlexGrid.h"
#include "warehouse/stock/StockQueries.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace warehouse {

namespace {

    // Returns the widget with its own type, so that creating, naming and assigning fit in one
    // expression.
    template <class Widget> Widget* named(Widget* widget, const char* name)
    {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    }

} // namespace

void addStockQueryControls(QWidget* query, const StockQueryControls& controls, const QString& databasePath)
{
    using platform::setGeometryTwips;
    QRadioButton* single = named(new QRadioButton(QStringLiteral("单个仓库名称"), query), controls.single.name);
    // Wide enough for the caption at an 11 pt desktop font.
    setGeometryTwips(single, 120, 240, 1800, 300);
    single->setChecked(true);
    // The struct is const, but its control member is a reference to the page's pointer, so this
    // assignment fills the page's field.
    controls.single.control = single;
    QRadioButton* all = named(new QRadioButton(QStringLiteral("总的库存信息查询"), query), controls.all.name);
    setGeometryTwips(all, 4300, 240, 2600, 300);
    controls.all.control = all;
    QComboBox* warehouse = named(new QComboBox(query), controls.warehouse.name);
    warehouse->setEditable(true);
    setGeometryTwips(warehouse, 2000, 220, 2200, 330);
    controls.warehouse.control = warehouse;

    auto* filters = new QGroupBox(QStringLiteral("注：双击输入框可选择查询"), query);
    setGeometryTwips(filters, 120, 660, 7160, 1200);
    const auto filterBox = [filters, databasePath](
                               const GoodsFilterBox& filter, const QString& caption, const QString& tip, int left) {
        auto* label = new QLabel(caption, filters);
        setGeometryTwips(label, left, 360, 1000, 255);
        QLineEdit* box = named(new QLineEdit(filters), filter.name);
        box->setToolTip(tip);
        setGeometryTwips(box, left, 660, 2200, 330);
        // The click comes long after this function has returned, so the path, the picker and the
        // box pointer are captured by value; a reference to filter would dangle by then.
        onDoubleClick(box, [box, databasePath, picker = filter.picker] { PickFilterValue(databasePath, picker, box); });
        filter.box = box;
    };
    filterBox(
        controls.goodsName, QStringLiteral("货物名称"), QStringLiteral("双击鼠标可选择货物名称,为空则不限制."), 120);
    filterBox(
        controls.category, QStringLiteral("货物类别"), QStringLiteral("双击鼠标可选择货物类别,为空则不限制."), 2460);
    filterBox(controls.specification, QStringLiteral("货物规格"),
        QStringLiteral("双击鼠标可选择货物规格,为空则不限制."), 4800);
}

void offerWarehouses(QComboBox* box, const std::vector<WarehouseEntry>& entries)
{
    // Text and id are both read before clear() discards them.
    const QString shown = box->currentText();
    const std::optional<qint64> chosen = chosenWarehouse(box);
    box->clear();
    for (const WarehouseEntry& entry : entries)
        box->addItem(entry.name, entry.id);
    const int again = chosen ? box->findData(*chosen) : -1;
    // The id tells apart two warehouses of the same name. If the chosen one has been renamed
    // since, its entry no longer matches, and the old text is kept rather than replaced by the new
    // name.
    if (again >= 0 && box->itemText(again) == shown)
        box->setCurrentIndex(again);
    else
        box->setCurrentText(shown);
}

std::optional<qint64> chosenWarehouse(const QComboBox* box)
{
    // In an editable box the current index can still point to an entry after other text was typed,
    // so the index counts only while its text equals the text shown.
    const int index = box->currentIndex();
    if (index < 0 || box->itemText(index) != box->currentText())
        return std::nullopt;
    bool number = false;
    const qint64 id = box->itemData(index).toLongLong(&number);
    return number ? std::optional<qint64>(id) : std::nullopt;
}

void showListHeading(report::FlexGrid* grid, const StockList& list)
{
    grid->setRedraw(false);
    grid->setFixedCols(0);
    grid->setCols(int(list.headers.size()));
    grid->setRows(1);
    grid->setFixedRows(1);
    // Needs a width for each header, as both lists are read with the same index.
    for (int column = 0; column < int(list.headers.size()); ++column) {
        grid->setTextMatrix(0, column, list.headers[column]);
        grid->setColWidth(column, list.widths[size_t(column)]);
        grid->setColAlignment(column, list.centred ? report::flexAlignCenterCenter : report::flexAlignGeneral);
        grid->setCellAlignment(0, column, report::flexAlignCenterCenter);
    }
    grid->setRedraw(true);
}

void showListRows(report::FlexGrid* grid, StockList list)
{
    if (list.cells.isEmpty())
        return;
    grid->setRedraw(false);
    // Row 0 is the heading, so the cells go in from row 1.
    grid->replaceRows(1, std::move(list.cells));
    grid->setRedraw(true);
}

void showList(report::FlexGrid* grid, StockList list)
{
    // The heading needs the list intact, so it comes before the move.
    showListHeading(grid, list);
    showListRows(grid, std::move(list));
}

} // namespace warehouse
