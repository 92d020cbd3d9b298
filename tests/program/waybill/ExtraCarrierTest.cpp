// A ninth carrier, added as the README's recipe adds one, through everything the shipped carriers go
// through: the tables start-up makes, the express menu's tiles and own entries, its waybill window's
// direct and template prints, and the records query's radios, list and delete; and a carrier list
// no window can lay out, refused at start-up.
#include "shell/ShellWindowFixture.h"

#include "platform/db/Database.h"
#include "platform/ui/MenuLabel.h"
#include "platform/ui/RecordList.h"
#include "platform/ui/WindowRegistry.h"
#include "program/waybill/ExpressMenuAccess.h"
#include "report/PrinterSource.h"
#include "shell/Application.h"
#include "shell/Frm_NewMain.h"
#include "shell/Frm_login.h"
#include "support/DesktopScript.h"
#include "support/Today.h"
#include "waybill/ConvertedPdf.h"
#include "waybill/ExpressMenu.h"
#include "waybill/ExtraCarrier.h"
#include "waybill/Frm_CXdata.h"
#include "waybill/Frm_kddyMain.h"
#include "waybill/TwoWaybills.h"
#include "waybill/WaybillRecordQuery.h"
#include "waybill/WaybillSchema.h"
#include "waybill/WaybillTableNames.h"
#include "waybill/WaybillWindow.h"
#include "waybill/carriers/Carriers.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

using waybill::ExpressMenuAction;
using waybill::Frm_kddyMain;

namespace {

const QString Ninth = QStringLiteral("顺心快递");

class ExtraCarrierTest : public shelltest::ShellWindowFixture {
protected:
    void SetUp() override
    {
        ShellWindowFixture::SetUp();
        m_windows = waybill::expressMenuWindows();
        dialogs.modal = [](QDialog& dialog) {
            ADD_FAILURE() << "a modal window nobody answers: " << dialog.objectName().toStdString();
            return int(QDialog::Rejected);
        };
    }

    void TearDown() override
    {
        waybill::expressMenuWindows() = m_windows;
        ShellWindowFixture::TearDown();
        m_added.clear();
    }

    // Adds a carrier after the others; start-up then makes what the data folder lacks for it.
    const waybill::CarrierDefinition& addCarrier(const QString& name)
    {
        m_added.push_back(std::make_unique<waybill::carriers::AddedCarrier>(carriertest::extraCarrier(name)));
        waybill::createWaybillTables(db());
        return m_added.back()->definition();
    }

    static Frm_kddyMain* openMenu() { return expressmenutest::openExpressMenu(); }

    static ui::MenuLabel* entry(Frm_kddyMain* menu, ExpressMenuAction action)
    {
        return expressmenutest::menuEntry(menu, action);
    }

    // Each entry's icon, by what the entry does (a carrier's by its name).
    static std::map<QString, QImage> iconsByAction(const Frm_kddyMain& menu)
    {
        std::map<QString, QImage> icons;
        const std::vector<waybill::ExpressMenuEntry> entries = waybill::expressMenuEntries();
        for (const waybill::ExpressMenuEntry& e : entries) {
            const QString key = e.carrier ? e.carrier->name : QString::number(int(e.action));
            icons[key] = menu.Image2.at(size_t(e.index))->pixmap().toImage();
        }
        return icons;
    }

