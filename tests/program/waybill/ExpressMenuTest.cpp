// The express menu (快递打印): one modeless menu, entries in place, the district lists, hover, carriers.
#include "shell/ShellWindowFixture.h"

#include "platform/db/Database.h"
#include "platform/ui/MenuLabel.h"
#include "platform/ui/WindowRegistry.h"
#include "program/waybill/ExpressMenuAccess.h"
#include "report/PrinterSource.h"
#include "shell/Frm_NewMain.h"
#include "support/AppFixture.h"
#include "support/DesktopScript.h"
#include "support/Today.h"
#include "waybill/ConvertedPdf.h"
#include "waybill/ExpressMenu.h"
#include "waybill/Frm_kddyMain.h"
#include "waybill/TwoWaybills.h"
#include "waybill/WaybillRecordQuery.h"
#include "waybill/WaybillWindow.h"
#include "waybill/carriers/Carriers.h"

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

using waybill::ExpressMenuAction;
using waybill::Frm_kddyMain;

namespace {

class ExpressMenuTest : public shelltest::ShellWindowFixture {
protected:
    void SetUp() override
    {
        ShellWindowFixture::SetUp();
        m_windows = waybill::expressMenuWindows();
        // A window the test did not expect to open would wait for an answer nobody gives: it fails
        // the test at once instead. Tests that open windows answer them themselves.
        dialogs.modal = [](QDialog& dialog) {
            ADD_FAILURE() << "a modal window nobody answers: " << dialog.objectName().toStdString() << " \""
                          << dialog.windowTitle().toStdString() << '"';
            return int(QDialog::Rejected);
        };
    }

    void TearDown() override
    {
        waybill::expressMenuWindows() = m_windows;
        ShellWindowFixture::TearDown();
    }

    static Frm_kddyMain* openMenu() { return expressmenutest::openExpressMenu(); }

    // The clickable area and the caption of the entry that does `action`.
    static ui::MenuLabel* entry(Frm_kddyMain* menu, ExpressMenuAction action)
    {
        return expressmenutest::menuEntry(menu, action);
    }
    static QLabel* caption(Frm_kddyMain* menu, ExpressMenuAction action)
    {
        return menu->Lbl_ImgMenu.at(size_t(waybill::expressMenuIndex(action)));
    }

    static void deleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static bool highlighted(const QLabel* label)
    {
        return label->font().underline() && label->palette().color(QPalette::WindowText) == QColor(255, 0, 0);
    }

