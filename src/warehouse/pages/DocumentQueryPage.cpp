/*
 * Lays out the page in twips, turns its controls into a filter, and shows the stored lines that
 * match. A query empties the grid and m_list together, then fills m_list and gives its row source
 * to the grid, so line n of the list, counted from 0, stands in grid row n + 1 under the heading.
 * Opening and cancelling find their line by that rule and take its key from m_list and its texts
 * from the grid. HistoryDatabaseFile decides the source: empty reads the live database, anything
 * else a backup, and cancelling is then refused.
 */
#include "warehouse/pages/DocumentQueryPage.h"

#include "platform/Geometry.h"
#include "platform/Refusal.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Backups.h"
#include "platform/db/Database.h"
#include "platform/db/LoadedRow.h"
#include "platform/select/Pick.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/HistoryChoice.h"
#include "report/FlexGrid.h"
#include "warehouse/pages/StockListControls.h"
#include "warehouse/stock/CancelDocument.h"
#include "warehouse/windows/OpenStoredDocument.h"
#include "warehouse/windows/PickFilterValue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace warehouse {

namespace {

    // These texts go into the filter as they stand, so a change of wording here changes what
    // listDocuments receives. The last entry is the one the sign boxes start at and are reset to.
    const QStringList Signs = { QStringLiteral(">"), QStringLiteral("<"), QStringLiteral("="), QStringLiteral(">="),
        QStringLiteral("<="), QStringLiteral("无限制") };
    const QColor HelpColour(192, 0, 0);
    const QColor StatusShade(0xE7, 0xEB, 0xFE);

    // Returns the pointer with its own type, so a widget can be created, named and assigned in one
    // expression. The names hold Chinese characters, hence fromUtf8.
    template <class Widget> Widget* named(Widget* widget, const char* name)
    {
        widget->setObjectName(QString::fromUtf8(name));
        return widget;
    }

    QLabel* addLabel(QWidget* parent, const QString& text, int left, int top, int width)
    {
        auto* label = new QLabel(text, parent);
        platform::setGeometryTwips(label, left, top, width, 255);
        return label;
    }

    QComboBox* signBox(QWidget* parent, const char* name, int left, int top)
    {
        auto* box = named(new QComboBox(parent), name);
        // In an editable box setCurrentText changes only the edit text and leaves the current
        // index alone, so the choice must be read with currentText, as the query does.
        box->setEditable(true);
        box->addItems(Signs);
        box->setCurrentText(QStringLiteral("无限制"));
        platform::setGeometryTwips(box, left, top, 900, 330);
        return box;
    }

} // namespace

GridReportTitles documentListTitles(const QString& caption, const QString& type)
{
    // The caption "A" with the type "B" gives the title "AB单据明细表".
    return { caption + type + QStringLiteral("单据明细表"), type, 6 };
}