    std::vector<std::unique_ptr<waybill::carriers::AddedCarrier>> m_added;

private:
    waybill::ExpressMenuWindows m_windows;
};

bool inside(const QWidget* child, const QWidget* container) { return container->rect().contains(child->geometry()); }

// Nine carriers: the ninth tile under the eighth, the menu's own four entries after it, every entry
// whole inside the panel with its caption clear of the next icon, each icon the one of its action;
// the records query's ninth radio in the place left free beside the eighth.
TEST_F(ExtraCarrierTest, ANinthCarrierTakesItsPlaceInTheMenuAndTheQuery)
{
    std::map<QString, QImage> eightIcons;
    {
        Frm_kddyMain eight(session());
        eightIcons = iconsByAction(eight);
    }
    const size_t tile = waybill::carriers::allCarriers().size();
    addCarrier(Ninth);
    EXPECT_NO_THROW(waybill::checkCarrierPlaces());

    Frm_kddyMain* menu = openMenu();
    ASSERT_EQ(menu->Label_CD.size(), tile + 5);
    ASSERT_EQ(menu->Lbl_ImgMenu.size(), tile + 5);
    ASSERT_EQ(menu->Image2.size(), tile + 5);
    EXPECT_EQ(menu->Lbl_ImgMenu[tile]->text(), Ninth);
    EXPECT_EQ(menu->Lbl_ImgMenu[7]->text(), QStringLiteral("EMS国内特快"));
    const std::pair<ExpressMenuAction, const char*> own[]
        = { { ExpressMenuAction::RecordsQuery, "打印数据查询" }, { ExpressMenuAction::PrintSettings, "打印参数设置" },
              { ExpressMenuAction::ToggleHelp, "帮助显示" }, { ExpressMenuAction::BackToMainMenu, "返回主页" } };
    for (size_t i = 0; i < std::size(own); ++i) {
        EXPECT_EQ(waybill::expressMenuIndex(own[i].first), int(tile + 1 + i));
        EXPECT_EQ(menu->Lbl_ImgMenu[tile + 1 + i]->text(), QString::fromUtf8(own[i].second));
    }
    for (size_t i = 0; i < menu->Label_CD.size(); ++i) {
        SCOPED_TRACE(menu->Lbl_ImgMenu[i]->text().toStdString());
        for (const QWidget* part : { static_cast<const QWidget*>(menu->Label_CD[i]),
                 static_cast<const QWidget*>(menu->Lbl_ImgMenu[i]), static_cast<const QWidget*>(menu->Image2[i]) })
            EXPECT_TRUE(inside(part, menu->Framees[0])) << part->geometry().bottom();
        EXPECT_GE(menu->Image2[i]->height(), 20);
        if (i + 1 < menu->Label_CD.size()) {
            EXPECT_LE(menu->Lbl_ImgMenu[i]->geometry().bottom(), menu->Image2[i + 1]->geometry().top());
        }
    }
    // The own entries keep their icons; the new tile shows a parcel of its own colour.
    const std::map<QString, QImage> nineIcons = iconsByAction(*menu);
    for (const auto& [action, icon] : eightIcons)
        EXPECT_EQ(nineIcons.at(action), icon) << action.toStdString();
    for (const auto& [action, icon] : eightIcons)
        EXPECT_NE(nineIcons.at(Ninth), icon) << action.toStdString();

    waybill::Frm_CXdata query(session());
    ASSERT_EQ(query.XPRadioButton1.size(), tile + 1);
    EXPECT_EQ(query.XPRadioButton1[tile]->text(), Ninth);
    if (tile == 8) {
        EXPECT_EQ(query.XPRadioButton1[tile]->pos(), QPoint(204, 88));
    }
    for (size_t i = 0; i < query.XPRadioButton1.size(); ++i) {
        EXPECT_TRUE(inside(query.XPRadioButton1[i], query.XPFrame2)) << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(query.XPRadioButton1[i]->geometry().intersects(query.XPRadioButton1[j]->geometry()))
                << i << ' ' << j;
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// The ninth carrier opened from its tile prints one waybill directly and one through its template;
// the records query opened from the menu lists both under its radio and deletes the ticked one.
TEST_F(ExtraCarrierTest, ANinthCarrierPrintsAndItsRecordsAreQueriedAndDeleted)
{
    const int radio = waybill::queryCarrierCount();
    const waybill::CarrierDefinition& ninth = addCarrier(Ninth);
    ASSERT_EQ(ninth.records.radio, radio);
    // Start-up made its layout table with a row per letter, its record table and its print mode.
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT count(*) FROM \"顺心快递XY\""))->toInt(),
        waybill::layoutRowLetters().size());
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT \"顺心快递\" FROM Basic_beizhu"))->toString(),
        waybill::DirectPrintMode);

    QTemporaryDir printed;
    auto printers = std::make_shared<report::PdfPrinterSource>(printed.path(), QStringList { QStringLiteral("PDF") });
    report::setPrinterSource(printers);
    desktop.office = [](const testsupport::DesktopRequest& request) {
        waybilltest::writeConvertedPdf(request);
        return true;
    };
    Frm_kddyMain* menu = openMenu();
    QStringList titles;
    std::optional<int> listed;
    std::optional<int> afterDelete;
    dialogs.modal = [&](QDialog& dialog) {
        if (auto* query = dynamic_cast<waybill::Frm_CXdata*>(&dialog)) {
            query->XPRadioButton1.at(size_t(radio))->setChecked(true);
            query->DTPicker2->setDate(QDate::currentDate().addDays(-1));
            query->DTPicker3->setDate(QDate::currentDate().addDays(1));
            query->Comd_CXData->click();
            ui::RecordListModel& list = *query->ListView1->records();
            listed = list.rowCount();
            if (list.rowCount() > 0)
                list.setData(list.index(0, 0), Qt::Checked, Qt::CheckStateRole);
            dialogs.answer(ui::Answer::Ok);
            query->XPBu数据删除->click();
            afterDelete = list.rowCount();
            return int(QDialog::Rejected);
        }
        auto* window = dynamic_cast<waybill::WaybillWindow*>(&dialog);
        EXPECT_NE(window, nullptr) << dialog.objectName().toStdString();
        if (!window)
            return int(QDialog::Rejected);
        titles << dialog.objectName() + QLatin1Char(' ') + window->windowTitle();
        waybilltest::printTwoWaybillsAndClose(*window);
        return int(QDialog::Rejected);
    };
    const testsupport::DaysAround days = testsupport::daysAround(
        [&] { shelltest::mouseClick(menu->Label_CD.at(size_t(waybill::expressMenuIndex(ninth)))); });
    report::setPrinterSource(nullptr);
    EXPECT_EQ(titles, QStringList({ QStringLiteral("Frm_顺心快递 顺心快递") }));
    EXPECT_EQ(printers->jobFiles().size(), 2u);
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    const auto rows = waybill::runWaybillQuery(
        db(), { radio, waybill::ReceiverCondition::Name, QStringLiteral("sjname"), days.before, days.after });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].contains(QStringLiteral("sjname甲")));
    EXPECT_TRUE(rows[1].contains(QStringLiteral("JJwuName乙")));

    shelltest::mouseClick(entry(menu, ExpressMenuAction::RecordsQuery));
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(afterDelete, 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("警告"));
    EXPECT_EQ(
        db::scalar(db(), QStringLiteral("SELECT sjname FROM \"顺心快递\""))->toString(), QStringLiteral("sjname乙"));
}