    static bool plainIn(const QLabel* label, const QColor& colour)
    {
        return !label->font().underline() && label->palette().color(QPalette::WindowText) == colour;
    }

private:
    waybill::ExpressMenuWindows m_windows;
};

// The tile opens the menu modeless and only once; after the back entry it opens anew.
TEST_F(ExpressMenuTest, TheTileOpensOneModelessMenu)
{
    auto* mainMenu = new shell::Frm_NewMain(testsupport::program());
    mainMenu->setAttribute(Qt::WA_DeleteOnClose);
    mainMenu->show();
    shelltest::mousePress(mainMenu->LblMenuFrame[2]);
    QPointer<Frm_kddyMain> menu = ui::openedWindow<Frm_kddyMain>();
    ASSERT_FALSE(menu.isNull());
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->isWindow());
    EXPECT_FALSE(menu->isModal());
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("快递打印模块"));
    EXPECT_EQ(menu->size(), QSize(1016, 734));
    EXPECT_TRUE(mainMenu->isVisible());

    mainMenu->OpenTileMenu(2);
    EXPECT_EQ(ui::openedWindow<Frm_kddyMain>(), menu.data());
    int menus = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        menus += qobject_cast<Frm_kddyMain*>(window) != nullptr;
    EXPECT_EQ(menus, 1);

    shelltest::mouseClick(entry(menu, ExpressMenuAction::BackToMainMenu));
    deleteClosedWindows();
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(mainMenu->isVisible());
    EXPECT_EQ(endCalls, 0);
    mainMenu->OpenTileMenu(2);
    EXPECT_NE(ui::openedWindow<Frm_kddyMain>(), nullptr);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ExpressMenuTest, EntriesCarryTheirCaptionsInTheirPlaces)
{
    Frm_kddyMain* menu = openMenu();
    // The shipped carriers' tiles from the top, any carrier added later below them, then the menu's
    // own four entries.
    const char* carrierCaptions[]
        = { "申通快递", "圆通速递", "顺丰速运", "汇通快运", "韵达快运", "申通淘宝", "申通到付", "EMS国内特快" };
    const size_t tiles = waybill::carriers::allCarriers().size();
    ASSERT_EQ(menu->Label_CD.size(), tiles + 4);
    ASSERT_EQ(menu->Lbl_ImgMenu.size(), tiles + 4);
    ASSERT_EQ(menu->Image2.size(), tiles + 4);
    for (size_t i = 0; i < std::size(carrierCaptions); ++i)
        EXPECT_EQ(menu->Lbl_ImgMenu[i]->text(), QString::fromUtf8(carrierCaptions[i])) << i;
    const std::pair<ExpressMenuAction, const char*> own[]
        = { { ExpressMenuAction::RecordsQuery, "打印数据查询" }, { ExpressMenuAction::PrintSettings, "打印参数设置" },
              { ExpressMenuAction::ToggleHelp, "帮助显示" }, { ExpressMenuAction::BackToMainMenu, "返回主页" } };
    for (size_t i = 0; i < std::size(own); ++i) {
        EXPECT_EQ(waybill::expressMenuIndex(own[i].first), int(tiles + i));
        EXPECT_EQ(caption(menu, own[i].first)->text(), QString::fromUtf8(own[i].second));
    }
    for (size_t i = 0; i < menu->Label_CD.size(); ++i) {
        EXPECT_TRUE(plainIn(menu->Lbl_ImgMenu[i], QColor(0, 0, 128))) << i;
        EXPECT_EQ(menu->Label_CD[i]->cursor().shape(), Qt::PointingHandCursor);
    }
    // Twips at 15 to the pixel, within the grey panel.
    EXPECT_EQ(menu->Framees[0]->geometry(), QRect(4, 8, 105, 711));
    EXPECT_EQ(menu->RichTextBox1->geometry(), QRect(119, 0, 745, 653));
    for (size_t i = 0; i < menu->Label_CD.size(); ++i) {
        for (const QWidget* part : { static_cast<const QWidget*>(menu->Label_CD[i]),
                 static_cast<const QWidget*>(menu->Lbl_ImgMenu[i]), static_cast<const QWidget*>(menu->Image2[i]) })
            EXPECT_TRUE(menu->Framees[0]->rect().contains(part->geometry())) << i;
    }
    // Eight tiles stand where the shop's menu has always had them; more are drawn closer together.
    if (tiles == 8) {
        EXPECT_EQ(menu->Label_CD[0]->geometry(), QRect(20, 8, 65, 45));
        EXPECT_EQ(menu->Lbl_ImgMenu[7]->geometry(), QRect(24, 464, 73, 17));
        EXPECT_EQ(entry(menu, ExpressMenuAction::BackToMainMenu)->geometry(), QRect(28, 660, 49, 33));
    }
}