// The widget members have no initial values, so each must be created before a connection or call
// below uses it. Qt parents own the widgets, and positions count from the parent, so those inside
// a group box move with it.
DocumentQueryPage::DocumentQueryPage(const WarehouseContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("DocumentQueryPage"));
    auto* history = new QGroupBox(this);
    platform::setGeometryTwips(history, 120, 60, 2900, 3000);
    Check2单据 = named(new QCheckBox(QStringLiteral("历史数据库查询"), history), "Check2单据");
    platform::setGeometryTwips(Check2单据, 120, 240, 2600, 300);
    addLabel(history, QStringLiteral("请选择查询的历史数据库："), 120, 600, 2600);
    fileBackup单据 = named(new QListWidget(history), "fileBackup单据");
    platform::setGeometryTwips(fileBackup单据, 120, 900, 2660, 1980);

    auto* query = new QGroupBox(this);
    platform::setGeometryTwips(query, 3120, 60, 11900, 3000);
    addLabel(query, QStringLiteral("单据名称："), 120, 280, 1000);
    单据名称 = named(new QComboBox(query), "单据名称");
    单据名称->addItems(documentQueryTypes());
    // No type is chosen at first: currentText is then empty and a query stops at its message.
    单据名称->setCurrentIndex(-1);
    platform::setGeometryTwips(单据名称, 1100, 240, 1500, 330);
    addLabel(query, QStringLiteral("时间选择："), 2800, 280, 1000);
    T制单时间 = signBox(query, "T制单时间", 3800, 240);
    制单时间 = named(new QDateEdit(query), "制单时间");
    制单时间->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    platform::setGeometryTwips(制单时间, 4800, 240, 1500, 330);

    auto* picks = new QGroupBox(QStringLiteral("注：双击输入框可选择查询"), query);
    platform::setGeometryTwips(picks, 120, 660, 6900, 1000);
    // The three boxes stand 2240 twips apart, 2100 for the box and 140 for the gap: 120, 2360 and
    // 4600. The last ends at 6700, inside the group's 6900.
    auto pickBox = [&](const char* name, const QString& caption, const QString& tip, int left) {
        addLabel(picks, caption, left, 300, 1000);
        auto* box = named(new QLineEdit(picks), name);
        box->setToolTip(tip);
        platform::setGeometryTwips(box, left, 580, 2100, 330);
        return box;
    };
    经办人
        = pickBox("经办人", QStringLiteral("经办人："), QStringLiteral("双击鼠标可选择经办人姓名,为空则不限制."), 120);
    货物名称单据 = pickBox(
        "货物名称单据", QStringLiteral("货物名称："), QStringLiteral("双击鼠标可选择货物名称,为空则不限制."), 2360);
    单据仓库名称 = pickBox("单据仓库名称", QStringLiteral("仓库名称："), QString(), 4600);

    addLabel(query, QStringLiteral("货物数量："), 120, 1800, 1000);
    T货物数量 = signBox(query, "T货物数量", 1100, 1760);
    货物数量 = named(new QLineEdit(query), "货物数量");
    platform::setGeometryTwips(货物数量, 2100, 1760, 1000, 330);
    addLabel(query, QStringLiteral("其它金额："), 3300, 1800, 1000);
    T其它金额 = signBox(query, "T其它金额", 4300, 1760);
    其它金额 = named(new QLineEdit(query), "其它金额");
    platform::setGeometryTwips(其它金额, 5300, 1760, 1000, 330);
    addLabel(query, QStringLiteral("出库单的工程名称："), 120, 2300, 1800);
    单据备注 = named(new QPlainTextEdit(query), "单据备注");
    单据备注->setToolTip(QStringLiteral("为空则不限制"));
    platform::setGeometryTwips(单据备注, 1900, 2240, 4400, 600);

    // The order matters: the query casts the index of the checked button, 0 to 3, to
    // DocumentStatusFilter. The fifth stands for no restriction and has no value there.
    const char* const statuses[] = { "待批准", "已批准/未审核", "已取消", "已审核", "全  部" };
    for (int i = 0; i < 5; ++i) {
        XPRadio单据状态[size_t(i)] = new QRadioButton(QString::fromUtf8(statuses[i]), query);
        XPRadio单据状态[size_t(i)]->setObjectName(QStringLiteral("XPRadio单据状态_%1").arg(i));
        platform::setGeometryTwips(XPRadio单据状态[size_t(i)], 7200, 240 + i * 420, 1800, 330);
    }
    XPRadio单据状态[4]->setChecked(true);
    auto button = [&](const char* name, const QString& caption, int top) {
        auto* target = named(new QPushButton(caption, query), name);
        platform::setGeometryTwips(target, 9600, top, 1800, 420);
        return target;
    };
    查询 = button("查询", QStringLiteral("查  询 "), 240);
    清除领料 = button("清除领料", QStringLiteral("取消领料单"), 780);
    XPBut_Print单据 = button("XPBut_Print单据", QStringLiteral("打印输出"), 1320);
    XPBut_DCExcel = button("XPBut_DCExcel", QStringLiteral("导出Excel文件"), 1860);
    打印 = named(new QPushButton(QStringLiteral("打  印"), picks), "打印");
    platform::setGeometryTwips(打印, 6960, -120, 1335, 255);
    打印->setVisible(false);
    // The callback is looked up at the click, not here, so it may be set after the page is built.
    // Without one the click does nothing.
    connect(打印, &QPushButton::clicked, this, [this] {
        if (m_printStockRecords)
            m_printStockRecords();
    });

    Label46 = named(new QLabel(this), "Label46");
    platform::setGeometryTwips(Label46, 120, 3120, 14900, 255);
    Label3 = named(new QLabel(this), "Label3");
    platform::setGeometryTwips(Label3, 120, 3400, 14900, 255);
    MSFGrid1单据 = named(new report::FlexGrid(this), "MSFGrid1单据");
    // Ends 550 px down the page, where the page ends on a 1366x768 desktop with a panel at an 11 pt
    // desktop font: the window then fits the screen whole.
    platform::setGeometryTwips(MSFGrid1单据, 120, 3700, 14900, 4550);
    MSFGrid1单据->setFixedCols(0);
    // One row is the heading alone, the state each query also starts from.
    MSFGrid1单据->setRows(1);

    connect(查询, &QPushButton::clicked, this, &DocumentQueryPage::QueryDocuments);
    connect(清除领料, &QPushButton::clicked, this, &DocumentQueryPage::CancelDocument);
    connect(XPBut_Print单据, &QPushButton::clicked, this, &DocumentQueryPage::PrintList);
    connect(XPBut_DCExcel, &QPushButton::clicked, this, &DocumentQueryPage::ExportList);
    connect(Check2单据, &QCheckBox::clicked, this, &DocumentQueryPage::Check2单据_Click);
    connect(MSFGrid1单据, &QAbstractItemView::doubleClicked, this, &DocumentQueryPage::OpenDocumentFromQuery);
    // The picker gets both the box and the key, because the query filters by the key and uses the
    // name only to see whether a warehouse is wanted.
    onDoubleClick(单据仓库名称, [this] {
        PickFilterValue(
            m_context.databasePath(), FilterPicker::DocumentWarehouse, 单据仓库名称, &DocumentWarehouseId, this);
    });
    // A key left from an earlier pick under a name typed by hand would make the query list another
    // warehouse than the box shows.
    dropKeyOnHandEdit(单据仓库名称, &DocumentWarehouseId);
    // The handler's and the goods' pickers list what the stock-count and balance pages list.
    onDoubleClick(
        经办人, [this] { PickFilterValue(m_context.databasePath(), FilterPicker::Counter, 经办人, nullptr, this); });
    // No key is kept for the goods or the handler: the query passes on the text of the box,
    // whether picked or typed.
    onDoubleClick(货物名称单据,
        [this] { PickFilterValue(m_context.databasePath(), FilterPicker::BalanceGoods, 货物名称单据, nullptr, this); });
    // A text edit gets its mouse events on its viewport, so the double-click must be watched
    // there.
    onDoubleClick(单据备注->viewport(), [this] {
        const selection::PickAnswer answer = selection::pick(m_context.databasePath(),
            { .sql = QStringLiteral("select 编号,新工程名称 from 新工程"),
                .title = QStringLiteral("请选择工程名称名称") },
            window());
        // An empty answer leaves the text that was there.
        if (!answer.result2.isEmpty())
            单据备注->setPlainText(answer.result2);
    });
}