// The menu's panel holds ten carriers, the records query's frame twelve radios. Start-up refuses
// the first carrier either cannot hold, with a message that says which; the window is never built.
TEST_F(ExtraCarrierTest, CarriersNoWindowCanLayOutAreRefusedAtStartUp)
{
    const auto addUpTo = [this](size_t count) {
        while (waybill::carriers::allCarriers().size() < count)
            addCarrier(QStringLiteral("快递%1").arg(waybill::carriers::allCarriers().size() + 1));
    };
    addUpTo(10);
    EXPECT_NO_THROW(waybill::checkCarrierPlaces());
    {
        Frm_kddyMain menu(session());
        EXPECT_EQ(menu.Label_CD.size(), 14u);
        waybill::Frm_CXdata query(session());
        ASSERT_EQ(query.XPRadioButton1.size(), 10u);
        // The tenth radio takes a fourth row.
        EXPECT_EQ(query.XPRadioButton1[3]->pos(), QPoint(16, 96));
    }

    addUpTo(11);
    try {
        waybill::checkCarrierPlaces();
        ADD_FAILURE() << "eleven carriers were not refused";
    } catch (const waybill::carriers::CarrierListRefused& error) {
        EXPECT_EQ(
            error.message(), QStringLiteral("快递打印菜单放不下快递“快递11”：菜单只排得下10家快递和它自己的四项"));
    }
    EXPECT_THROW(Frm_kddyMain menu(session()), std::logic_error);

    addUpTo(12);
    EXPECT_EQ(waybill::queryRadioPlaces().size(), 12u);
    addUpTo(13);
    try {
        waybill::queryRadioPlaces();
        ADD_FAILURE() << "thirteen radios were not refused";
    } catch (const waybill::carriers::CarrierListRefused& error) {
        EXPECT_EQ(error.message(), QStringLiteral("打印数据查询放不下快递“快递13”：只排得下12家快递的选项"));
    }
    EXPECT_THROW(waybill::Frm_CXdata { session() }, std::logic_error);
}

// Started with a carrier list the menu cannot hold, the program ends with the start-up's message
// naming the carrier, before the login window is built.
TEST_F(ExtraCarrierTest, AStartWithACarrierTheMenuCannotHoldEndsWithAMessageNamingIt)
{
    while (waybill::carriers::allCarriers().size() < 11)
        addCarrier(QStringLiteral("快递%1").arg(waybill::carriers::allCarriers().size() + 1));

    EXPECT_FALSE(shell::showLoginWindow(testsupport::program()));
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<shell::Frm_login*>(window), nullptr);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(
        dialogs.messages[0].text, QStringLiteral("快递打印菜单放不下快递“快递11”：菜单只排得下10家快递和它自己的四项"));
    EXPECT_EQ(dialogs.messages[0].title, QString());
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Critical);
}

} // namespace