// Every load writes the five lists afresh, the same names each time.
TEST_F(ExpressMenuTest, LoadFillsTheFiveDistrictLists)
{
    struct DistrictCase {
        const char* name;
        const QStringList* list;
        qsizetype size;
        const char* first;
        const char* last;
    };
    for (int load = 0; load < 2; ++load) {
        Frm_kddyMain menu(session());
        const waybill::MunicipalityDistricts& lists = menu.districts();
        const DistrictCase cases[] = {
            { "Beijing", &lists.beijing, 18, "朝阳", "门头沟" },
            { "Chongqing", &lists.chongqing, 10, "江北", "两江新区" },
            { "Shenzhen", &lists.shenzhen, 8, "罗湖", "光明新区" },
            { "Tianjin", &lists.tianjin, 13, "南开", "大港" },
            { "Shanghai", &lists.shanghai, 19, "黄浦", "松江" },
        };
        for (const DistrictCase& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(c.list->size(), c.size);
            EXPECT_EQ(c.list->first(), QString::fromUtf8(c.first));
            EXPECT_EQ(c.list->last(), QString::fromUtf8(c.last));
            EXPECT_EQ(QSet<QString>(c.list->begin(), c.list->end()).size(), c.size);
        }
    }
    EXPECT_EQ(waybill::loadDistrictLists().shenzhen,
        QStringList({ "罗湖", "福田", "南山", "盐田", "宝安", "龙岗", "坪山新区", "光明新区" }));
}

TEST_F(ExpressMenuTest, HelpEntryShowsAndHidesTheHelpText)
{
    Frm_kddyMain* menu = openMenu();
    EXPECT_FALSE(menu->RichTextBox1->isVisible());
    shelltest::mouseClick(entry(menu, ExpressMenuAction::ToggleHelp));
    EXPECT_TRUE(menu->RichTextBox1->isVisible());
    EXPECT_EQ(caption(menu, ExpressMenuAction::ToggleHelp)->text(), QStringLiteral("帮助隐藏"));
    shelltest::mouseClick(entry(menu, ExpressMenuAction::ToggleHelp));
    EXPECT_FALSE(menu->RichTextBox1->isVisible());
    EXPECT_EQ(caption(menu, ExpressMenuAction::ToggleHelp)->text(), QStringLiteral("帮助显示"));
    EXPECT_TRUE(dialogs.messages.empty());

    // The help speaks of the word processor the program works with, not of another program.
    const QString help = menu->RichTextBox1->toPlainText();
    EXPECT_TRUE(help.startsWith(QStringLiteral("软件使用说明：")));
    for (const char* mentioned : { "打印参数设置", "开启微调", "关闭微调", "保存微调", "模板位置调整", "#…#",
             "打印预览", "文字处理软件", "temp.docx" })
        EXPECT_TRUE(help.contains(QString::fromUtf8(mentioned))) << mentioned;
    for (const char* absent : { "Word", "WINWORD", "任务管理器" })
        EXPECT_FALSE(help.contains(QString::fromUtf8(absent))) << absent;
}

// Entries stay lit when the mouse goes straight from one to the next; the panel's background puts
// them all back in black, the ones never lit included.
TEST_F(ExpressMenuTest, HoverLightsEachEntryUntilTheBackgroundIsCrossed)
{
    Frm_kddyMain* menu = openMenu();
    shelltest::mouseMove(menu->Label_CD[1]);
    shelltest::mouseMove(menu->Label_CD[5]);
    EXPECT_TRUE(highlighted(menu->Lbl_ImgMenu[1]));
    EXPECT_TRUE(highlighted(menu->Lbl_ImgMenu[5]));
    EXPECT_TRUE(plainIn(menu->Lbl_ImgMenu[2], QColor(0, 0, 128)));
    // A caption outside its entry's area and the help text change nothing.
    shelltest::mouseMove(menu->Lbl_ImgMenu[3]);
    shelltest::mouseMove(menu->Image2[3]);
    EXPECT_TRUE(plainIn(menu->Lbl_ImgMenu[3], QColor(0, 0, 128)));
    EXPECT_TRUE(highlighted(menu->Lbl_ImgMenu[1]));

    shelltest::mouseMove(menu->ImageCD);
    for (size_t i = 0; i < menu->Lbl_ImgMenu.size(); ++i)
        EXPECT_TRUE(plainIn(menu->Lbl_ImgMenu[i], QColor(0, 0, 0))) << i;
    shelltest::mouseMove(entry(menu, ExpressMenuAction::BackToMainMenu));
    EXPECT_TRUE(highlighted(caption(menu, ExpressMenuAction::BackToMainMenu)));
}

