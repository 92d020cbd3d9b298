/*
 * Builds the warehouse window and steers it from load to close. The constructor lays out the
 * toolbar, the tabs, the hidden help text and the status bar, and needs no query of its own for
 * them; Form_Load then fills the pages from the database and sets what the user's rights allow.
 * After that a tab change reaches SSTab1_Click, which refreshes the page shown. The pages work on
 * one context and, where they need it, on the selection and header sort held here. closeEvent
 * decides whether a close ends only this window or the whole program.
 */
#include "warehouse/pages/frmMain.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/WindowRegistry.h"
#include "warehouse/WarehouseStart.h"
#include "warehouse/pages/BalancePage.h"
#include "warehouse/pages/BomPage.h"
#include "warehouse/pages/CountPage.h"
#include "warehouse/pages/DocumentQueryPage.h"
#include "warehouse/pages/GoodsPage.h"
#include "warehouse/pages/RegistersPage.h"
#include "warehouse/pages/StockPage.h"
#include "warehouse/stock/PrintRecordsetViaDll.h"
#include "warehouse/windows/DocumentWindow.h"
#include "warehouse/windows/Frm_Backup.h"
#include "warehouse/windows/OneStepWindow.h"
#include "warehouse/windows/OpenStoredDocument.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>
#include <string_view>

