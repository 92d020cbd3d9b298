// The warehouse window as the main menu opens it, for the tests of the window and its pages.
#pragma once

// The warehouse window as the main menu opens it, for the tests of the window and its pages: the
// rights of an advanced user, the window made with the fixture's session and loaded on a fixed day,
// and gone again after the test. Tests find a page's controls by their object names.

#include "platform/accounts/Rights.h"
#include "support/AppFixture.h"
#include "support/Controls.h"
#include "warehouse/pages/BalancePage.h"
#include "warehouse/pages/BomPage.h"
#include "warehouse/pages/CountPage.h"
#include "warehouse/pages/DocumentQueryPage.h"
#include "warehouse/pages/GoodsPage.h"
#include "warehouse/pages/RegistersPage.h"
#include "warehouse/pages/StockPage.h"
#include "warehouse/pages/frmMain.h"

#include <QDate>
#include <memory>

namespace warehousetest {

class WarehouseWindowFixture : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        testsupport::session().signIn(testsupport::session().userName(), accounts::AdvancedRights);
    }
    void TearDown() override
    {
        window.reset();
        AppFixture::TearDown();
    }
    // Makes the window and runs its load step; `today` is the load's day.
    frmMain& openWindow(const QDate& today = QDate(2026, 12, 1))
    {
        window = std::make_unique<frmMain>(
            session(), testsupport::program().documentColour, testsupport::program().documentFields);
        window->Form_Load(today);
        return *window;
    }

    // The control named `name` (its object name) on `page`; fails the test when the page has none.
    template <class Control> static Control* control(QWidget* page, const QString& name)
    {
        return testsupport::control<Control>(page, name);
    }

    std::unique_ptr<frmMain> window;
};

} // namespace warehousetest