// Each click on a carrier with a waybill window opens a new one, modal over the menu; the other
// carriers' entries do nothing yet.
TEST_F(ExpressMenuTest, CarrierEntriesOpenTheirWaybillWindowModally)
{
    Frm_kddyMain* menu = openMenu();
    std::vector<QString> opened;
    std::vector<const QDialog*> windows;
    dialogs.modal = [&](QDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), menu);
        EXPECT_NE(dynamic_cast<waybill::WaybillWindow*>(&dialog), nullptr);
        opened.push_back(dialog.objectName());
        windows.push_back(&dialog);
        return int(QDialog::Rejected);
    };
    // Every carrier's tile opens the window of the carrier its caption names.
    std::vector<QString> expected;
    for (const waybill::CarrierDefinition* carrier : waybill::carriers::allCarriers()) {
        const size_t entry = size_t(waybill::expressMenuIndex(*carrier));
        shelltest::mouseClick(menu->Label_CD.at(entry));
        EXPECT_EQ(menu->Lbl_ImgMenu[entry]->text(), carrier->name);
        expected.push_back(QStringLiteral("Frm_") + carrier->name);
    }
    EXPECT_EQ(opened, expected);
    for (const auto& [entry, window] : { std::pair { 0, "Frm_申通快递" }, std::pair { 1, "Frm_圆通速递" },
             std::pair { 2, "Frm_顺丰速运" }, std::pair { 3, "Frm_汇通快运" }, std::pair { 4, "Frm_韵达快运" },
             std::pair { 5, "Frm_申通淘宝" }, std::pair { 6, "Frm_申通到付" }, std::pair { 7, "Frm_EMS国内特快" } }) {
        EXPECT_NE(std::find(opened.begin(), opened.end(), QString::fromUtf8(window)), opened.end()) << entry;
        // The entry is the carrier of the same name.
        EXPECT_EQ(QStringLiteral("Frm_") + menu->Lbl_ImgMenu[size_t(entry)]->text(), QString::fromUtf8(window));
    }

    const size_t before = opened.size();
    shelltest::mouseClick(menu->Label_CD[1]);
    EXPECT_EQ(opened.size(), before + 1);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(menu->isVisible());
}

TEST_F(ExpressMenuTest, QueryAndSettingsEntriesOpenTheirWindowsOverTheMenu)
{
    Frm_kddyMain* menu = openMenu();
    waybill::expressMenuWindows() = {};
    shelltest::mouseClick(entry(menu, ExpressMenuAction::RecordsQuery));
    shelltest::mouseClick(entry(menu, ExpressMenuAction::PrintSettings));

    std::vector<std::pair<QString, QWidget*>> calls;
    waybill::expressMenuWindows().recordsQuery = [&](QWidget* parent, const platform::Session&) {
        calls.push_back({ "query", parent });
    };
    waybill::expressMenuWindows().printSettings
        = [&](QWidget* parent, const platform::Session&, const waybill::MunicipalityDistricts&) {
              calls.push_back({ "settings", parent });
          };
    shelltest::mouseClick(entry(menu, ExpressMenuAction::PrintSettings));
    shelltest::mouseClick(entry(menu, ExpressMenuAction::RecordsQuery));
    const std::vector<std::pair<QString, QWidget*>> expected { { "settings", menu }, { "query", menu } };
    EXPECT_EQ(calls, expected);
    EXPECT_TRUE(dialogs.messages.empty());
}

// As shipped, the query entry opens the records query and the settings entry the express print
// settings, each modal over the menu.
TEST_F(ExpressMenuTest, QueryAndSettingsEntriesOpenTheQueryAndThePrintSettings)
{
    Frm_kddyMain* menu = openMenu();
    std::vector<QString> opened;
    dialogs.modal = [&](QDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), menu);
        opened.push_back(dialog.objectName());
        return int(QDialog::Rejected);
    };
    shelltest::mouseClick(entry(menu, ExpressMenuAction::PrintSettings));
    shelltest::mouseClick(entry(menu, ExpressMenuAction::RecordsQuery));
    EXPECT_EQ(opened, (std::vector<QString> { QStringLiteral("Frm_CanShuSZ"), QStringLiteral("Frm_CXdata") }));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The settings opened from the menu find the district lists filled.
