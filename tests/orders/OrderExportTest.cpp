#include "orders/OrderExport.h"

#include "orders/Frm_ChaXdata.h"
#include "orders/OrderQueryTestData.h"
#include "platform/DataFolder.h"
#include "platform/db/ModuleMain.h"
#include "platform/office/OrderExportTemplate.h"
#include "platform/office/Workbook.h"
#include "report/FlexGrid.h"
#include "support/AppFixture.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

using orderstest::insertOrder;
using orderstest::order;

namespace {

class OrderExportTest : public testsupport::AppFixture {
protected:
    void TearDown() override
    {
        window.reset();
        AppFixture::TearDown();
    }

    // The files handed to the desktop's default program so far.
    QStringList shown() const
    {
        QStringList paths;
        for (const ui::DesktopRequest& request : desktop.requests) {
            if (request.action == ui::DesktopAction::OpenUrl)
                paths << request.target;
        }
        return paths;
    }

    // Lists every stored order in a fresh query window.
    orders::Frm_ChaXdata& listAll()
    {
        window = std::make_unique<orders::Frm_ChaXdata>();
        window->XPRadioButton1[int(orders::QueryPeriod::All)]->click();
        window->Comd_ChaX->click();
        return *window;
    }

    // Sheet rows `first` to `last`, columns A to L, as our reader shows them.
    static std::vector<QStringList> sheetRows(const QString& path, int first, int last)
    {
        const auto workbook = office::Workbook::open(path);
        const office::Sheet* sheet = workbook->sheet(office::OrderExportSheetName);
        EXPECT_NE(sheet, nullptr);
        std::vector<QStringList> rows;
        for (int row = first; sheet && row <= last; ++row) {
            QStringList cells;
            for (int col = 1; col <= 12; ++col)
                cells << sheet->cellText(row, col);
            rows.push_back(cells);
        }
        return rows;
    }

    std::unique_ptr<orders::Frm_ChaXdata> window;
};

TEST_F(OrderExportTest, ListedOrdersFillRowsFromNineOnWithoutTheKey)
{
    insertOrder(appDb(), order("2026-12-01 08:00:00", "张三", "100.50", "交易成功", "10"));
    insertOrder(appDb(), order("2026-12-02 09:30:00", "李四", "20.25", "交易关闭", ""));
    insertOrder(appDb(), order("2026-12-03 10:45:00", "王五", "0012", "等待买家付款", "5"));
    orders::Frm_ChaXdata& w = listAll();
    ASSERT_EQ(w.MSFGrid1->rows(), 4);
    w.XPButton1->click();

    EXPECT_TRUE(dialogs.messages.empty());
    const QString path = platform::dataPath("temp.xlsx");
    EXPECT_EQ(shown(), QStringList { path });
    const auto rows = sheetRows(path, 8, 12);
    EXPECT_EQ(rows[0].mid(0, 11), office::orderExportHeadings()); // the template's row 8 stays
    for (int i = 1; i <= 3; ++i) {
        QStringList expected;
        for (int col = 1; col <= 11; ++col)
            expected << w.MSFGrid1->textMatrix(i, col);
        expected << QString(); // column L: the key is not exported
        EXPECT_EQ(rows[size_t(i)], expected) << i;
    }
    EXPECT_EQ(rows[1].at(0), "2026-12-01 08:00:00");
    EXPECT_EQ(rows[3].at(2), "0012"); // texts stay texts
    EXPECT_EQ(rows[4], QStringList(12, QString()));
}

TEST_F(OrderExportTest, TheWorkingCopyOpensInLibreOffice)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    insertOrder(appDb(), order("2026-12-01 08:00:00", "张三", "100.50", "交易成功", "10"));
    insertOrder(appDb(), order("2026-12-02 09:30:00", "李四", "20.25", "交易关闭", ""));
    orders::Frm_ChaXdata& w = listAll();
    w.XPButton1->click();
    ASSERT_TRUE(dialogs.messages.empty());

