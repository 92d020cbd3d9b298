// Every name the program reads, writes or removes in its folders, with each thing someone else may
// have put there: the program refuses with a message naming the file (or, for the menu pictures'
// scratch file, shows the picture from the run's private folder instead), and nothing outside is
// read into the shop's files, written, made, deleted or waited on.

#include "support/PlantedNames.h"
#include "orders/OrderExport.h"
#include "orders/OrderExportTemplate.h"
#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/RunFolder.h"
#include "platform/office/DocumentLock.h"
#include "platform/office/DocxFiller.h"
#include "platform/office/Workbook.h"
#include "report/FlexGridModel.h"
#include "shell/Announcements.h"
#include "shell/MenuPictureStore.h"
#include "shell/VersionCheck.h"
#include "support/AppFixture.h"
#include "warehouse/stock/GridExport.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/CarrierDefinition.h"
#include "waybill/carriers/Carriers.h"

#include <QDate>
#include <QFileInfo>
#include <QObject>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using testsupport::Planted;

// The words the shop is shown for a failure a call threw.
QString shownText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const platform::Refusal& refusal) {
        return refusal.text();
    } catch (const office::WorkbookError& error) {
        return error.message();
    } catch (const office::DocumentError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Runs a call and returns what it threw, worded; empty when it threw nothing.
QString refusalOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (...) {
        return shownText(std::current_exception());
    }
    return {};
}

void exportOneOrder()
{
    report::FlexGridModel grid;
    grid.setCols(3);
    grid.setRows(2);
    grid.setTextMatrix(1, 1, QStringLiteral("王芳"));
    orders::exportOrderGrid(grid);
}

// A name the program uses, the call that uses it, and what the shop is told with `planted` there.
struct Name {
    const char* name;
    std::function<QString()> path;
    std::function<QString()> use;
    std::function<QString(const QString& path, Planted planted)> told = testsupport::plantedRefusal;
};

const QDate Day(2026, 12, 14);

const Name Names[] = {
    { "MenuPictureScratchWritten", [] { return shell::menuPictureTempPath(0); },
        [] {
            // Shown from the run's folder instead; the shop is told nothing.
            shell::MenuPictureBytes pictures;
            pictures[0] = QByteArrayLiteral("a picture's bytes");
            const shell::MenuPictureFiles files = shell::writeMenuPictureTempFiles(pictures);
            if (files[0] != shell::menuPictureFallbackPath(0) || testsupport::contentOf(files[0]) != pictures[0])
                return QStringLiteral("not kept in the run folder: ") + files[0];
            return QString();
        },
        [](const QString&, Planted) { return QString(); } },
    { "MenuPictureScratchReadAtConfirmation", [] { return shell::menuPictureTempPath(0); },
        [] {
            shell::MenuPictureFiles files;
            files[0] = shell::menuPictureTempPath(0);
            return refusalOf([&] { shell::readMenuPictureFiles(files); });
        },
        [](const QString& path, Planted planted) {
            // A name of the database is refused before anything looks at it (MenuPictureFileError,
            // which the window words as a picture that cannot be read).
            return planted == Planted::LinkToDatabase ? path : testsupport::plantedRefusal(path, planted);
        } },
    { "StockExport", [] { return warehouse::exportFilePath(QStringLiteral("W1"), Day); },
        [] {
            return refusalOf([] {
                warehouse::writeExportFile(warehouse::exportFilePath(QStringLiteral("W1"), Day), "a,\"b\nc\"\r\n");
            });
        },
        [](const QString& path, Planted planted) {
            // The file the link leads to is named for what it is.
            return planted == Planted::LinkToDatabase ? path
                    + QStringLiteral(
                        " 是本软件正在使用的文件（数据库文件或正在读取的文件），不能写入。请选择其他文件。")
                                                      : testsupport::plantedRefusal(path, planted);
        } },
    // A file that only informs is skipped, never a refusal that stops the start.
    { "VersionFileAtStart", [] { return platform::dataPath(shell::VersionFileName); },
        [] { return refusalOf([] { shell::CheckVersionAtStart(false); }); },
        [](const QString&, Planted) { return QString(); } },
    // The announcements say in their last line that they were not fetched.
    { "AnnouncementFile", [] { return platform::dataPath(shell::AnnouncementFileName); },
        [] {
            QObject context;
            QString shown;
            const QString refusal = refusalOf(
                [&] { shell::fetchAnnouncements(&context, [&shown](const QString& text) { shown = text; }, {}); });
            return refusal.isEmpty() ? shown.section(QStringLiteral("\r\n"), -1) : refusal;
        },
        [](const QString& path, Planted) {
            return QStringLiteral("    ") + path + QStringLiteral(" 不是本软件自己的文件，没有下载公告，请把它移走。");
        } },
    { "OrderExportLock", [] { return platform::accountPath(QStringLiteral(".~lock.temp.xlsx#")); },
        [] { return refusalOf(exportOneOrder); } },
    { "WaybillPreviewLock", [] { return platform::accountPath(QStringLiteral(".~lock.temp.docx#")); },
        [] { return refusalOf([] { office::DocumentLock(waybill::waybillWorkingCopyPath()).isHeld(); }); } },
    { "OrderExportTemplate", [] { return platform::dataPath(orders::OrderExportTemplateName); },
        [] { return refusalOf(exportOneOrder); } },
    { "WaybillTemplate",
        [] { return platform::dataPath(waybill::carriers::allCarriers().front()->templateFileName()); },
        [] {
            return refusalOf([] {
                const QString path = waybill::ensureWaybillTemplate(*waybill::carriers::allCarriers().front());
                office::DocxFiller({}).fill(path, waybill::waybillWorkingCopyPath());
            });
        } },
};

struct Case {
    const Name* name;
    Planted planted;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const Name& name : Names) {
        for (const Planted planted : testsupport::AllPlanted)
            all.push_back({ &name, planted });
    }
    return all;
}

class PlantedNamesTest : public testsupport::AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    testsupport::OutsideFiles outside;
};

TEST_P(PlantedNamesTest, NothingOutsideIsTouchedAndTheShopIsTold)
{
    const Name& name = *GetParam().name;
    const Planted planted = GetParam().planted;
    const QString path = name.path();
    const QString database = platform::dataPath(QStringLiteral("Vezaz.db"));
    ASSERT_TRUE(outside.plant(planted, path, database));
    const mode_t plantedKind = testsupport::kindAt(path);
    const auto databaseBefore = testsupport::signatureOf(database);
    const QString working = platform::accountPath(QStringLiteral("temp.xlsx"));
    const QString document = platform::accountPath(QStringLiteral("temp.docx"));

    QString told;
    const bool ended = testsupport::runBounded([&] { told = name.use(); }, path);

    EXPECT_TRUE(ended) << "still waiting at " << path.toStdString();
    EXPECT_EQ(told, name.told(path, planted));
    EXPECT_EQ(testsupport::kindAt(path), plantedKind) << "the planted thing was replaced or removed";
    EXPECT_TRUE(outside.unchanged()) << outside.state().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(testsupport::signatureOf(database), databaseBefore);
    // No working copy was made from what the name led to.
    EXPECT_FALSE(QFileInfo::exists(working));
    EXPECT_FALSE(QFileInfo::exists(document));
}

INSTANTIATE_TEST_SUITE_P(
    EveryName, PlantedNamesTest, ::testing::ValuesIn(cases()), [](const ::testing::TestParamInfo<Case>& row) {
        return std::string(row.param.name->name) + "With" + testsupport::plantedName(row.param.planted);
    });

} // namespace