TEST_F(ExpressMenuTest, SettingsFindTheDistrictListsFilled)
{
    std::vector<qsizetype> sizes;
    waybill::expressMenuWindows().printSettings
        = [&](QWidget*, const platform::Session&, const waybill::MunicipalityDistricts& districts) {
              for (const QStringList* list : { &districts.beijing, &districts.chongqing, &districts.shenzhen,
                       &districts.tianjin, &districts.shanghai })
                  sizes.push_back(list->size());
          };
    shelltest::mouseClick(entry(openMenu(), ExpressMenuAction::PrintSettings));
    EXPECT_EQ(sizes, (std::vector<qsizetype> { 18, 10, 8, 13, 19 }));
}

} // namespace

// As an operator meets them: 申通淘宝, 顺丰速运 and 韵达快运 each opened from the menu, a waybill
// typed in and printed directly, another through the template, the window closed; the records
// query finds every waybill.
TEST_F(ExpressMenuTest, EachNewCarrierPrintsAWaybillOpenedFromTheMenu)
{
    QTemporaryDir printed;
    auto printers = std::make_shared<report::PdfPrinterSource>(printed.path(), QStringList { QStringLiteral("PDF") });
    report::setPrinterSource(printers);
    // LibreOffice's stand-in turns the filled template into the printer's file.
    desktop.office = [](const testsupport::DesktopRequest& request) {
        waybilltest::writeConvertedPdf(request);
        return true;
    };
    Frm_kddyMain* menu = openMenu();
    QStringList captions;
    dialogs.modal = [&](QDialog& dialog) {
        auto* window = dynamic_cast<waybill::WaybillWindow*>(&dialog);
        EXPECT_NE(window, nullptr);
        if (!window)
            return int(QDialog::Rejected);
        captions << window->windowTitle();
        waybilltest::printTwoWaybillsAndClose(*window);
        return int(QDialog::Rejected);
    };
    const testsupport::DaysAround days = testsupport::daysAround([&] {
        for (const waybill::CarrierDefinition* carrier :
            { &waybill::carriers::申通淘宝(), &waybill::carriers::顺丰速运(), &waybill::carriers::韵达快运() })
            shelltest::mouseClick(menu->Label_CD.at(size_t(waybill::expressMenuIndex(*carrier))));
    });
    report::setPrinterSource(nullptr);

    EXPECT_EQ(captions, QStringList({ QString(), QStringLiteral("顺丰速运"), QStringLiteral("韵达快运") }));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(printers->jobFiles().size(), 6u);
    // The records query lists each under its radio.
    for (const auto& [radio, carrier] :
        { std::pair { 7, "申通淘宝" }, std::pair { 3, "顺丰速运" }, std::pair { 5, "韵达快运" } }) {
        EXPECT_EQ(waybill::queryCarrierName(radio), QString::fromUtf8(carrier));
        const auto rows = waybill::runWaybillQuery(
            db(), { radio, waybill::ReceiverCondition::Name, QStringLiteral("sjname"), days.before, days.after });
        ASSERT_EQ(rows.size(), 2u) << carrier;
        EXPECT_TRUE(rows[0].contains(QStringLiteral("sjname甲"))) << carrier;
        EXPECT_TRUE(rows[0].contains(QStringLiteral("JJwuName甲"))) << carrier;
        EXPECT_TRUE(rows[1].contains(QStringLiteral("sjname乙"))) << carrier;
        EXPECT_TRUE(rows[1].contains(QStringLiteral("JJwuName乙"))) << carrier;
    }
}