// Resets the date, the signs and the source only. The document type, the filter texts, the status
// and the list in the grid stay, and 清除领料 keeps the state the last query gave it.
void DocumentQueryPage::RefreshDocumentPage(const QDate& today)
{
    制单时间->setDate(today);
    for (QComboBox* sign : { T制单时间, T货物数量, T其它金额 })
        sign->setCurrentText(QStringLiteral("无限制"));
    // When the backups can't be listed the box stays empty and the rest of the reset still runs.
    try {
        fileBackup单据->clear();
        fileBackup单据->addItems(db::backupFileNames());
    } catch (const std::exception&) {
    }
    // Cleared directly because setChecked emits no clicked signal, so Check2单据_Click doesn't run
    // for the line below.
    HistoryDatabaseFile.clear();
    // The box says what the list reads: the live database again.
    Check2单据->setChecked(false);
}

// Changes the source of the next query only; the list on show stays until then.
void DocumentQueryPage::Check2单据_Click()
{
    HistoryDatabaseFile = ui::historyCheckClicked(*Check2单据, *fileBackup单据, window());
}

// Adapts the controls to the type, empties the list, then reads the new one. An early return after
// that point leaves the heading with no lines. Opening and cancelling also call this, and it then
// reads the controls as they are at that moment, which may differ from those the shown list was
// made with.
void DocumentQueryPage::QueryDocuments()
{
    const QString type = 单据名称->currentText();
    if (type.isEmpty()) {
        ui::message(NoDocumentTypeText, {}, ui::Icon::None, ui::Buttons::Ok, window());
        return;
    }
    const DocumentPageLayout layout = documentPageLayout(type);
    for (QRadioButton* radio : XPRadio单据状态)
        radio->setEnabled(layout.statusEnabled);
    // A cancel writes to the live database, so it isn't offered for lines read from a backup.
    清除领料->setEnabled(layout.cancelEnabled && HistoryDatabaseFile.isEmpty());
    // A type without a caption of its own leaves the button's last text.
    if (!layout.cancelCaption.isEmpty())
        清除领料->setText(layout.cancelCaption);
    T其它金额->setEnabled(layout.hasOtherAmount);
    其它金额->setEnabled(layout.hasOtherAmount);
    Label46->setText(layout.title);
    Label3->setText(layout.helpLine);
    const QColor colour = layout.helpColoured ? HelpColour : QColor(Qt::black);
    for (QLabel* label : { Label46, Label3 })
        label->setStyleSheet(QStringLiteral("color: %1").arg(colour.name()));

    const StockList heading = documentLayout(type);
    report::FlexGrid* grid = MSFGrid1单据;
    // The previous list is let go before the new one is read: a long list is held once, not twice
    // (and never read whole to change the heading's shape).
    grid->setRows(1);
    showListHeading(grid, heading);
    // From here until the read succeeds rows is null, which is what stops OpenDocumentFromQuery
    // and CancelDocument from using a line. The type is kept with the list because the combo box
    // may be changed afterwards.
    m_list = { heading, {}, type };

    DocumentQueryFilter filter;
    filter.type = type;
    filter.date = 制单时间->date();
    filter.dateComparison = T制单时间->currentText();
    filter.handler = 经办人->text();
    filter.goods = 货物名称单据->text();
    filter.quantityComparison = T货物数量->currentText();
    filter.quantity = 货物数量->text();
    filter.amountComparison = T其它金额->currentText();
    filter.amount = 其它金额->text();
    filter.remarks = 单据备注->toPlainText();
    // Stops before the fifth button: with it checked nothing is assigned and the status keeps the
    // filter's default. With the second checked, i is 1 and the status becomes the enum's value 1.
    for (int i = 0; i < 4; ++i) {
        if (XPRadio单据状态[size_t(i)]->isChecked())
            filter.status = static_cast<DocumentStatusFilter>(i);
    }
    try {
        if (!单据仓库名称->text().isEmpty()) {
            // A name without a key can't be filtered on, so the query ends here. An empty name
            // means all warehouses, even if a key is still held.
            if (DocumentWarehouseId.isEmpty()) {
                ui::message(QStringLiteral("请双击仓库名称框选择仓库!"), {}, ui::Icon::None, ui::Buttons::Ok, window());
                return;
            }
            filter.warehouseId = DocumentWarehouseId.toLongLong();
        }
        if (!HistoryDatabaseFile.isEmpty()) {
            // The backup selected now wins over the one remembered when the box was ticked; with
            // no selection the remembered one is read.
            if (const QString chosen = ui::chosenBackupFile(*fileBackup单据); !chosen.isEmpty())
                HistoryDatabaseFile = chosen;
            // The list keeps the file open.
            const std::shared_ptr<db::Database> history = db::openHistoryDatabase(HistoryDatabaseFile);
            m_list = listDocuments([history]() -> db::Database& { return *history; }, filter);
        } else {
            // The lines and every row read later (scrolled to, opened, printed, exported) come from
            // the moment of the query, on a connection of the list's own, given up to the shared
            // connection when the program takes the file to itself.
            m_list = listDocuments(
                db::readSnapshot(db::openOtherConnection(m_context.databasePath(), db::Database::Mode::ReadOnly),
                    [context = m_context]() -> db::Database& { return context.db(); }),
                filter);
        }
    } catch (const platform::Refusal& refusal) {
        ui::showRefusal(refusal, window());
        return;
    } catch (const std::exception& error) {
        ui::message(QStringLiteral("QueryDocuments：") + QString::fromUtf8(error.what()), QStringLiteral("提示"),
            ui::Icon::Exclamation, ui::Buttons::Ok, window());
        grid->setVisible(true);
        return;
    }
    const qsizetype lines = m_list.rows->rowCount();
    if (lines == 0)
        return;
    // Held back until the rows and their shading are set, so the grid needn't repaint for each
    // row. The returns above come first, so they don't leave redrawing off.
    grid->setRedraw(false);
    // The grid reads the listed lines as they are shown, a few hundred at a time, and holds none of
    // the others; the page keeps the lines' keys.
    grid->grid().showRowSource(1, m_list.rows);
    // A negative column means this type has nothing to shade. Three lines shade rows 1 to 3; row 0
    // is the heading.
    if (layout.shadedColumn >= 0) {
        for (int row = 1; row <= int(lines); ++row)
            grid->setCellBackColor(row, layout.shadedColumn, StatusShade);
    }
    grid->setRedraw(true);
}

