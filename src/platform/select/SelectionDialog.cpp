#include "platform/select/SelectionDialog.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/DbError.h"
#include "platform/select/PickListModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>

using platform::setGeometryTwips;
using platform::twipsToPx;

namespace selection {

namespace {
    constexpr int WindowLeftTwips = 4380;
    constexpr int WindowTopTwips = 630;
    constexpr int WindowWidthTwips = 6885;
    constexpr int WindowHeightTwips = 10740;
    constexpr int ShortWindowHeightTwips = 5220;
    constexpr int GridHeightTwips = 9555;
    constexpr int ShortGridHeightTwips = 3955;
    // Dark red, stored the Windows way.
    constexpr qint64 NoteColour = 0x0000C0;
} // namespace

SelectionDialog::SelectionDialog(QWidget* parent)
    : QDialog(parent)
    , m_model(new PickListModel(this))
{
    setObjectName(QStringLiteral("数据选择"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(platform::mappedFont(QStringLiteral("宋体"), 9));
    buildControls();
}

SelectionDialog::~SelectionDialog() = default;

void SelectionDialog::buildControls()
{
    setGeometryTwips(this, WindowLeftTwips, WindowTopTwips, WindowWidthTwips, WindowHeightTwips);
    setFixedSize(twipsToPx(WindowWidthTwips), twipsToPx(WindowHeightTwips));
    platform::setBackColor(this, platform::fromWinColor(platform::DefaultInputColor));

    Label7 = new QLabel(QStringLiteral("注：双击某条记录时---->>>即选中此条记录且返回！(点击列头可排序)"), this);
    setGeometryTwips(Label7, 120, 120, 6615, 255);
    platform::setForeColor(Label7, platform::fromWinColor(NoteColour));

    DataGrid1 = new QTableView(this);
    setGeometryTwips(DataGrid1, 120, 360, 6675, GridHeightTwips);
    DataGrid1->setModel(m_model);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setWordWrap(false);
    DataGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DataGrid1->verticalHeader()->setDefaultSectionSize(DataGrid1->fontMetrics().height() + 4);
    DataGrid1->verticalHeader()->hide();
    DataGrid1->horizontalHeader()->setSectionsClickable(true);
    DataGrid1->horizontalHeader()->setHighlightSections(false);
    DataGrid1->viewport()->installEventFilter(this);
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &SelectionDialog::DataGrid1_HeadClick);

    OKButton = new QPushButton(QStringLiteral("确  定"), this);
    setGeometryTwips(OKButton, 1200, 10200, 1695, 375);
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取  消"), this);
    setGeometryTwips(CancelButton, 3480, 10200, 1815, 375);
    connect(OKButton, &QPushButton::clicked, this, &SelectionDialog::PickOk);
    connect(CancelButton, &QPushButton::clicked, this, &SelectionDialog::CancelButton_Click);
}

void SelectionDialog::setStatement(const QString& databasePath, const QString& sql, const QVariantList& params)
{
    m_databasePath = databasePath;
    m_sql = sql;
    m_params = params;
}

void SelectionDialog::setShortForm()
{
    setFixedSize(twipsToPx(WindowWidthTwips), twipsToPx(ShortWindowHeightTwips));
    setGeometryTwips(DataGrid1, 120, 360, 6675, ShortGridHeightTwips);
}

void SelectionDialog::load()
{
    try {
        m_model->setList(loadPickList(m_databasePath, m_sql, m_params));
    } catch (const db::DbError& error) {
        // The statements come from the program itself; one the database refuses leaves the grid
        // empty, and the user can still cancel or close.
        qWarning("selection list not loaded: %s", error.what());
        m_model->setList({});
    }
    setWindowTitle(title);
    SizePickColumns();
    makeFirstRowCurrent();
}

void SelectionDialog::SizePickColumns()
{
    const std::vector<int> widths = pickColumnWidthsTwips(m_model->list().columns);
    for (size_t column = 0; column < widths.size(); ++column)
        DataGrid1->setColumnWidth(static_cast<int>(column), twipsToPx(widths[column]));
}

void SelectionDialog::makeFirstRowCurrent()
{
    if (m_model->rowCount() > 0)
        DataGrid1->setCurrentIndex(m_model->index(0, 0));
    DataGrid1->scrollToTop();
}

void SelectionDialog::PickOk()
{
    const QModelIndex current = DataGrid1->currentIndex();
    if (current.isValid())
        m_answer = answerFromRow(m_model->rowTexts(current.row()));
    accept();
}

void SelectionDialog::CancelButton_Click()
{
    m_answer.result1.clear();
    m_answer.result2.clear();
    reject();
}

void SelectionDialog::DataGrid1_HeadClick(int column)
{
    m_model->sortAscending(column);
    makeFirstRowCurrent();
}

bool SelectionDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on a row chooses it, as 确定 does. One on the blank part below the last row
    // points at no record: it chooses nothing and the list stays open.
    if (watched == DataGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex clicked = DataGrid1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (clicked.isValid()) {
            DataGrid1->setCurrentIndex(clicked);
            PickOk();
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace selection