    // A profile of its own, so the conversion neither needs nor touches the user's LibreOffice.
    const QString outDir = home() + QStringLiteral("/converted");
    QProcess convert;
    convert.start(soffice,
        { QStringLiteral("-env:UserInstallation=")
                + QUrl::fromLocalFile(home() + QStringLiteral("/lo-profile")).toString(),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"),
            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"), outDir,
            platform::dataPath("temp.xlsx") });
    ASSERT_TRUE(convert.waitForFinished(180000));
    ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
    QFile csv(outDir + QStringLiteral("/temp.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << convert.readAllStandardOutput().toStdString();
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\n"));
    ASSERT_GE(lines.size(), 10);
    auto cells = [&lines](int sheetRow) {
        QStringList fields = lines.at(sheetRow - 1).trimmed().split(QLatin1Char(','));
        for (QString& field : fields)
            field.remove(QLatin1Char('"'));
        return fields.mid(0, 11);
    };
    EXPECT_EQ(cells(8), office::orderExportHeadings());
    for (int i = 1; i <= 2; ++i) {
        QStringList expected;
        for (int col = 1; col <= 11; ++col)
            expected << w.MSFGrid1->textMatrix(i, col);
        EXPECT_EQ(cells(8 + i), expected) << i;
    }
}

TEST_F(OrderExportTest, EachExportStartsFromAFreshCopyOfTheTemplate)
{
    for (int i = 0; i < 3; ++i)
        insertOrder(appDb(), order(QStringLiteral("2026-12-0%1 08:00:00").arg(i + 1), QStringLiteral("r%1").arg(i)));
    listAll().XPButton1->click();
    db::exec(appDb(), "DELETE FROM Basic_Khgl WHERE 收货人姓名 <> 'r0'");
    window->Comd_ChaX->click();
    window->XPButton1->click();

    const auto rows = sheetRows(platform::dataPath("temp.xlsx"), 9, 10);
    EXPECT_EQ(rows[0].at(1), "r0");
    EXPECT_EQ(rows[1], QStringList(12, QString()));
    EXPECT_EQ(shown().size(), 2);
}

TEST_F(OrderExportTest, AnEmptyGridExportsNothing)
{
    orders::Frm_ChaXdata& w = listAll();
    ASSERT_EQ(w.MSFGrid1->rows(), 1);
    w.XPButton1->click();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_FALSE(QFile::exists(platform::dataPath("temp.xlsx")));
}

TEST_F(OrderExportTest, FailuresAreReportedAsSourceAndDescription)
{
    insertOrder(appDb(), order("2026-12-01 08:00:00", "张三"));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool showerAnswer;
        const char* expectedStart;
    };
    const Case cases[] = {
        { "the template is no workbook",
            [] {
                QFile file(platform::dataPath(office::OrderExportTemplateName));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("not a workbook");
            },
            true, "Excel" },
        { "the working copy is open in a spreadsheet program",
            [] {
                QFile lock(platform::dataPath(".~lock.temp.xlsx#"));
                ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
            },
            true, "Excel“temp.xlsx”正在电子表格程序中打开，请先关闭它再导出" },
        { "no spreadsheet program opens it", [] {}, false, "Excel没有能打开" },
    };
    orders::Frm_ChaXdata& w = listAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(platform::dataPath(office::OrderExportTemplateName));
        QFile::remove(platform::dataPath(".~lock.temp.xlsx#"));
        dialogs.messages.clear();
        c.arrange();
        desktop.answers.clear();
        desktop.answer(c.showerAnswer);
        w.XPButton1->click();
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_TRUE(dialogs.messages[0].text.startsWith(QString::fromUtf8(c.expectedStart)))
            << dialogs.messages[0].text.toStdString();
        EXPECT_EQ(dialogs.messages[0].title, "提示");
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    }
}

TEST_F(OrderExportTest, AnOpenWorkingCopyIsLeftAsItWas)
{
    insertOrder(appDb(), order("2026-12-01 08:00:00", "first"));
    listAll().XPButton1->click();
    QFile lock(platform::dataPath(".~lock.temp.xlsx#"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.close();
    insertOrder(appDb(), order("2026-12-02 08:00:00", "second"));
    window->Comd_ChaX->click();
    window->XPButton1->click();

    ASSERT_EQ(dialogs.messages.size(), 1u);
    const auto rows = sheetRows(platform::dataPath("temp.xlsx"), 9, 10);
    EXPECT_EQ(rows[0].at(1), "first");
    EXPECT_EQ(rows[1].at(1), "");
}

} // namespace