void DocumentQueryPage::OpenDocumentFromQuery()
{
    // Row 0 is the heading: it gives -1 and is turned away below, as is a grid without a list.
    const int row = MSFGrid1单据->row() - 1;
    if (!m_list.rows || row < 0 || row >= int(m_list.rows->rowCount()))
        return;
    // The listed texts are the grid's: the document opens from the row's.
    DocumentQueryResult line { { m_list.layout.headers, m_list.layout.widths, {}, m_list.layout.centred },
        { m_list.rows->keys()[size_t(row)] }, m_list.type };
    // The cells follow the order of the headers. The result holds this one line, which is why it
    // is opened by index 0.
    for (int column = 0; column < int(m_list.layout.headers.size()); ++column)
        line.list.cells.append(MSFGrid1单据->grid().textView(row + 1, column));
    // The qualifier is needed: inside this member the plain name would find the member itself,
    // which takes no arguments.
    if (warehouse::OpenDocumentFromQuery(m_context, line, 0, window()))
        QueryDocuments();
}

void DocumentQueryPage::CancelDocument()
{
    const int row = MSFGrid1单据->row() - 1;
    // The button's state alone isn't enough. Ticking the history box after a live query sets the
    // file but leaves the button enabled until the next query.
    if (!HistoryDatabaseFile.isEmpty() || !m_list.rows || row < 0 || row >= int(m_list.rows->rowCount()))
        return;
    try {
        // The line as the grid shows it: it is cancelled only while it is still so.
        QStringList listed;
        for (int column = 0; column < int(m_list.layout.headers.size()); ++column)
            listed << MSFGrid1单据->grid().textView(row + 1, column).toString();
        const std::optional<QString> done
            = cancelDocumentLine(m_context.db(), m_list.type, m_list.rows->keys()[size_t(row)], listed);
        // No value means nothing was cancelled, so the row keeps its status.
        if (!done)
            return;
        // The shaded column is the one that holds the status. Only this cell is rewritten, so the
        // user keeps the place in the list without a new query.
        const int status = documentPageLayout(m_list.type).shadedColumn;
        MSFGrid1单据->setTextMatrix(row + 1, status, QStringLiteral("已取消"));
        ui::message(*done, {}, ui::Icon::None, ui::Buttons::Ok, window());
    } catch (const db::RecordChanged& changed) {
        // Another program changed or deleted the line: the grid shows the lines as they now are.
        ui::showRefusal(changed, window());
        QueryDocuments();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("CancelDocument："), error, window());
    }
}

void DocumentQueryPage::PrintList()
{
    // Takes the type from the list and not from the combo box, which may name another type by now.
    PrintGridReport(MSFGrid1单据, documentListTitles(window()->windowTitle(), m_list.type), window());
}

void DocumentQueryPage::ExportList()
{
    ExportGridCsv(MSFGrid1单据, documentListTitles(window()->windowTitle(), m_list.type), window());
}

} // namespace warehouse