namespace {

// Runs one step of the load; a step that fails is passed over and the next one runs.
template <class Step> void passOver(Step step)
{
    // Catches only what derives from std::exception; anything else still leaves the caller.
    // Whatever the step changed before it threw stays changed.
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

namespace warehouse {

// Joins the paragraphs with two line breaks, so each pair has one empty line between them. The
// text is shown as plain text, so the leading spaces are what indents the continuation paragraphs.
QString warehouseHelpText()
{
    const QStringList paragraphs = {
        QStringLiteral("仓库管理模块简要介绍："),
        QStringLiteral(
            " 1、点击\"新增入库单\"---》点击要输入\"物料代码\"框，---》弹出选择物料选择框，双击便选中它---》"),
        QStringLiteral("    输入\"数量\"，点击\"供应商\"和\"存放仓库\"均弹出选择框"),
        QStringLiteral(
            " 2、点击\"新增领料单\"---》点击要输入\"货物编号\"框，---》弹出选择物料选择框，双击便选中它---》"),
        QStringLiteral(
            "    "
            "输入\"申请数量\"，点击\"工程名称\"和\"存放仓库\"均弹出选择框---》点击\"发布\"（此是为了让管理员去审核）"),
        QStringLiteral("    "
                       "在\"单据查询\"中查询\"领料单\"的表里双击某\"已批准/"
                       "未审核\"记录即显示\"领料单\"-->>填写\"实领数量\"-->>点击\"审核保存\""),
        QStringLiteral("    完成物料的真正出库,此时在\"库存信息查询\"中查询可看到库存量的减少。"),
        QStringLiteral(
            " 3、新增仓库、新增经办人、新增供应商（经办人里的编号、货物编号、供应商编号都可用字母和数字组合）"),
        QStringLiteral(" 4、每次打开界面时显示默认仓库实时信息，也可用户自定义默认打开某个仓库，"),
        QStringLiteral(" 6、点击\"仓库模块设置\"---"
                       "》点击\"仓库数据初始化\"功能（以此来初始化数据库，从重新开始，正式使用本仓库模块，以确保数据的"
                       "正确性和完整性）"),
    };
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace warehouse

frmMain::frmMain(platform::Session& session, warehouse::DocumentColour& colour, warehouse::KeptDocumentFields& fields,
    QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_session(session)
    , m_documentColour(colour)
    , m_context(warehouse::contextOf(session, colour, fields))
{
    // Stands until Form_Load finds a caption in the database.
    setWindowTitle(warehouse::DesignCaption);
    // 38 px lower than first drawn, taken by the pages' grids: on a 1366x768 desktop with a panel,
    // the window and its title bar then fit the screen.
    resize(platform::twipsToPx(15480), platform::twipsToPx(10440));
    platform::setBackColor(this, Qt::white);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    auto* toolbar = new QWidget(this);
    buildToolbar(toolbar);
    layout->addWidget(toolbar);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    layout->addWidget(SSTab1, 1);
    buildPages();

    // Kept out of the layout on purpose: it lies over the tabs when shown, and asPopup7_Click
    // gives it its place.
    RichTextBox1 = new QTextBrowser(this);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setFont(platform::mappedFont(QStringLiteral("宋体"), 9));
    RichTextBox1->setPlainText(warehouse::warehouseHelpText());
    RichTextBox1->hide();

    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    sbStatusBar->setSizeGripEnabled(false);
    // Both panels are filled once, here; the date is the day the window was made.
    auto* userPanel = new QLabel(QStringLiteral("当前用户：") + m_context.userName, sbStatusBar);
    auto* datePanel = new QLabel(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), sbStatusBar);
    sbStatusBar->addWidget(userPanel, 1);
    sbStatusBar->addPermanentWidget(datePanel);
    layout->addWidget(sbStatusBar);

    // Connected after buildPages, because adding the first tab already emits currentChanged and
    // would refresh a page before the load.
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmMain::SSTab1_Click);
}

// The QWidget base deletes the child pages after this class's own members are gone, so a page's
// destructor must not touch the shared warehouse selection.
frmMain::~frmMain() = default;

void frmMain::buildToolbar(QWidget* area)
{
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    // Takes the pointer by reference, so the new button lands directly in the member passed in.
    auto add = [&](QToolButton*& button, const char* name, const QString& caption) {
        button = new QToolButton(area);
        button->setObjectName(QString::fromUtf8(name));
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
        button->setIconSize(QSize(32, 32));
        button->setCursor(Qt::PointingHandCursor);
        button->setAutoRaise(true);
        row->addWidget(button);
    };
    // A button per document type that has one, opening a new document of the type.
    static const std::pair<const char*, QToolButton * frmMain::*> documentButtons[] = { { "Image2", &frmMain::Image2 },
        { "asPopup15", &frmMain::asPopup15 }, { "asPopup19", &frmMain::asPopup19 },
        { "asPopup14", &frmMain::asPopup14 }, { "asPopup18", &frmMain::asPopup18 }, { "asPopup9", &frmMain::asPopup9 },
        { "asPopup17", &frmMain::asPopup17 }, { "asPopup1", &frmMain::asPopup1 } };
    for (const warehouse::DocumentTypeDefinition& type : warehouse::documentTypes()) {
        if (!type.toolbar)
            continue;
        // A type whose toolbar name is not in the table above still gets a working button; it is
        // then held by the toolbar alone and no member points to it.
        QToolButton* unnamed = nullptr;
        QToolButton** button = &unnamed;
        for (const auto& [name, member] : documentButtons) {
            // Compares the text, since two equal names may be different pointers. A type named
            // "asPopup9" thus fills the member asPopup9.
            if (std::string_view(name) == type.toolbar->name)
                button = &(this->*member);
        }
        add(*button, type.toolbar->name, QString::fromUtf8(type.toolbar->caption));
        // The handler keeps a reference to the definition, so the list from documentTypes() must
        // outlive the window.
        connect(
            *button, &QToolButton::clicked, this, [this, &type] { warehouse::openNewDocument(m_context, type, this); });
    }
    add(asPopup26, "asPopup26", QStringLiteral("仓库模块设置"));
    add(asPopup7, "asPopup7", QStringLiteral("帮助显示"));
    add(asPopup10, "asPopup10", QStringLiteral("返回主页"));
    // Replaces the file icon that add gives every button.
    asPopup26->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    asPopup7->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    asPopup10->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    row->addStretch(1);
    // The help picture's caption holds the help state.
    Label61 = new QLabel(QStringLiteral("帮助显示"), area);
    Label61->setObjectName(QStringLiteral("Label61"));
    Label61->hide();
    connect(asPopup7, &QToolButton::clicked, this, &frmMain::asPopup7_Click);
    // Goes through closeEvent, so this button asks the same question as the title bar.
    connect(asPopup10, &QToolButton::clicked, this, &QWidget::close);
    connect(asPopup26, &QToolButton::clicked, this, [this] {
        Frm_Backup settings(m_session, m_documentColour, ui::dialogOwner(this));
        ui::execModal(settings);
    });
}

// The order of the addTab calls is a contract: SSTab1_Click picks the page by its index, so a tab
// moved or inserted here needs its case changed there. The pages are made without a parent, and
// addTab hands them to the tab control.
void frmMain::buildPages()
{
    stockPage = new warehouse::StockPage(m_context, m_warehouseSelection);
    SSTab1->addTab(stockPage, QStringLiteral("库存信息查询"));
    documentPage = new warehouse::DocumentQueryPage(m_context);
    SSTab1->addTab(documentPage, QStringLiteral("单据查询"));
    // The document page's hidden print button prints the stock page's records.
    documentPage->onPrintStockRecords([this] { stockPage->printStockRecords(); });
    goodsPage = new warehouse::GoodsPage(m_context, m_headerSort);
    SSTab1->addTab(goodsPage, QStringLiteral("登记新货物"));
    registersPage = new warehouse::RegistersPage(m_context, m_headerSort);
    SSTab1->addTab(registersPage, QStringLiteral("基础数据维护"));
    bomPage = new warehouse::BomPage(m_context);
    SSTab1->addTab(bomPage, QStringLiteral("项目配料表"));
    countPage = new warehouse::CountPage(m_context, m_warehouseSelection);
    SSTab1->addTab(countPage, QStringLiteral("库存盘点"));
    balancePage = new warehouse::BalancePage(m_context, m_warehouseSelection);
    SSTab1->addTab(balancePage, QStringLiteral("货物平衡表"));
}

void frmMain::Form_Load(const QDate& today)
{
    // Holds to the end of the load. Without it, going back to tab 0 from another tab would run
    // SSTab1_Click and refresh the stock page twice.
    const QSignalBlocker quiet(SSTab1);
    db::Database& database = m_context.db();
    asPopup26->setEnabled(warehouse::canOpenWarehouseSettings(m_context.rights));
    SSTab1->setCurrentIndex(0);
    passOver([&] { stockPage->refreshStockPage(); });
    passOver([&] {
        if (const std::optional<QString> caption = warehouse::windowCaption(database))
            setWindowTitle(*caption);
    });
    // Stays empty when the read below fails, so the stock page then opens as if no default were
    // set.
    std::optional<QString> defaultWarehouse;
    passOver([&] { defaultWarehouse = warehouse::defaultWarehouseName(database); });
    passOver([&] { bomPage->bomItemsLoaded(warehouse::bomItemNames(database)); });
    // Comes after refreshStockPage, which reads the warehouse names again.
    stockPage->openOnWarehouse(defaultWarehouse);
    goodsPage->windowLoaded();
    // The query runs inside the step too, so a failed read leaves the reminder as it was.
    passOver([&] { countPage->showReminder(warehouse::stockCountReminder(database, today)); });
    countPage->allowCountWrites(warehouse::canEditRegisters(m_context.rights));
}

void frmMain::SSTab1_Click(int page)
{
    // Indexes follow buildPages: 5 is the stock count. The pages at 4 and 6, and -1 for no tab,
    // need no refresh here.
    switch (page) {
    case 0:
        passOver([this] { stockPage->refreshStockPage(); });
        break;
    case 1:
        passOver([this] { documentPage->RefreshDocumentPage(); });
        break;
    case 2:
        goodsPage->RefreshGoodsPage();
        break;
    case 3:
        registersPage->showWarehouseRegister();
        break;
    case 5:
        passOver([this] { countPage->refreshCountPage(); });
        break;
    default:
        break;
    }
}

void frmMain::asPopup7_Click()
{
    // The caption names what the next click does, so "帮助显示" means the help is hidden now. The
    // first click finds it, shows the text and turns the caption to "帮助隐藏"; the second finds that
    // and hides the text.
    const bool show = Label61->text() == QStringLiteral("帮助显示");
    RichTextBox1->setGeometry(SSTab1->geometry());
    RichTextBox1->setVisible(show);
    if (show)
        RichTextBox1->raise();
    Label61->setText(show ? QStringLiteral("帮助隐藏") : QStringLiteral("帮助显示"));
    asPopup7->setText(Label61->text());
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A running import takes this close for itself: it is cancelled and the window stays open.
    if (goodsPage->cancelRunningImport()) {
        event->ignore();
        return;
    }
    // Hidden top-level widgets do not count, as Qt lists those too.
    bool alone = true;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != this && window->isVisible() && window->isWindow())
            alone = false;
    }
    // With another window open, this one closes without a question, and the connection and the
    // program go on.
    if (!alone) {
        event->accept();
        return;
    }
    if (ui::message(QStringLiteral("您确定要退出本系统吗？"), QStringLiteral("退出系统"), ui::Icon::Information,
            ui::Buttons::YesNo, this)
        != ui::Answer::Yes) {
        event->ignore();
        return;
    }
    // The two steps are passed over separately, so a workbook that fails to close does not keep
    // the connection open.
    passOver([&] { goodsPage->CloseExcelWorkbook(); });
    passOver([&] { m_session.closeConnection(); });
    event->accept();
    // Tested first, since calling an empty std::function throws.
    if (EndProgram)
        EndProgram();
}
