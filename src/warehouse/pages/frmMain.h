#pragma once

// The warehouse window: a toolbar of the document windows and settings, the help text, the tab
// control SSTab1 with the stock, document-query, goods, register, bill-of-materials, stock-count
// and balance pages, and the status bar. The main menu makes it with the session it was handed.
// Each page is a class of its own that owns its controls and handlers and is handed the window's
// context when it is made; this class is the frame over them. What the pages share they share
// through objects the frame owns and hands them (the selected warehouse, the header sort), and
// what one page asks of another goes through the frame as a call of the other page's own.

#include "warehouse/WarehouseContext.h"
#include "warehouse/pages/HeaderSort.h"
#include "warehouse/pages/WarehouseSelection.h"

#include <QDate>
#include <QWidget>
#include <functional>

class QLabel;
class QStatusBar;
class QTabWidget;
class QTextBrowser;
class QToolButton;

namespace warehouse {
class BalancePage;
class BomPage;
class CountPage;
class DocumentQueryPage;
class GoodsPage;
class RegistersPage;
class StockPage;
}

// No Q_OBJECT: moc cannot read the controls' Chinese names; connections use member pointers.
class frmMain : public QWidget {
public:
    // The window on the session's connection, user and rights, whose documents take `colour` and
    // whose document windows keep their fields in `fields`; closing it closes that connection, and
    // its settings window changes `colour` and, after an initialisation, the session's user.
    frmMain(platform::Session& session, warehouse::DocumentColour& colour, warehouse::KeptDocumentFields& fields,
        QWidget* parent = nullptr);
    ~frmMain() override;

    // The load step, steps 1 to 11; each failing step is passed over. `today` is the reminder's day.
    void Form_Load(const QDate& today = QDate::currentDate());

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

    // The warehouse last resolved from a name on a page; the stock, count and balance pages set it.
    const warehouse::WarehouseSelection& warehouseSelection() const { return m_warehouseSelection; }

    // The pages of SSTab1, in tab order.
    warehouse::StockPage* stockPage = nullptr;
    warehouse::DocumentQueryPage* documentPage = nullptr;
    warehouse::GoodsPage* goodsPage = nullptr;
    warehouse::RegistersPage* registersPage = nullptr;
    warehouse::BomPage* bomPage = nullptr;
    warehouse::CountPage* countPage = nullptr;
    warehouse::BalancePage* balancePage = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Page switch (Click of SSTab1) and the help toggle.
    void SSTab1_Click(int page);
    void asPopup7_Click();
    void buildToolbar(QWidget* area);
    void buildPages();

    platform::Session& m_session;
    warehouse::DocumentColour& m_documentColour;
    warehouse::WarehouseContext m_context;
    warehouse::WarehouseSelection m_warehouseSelection;
    warehouse::HeaderSort m_headerSort;
};

namespace warehouse {
// The help text, one paragraph per line with an empty line between paragraphs.
QString warehouseHelpText();
}
