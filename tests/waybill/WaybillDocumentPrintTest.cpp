#include "waybill/WaybillDocumentPrint.h"

#include "OfficeTestFiles.h"
#include "WaybillTexts.h"
#include "platform/DataFolder.h"
#include "platform/ui/Desktop.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "support/OfficeStandIn.h"
#include "waybill/ConvertedPdf.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/Carriers.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace waybill;

namespace {

// A fresh data folder and a default printer that is a PDF file in a folder of its own.
class WaybillDocumentPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedHome = qgetenv("QUORVELLA_HOME");
        qputenv("QUORVELLA_HOME", path(QStringLiteral("home")).toUtf8());
        QDir().mkpath(path(QStringLiteral("printed")));
        m_printers = std::make_shared<report::PdfPrinterSource>(
            path(QStringLiteral("printed")), QStringList { QStringLiteral("PDF") });
        report::setPrinterSource(m_printers);
    }
    void TearDown() override
    {
        report::setPrinterSource(nullptr);
        qputenv("QUORVELLA_HOME", m_savedHome);
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Prints and turns the event loop until the print ends; its outcome.
    std::pair<bool, QString> printAndWait(WaybillDocumentPrint& print, const QHash<QString, QString>& texts,
        std::chrono::milliseconds timeLimit, int waitMs)
    {
        QSignalSpy finished(&print, &WaybillDocumentPrint::finished);
        EXPECT_TRUE(print.print(texts, timeLimit));
        EXPECT_TRUE(print.isPrinting());
        EXPECT_TRUE(finished.isEmpty());
        if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, waitMs))
            return { false, QStringLiteral("no end") };
        EXPECT_FALSE(print.isPrinting());
        return { finished.first().at(0).toBool(), finished.first().at(1).toString() };
    }

    QTemporaryDir m_dir;
    QByteArray m_savedHome;
    std::shared_ptr<report::PdfPrinterSource> m_printers;
};

const CarrierDefinition& yuantong() { return carriers::圆通速递(); }

TEST_F(WaybillDocumentPrintTest, TheShippedTemplateFilledAndConvertedByLibreOfficeHoldsEveryValue)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    QHash<QString, QString> texts = waybilltest::waybillTexts();
    texts[QStringLiteral("JJDizhi")]
        = QStringLiteral("浙江省杭州市西湖区文三路一二三号华星科技大厦七楼七零一室靠窗第二张桌子");
    texts[QStringLiteral("sjdizhi")] = QStringLiteral("广东省深圳市南山区科技园北区");
    texts[QStringLiteral("sjdanwei")] = QStringLiteral("A&B<公司>");
    WaybillDocumentPrint print(yuantong());

    const auto [printed, failure] = printAndWait(print, texts, 180s, 200000);

    ASSERT_TRUE(printed) << failure.toStdString();
    ASSERT_EQ(m_printers->jobFiles().size(), 1u);
    const QString job = m_printers->jobFiles().front();
    ASSERT_TRUE(QFile::exists(job));
    EXPECT_TRUE(QDir(platform::dataPath(QStringLiteral("OfficeProfile"))).exists(QStringLiteral("user")));
    QString text
        = reporttest::runTool(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), job, QStringLiteral("-") });
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const office::DocxReplacement& r : waybillReplacements(yuantong(), texts))
        EXPECT_TRUE(text.contains(r.value)) << r.placeholder.toStdString() << " " << r.value.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("#[^#]+#")))) << text.toStdString();
    const reporttest::PdfInfo info = reporttest::pdfInfo(job);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.widthPt, 13215 / 20.0, 1);
    EXPECT_NEAR(info.heightPt, 6795 / 20.0, 1);
    EXPECT_EQ(print.printedTexts(), texts);
}

// Each carrier's shipped template, filled and converted by LibreOffice, holds every value and no
// placeholder: the handler signature with the blank behind it, the whole date in "#年#", a company
// name of 16 or of 40 characters over its two lines.
TEST_F(WaybillDocumentPrintTest, EveryCarriersTemplateFilledByLibreOfficeHoldsEveryValue)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    const QString sixteen = QStringLiteral("杭州某某电子商务有限公司一二三四");
    const QString forty
        = QStringLiteral("上海某某贸易有限公司浦东分公司第一营业部门市零售柜台收发室代收点北京路八号三楼东");
    ASSERT_EQ(sixteen.size(), 16);
    ASSERT_EQ(forty.size(), 40);
    QHash<QString, QString> texts = waybilltest::waybillTexts();
    texts.insert({ { QStringLiteral("jjyonghucode"), QStringLiteral("K88") },
        { QStringLiteral("jjyoubian"), QStringLiteral("310000") },
        { QStringLiteral("sjyoubian"), QStringLiteral("200120") },
        { QStringLiteral("jjjingbanren"), QStringLiteral("经办人甲") }, { QStringLiteral("JJDanwei"), sixteen },
        { QStringLiteral("sjdanwei"), forty } });
    for (const CarrierDefinition* carrier :
        { &carriers::EMS国内特快(), &carriers::汇通快运(), &carriers::申通到付(), &carriers::申通快递() }) {
        SCOPED_TRACE(carrier->name.toStdString());
        QHash<QString, QString> waybill = texts;
        if (carrier == &carriers::申通到付())
            waybill[QStringLiteral("jjnian")] = QStringLiteral("2026-12-09");
        if (carrier == &carriers::汇通快运())
            waybill[QStringLiteral("JJwuName")] = QStringLiteral("笔 / 2");
        WaybillDocumentPrint print(*carrier);
        const auto [printed, failure] = printAndWait(print, waybill, 180s, 200000);
        ASSERT_TRUE(printed) << failure.toStdString();
        const QString job = m_printers->jobFiles().back();
        QString text
            = reporttest::runTool(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), job, QStringLiteral("-") });
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const office::DocxReplacement& r : waybillReplacements(*carrier, waybill)) {
            QString value = r.value;
            value.remove(QRegularExpression(QStringLiteral("\\s")));
            EXPECT_TRUE(text.contains(value)) << r.placeholder.toStdString() << " " << value.toStdString();
        }
        EXPECT_FALSE(text.contains(QLatin1Char('#'))) << text.toStdString();
        if (carrier == &carriers::申通到付()) {
            EXPECT_TRUE(text.contains(QStringLiteral("经办人甲")));
            EXPECT_TRUE(text.contains(QStringLiteral("2026-12-09")));
        }
        if (carrier == &carriers::申通快递()) {
            // Both company names whole, whatever the lines they were cut into.
            EXPECT_TRUE(text.contains(sixteen));
            EXPECT_TRUE(text.contains(forty));
        }
        EXPECT_EQ(reporttest::pdfInfo(job).pages, 1);
    }
}

// Each shipped template, filled and turned into the printer's file by LibreOffice itself, holds
// every value and no placeholder. 顺丰速运's template print makes no area-code test: with both
// codes empty it prints; what is recorded is what was printed, whatever the boxes hold by then.
TEST_F(WaybillDocumentPrintTest, EachCarriersShippedTemplateFilledByLibreOfficeHoldsEveryValue)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    for (const CarrierDefinition* c : { &carriers::申通淘宝(), &carriers::顺丰速运(), &carriers::韵达快运() }) {
        SCOPED_TRACE(c->name.toStdString());
        QHash<QString, QString> texts;
        for (const WaybillField& f : c->fields)
            texts.insert(f.name, waybilltest::waybillTexts().value(f.name));
        texts[QStringLiteral("JJDizhi")]
            = QStringLiteral("浙江省杭州市西湖区文三路一二三号华星科技大厦七楼七零一室靠窗第二张桌子");
        texts[QStringLiteral("sjdanwei")] = QStringLiteral("A&B<公司>");
        if (c == &carriers::顺丰速运()) {
            texts[QStringLiteral("JJTel1")] = QString();
            texts[QStringLiteral("sjtel1")] = QString();
        }
        WaybillDocumentPrint print(*c);
        QSignalSpy finished(&print, &WaybillDocumentPrint::finished);
        const size_t pages = m_printers->jobFiles().size();
        ASSERT_TRUE(print.print(texts, std::chrono::seconds(180)));
        // An edit while LibreOffice works reaches neither the page nor the record.
        texts[QStringLiteral("sjname")] = QStringLiteral("改过");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 200000));
        ASSERT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();
        ASSERT_EQ(m_printers->jobFiles().size(), pages + 1);

        QString text = reporttest::runTool(QStringLiteral("pdftotext"),
            { QStringLiteral("-raw"), m_printers->jobFiles().back(), QStringLiteral("-") });
        text = text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
        for (const office::DocxReplacement& r : waybillReplacements(*c, print.printedTexts())) {
            const QString value
                = r.value.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
            EXPECT_TRUE(text.contains(value)) << r.placeholder.toStdString() << " " << r.value.toStdString();
        }
        EXPECT_TRUE(text.contains(QStringLiteral("张三")));
        EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("#[^#]+#")))) << text.toStdString();
        EXPECT_EQ(reporttest::pdfInfo(m_printers->jobFiles().back()).pages, 1);

        EXPECT_EQ(print.printedTexts().value(QStringLiteral("sjname")), QStringLiteral("张三"));
    }
}

TEST_F(WaybillDocumentPrintTest, LibreOfficePrintsOnTheDefaultPrinterOrConvertsIntoItsFile)
{
    ui::DesktopScript desktop;
    desktop.office = [](const ui::DesktopRequest& request) {
        waybilltest::writeConvertedPdf(request, "%PDF-1.4 waybill");
        return true;
    };
    desktop.holdOfficeRuns = true;
    WaybillDocumentPrint print(yuantong());
    QSignalSpy finished(&print, &WaybillDocumentPrint::finished);
    QHash<QString, QString> texts = waybilltest::waybillTexts();

    ASSERT_TRUE(print.print(texts, 5s));
    // One print at a time: a second one while the first runs does nothing.
    EXPECT_FALSE(print.print({}, 5s));
    ASSERT_EQ(desktop.requests.size(), 1u);
    const QString workingCopy = platform::dataPath(QStringLiteral("temp.docx"));
    const QStringList arguments = desktop.requests[0].arguments;
    ASSERT_EQ(arguments.size(), 5);
    EXPECT_EQ(arguments.mid(0, 3),
        (QStringList { QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir") }));
    EXPECT_EQ(arguments.at(4), workingCopy);
    EXPECT_TRUE(officetest::docxParagraphs(officetest::zipEntry(workingCopy, QStringLiteral("word/document.xml")))
                    .contains(QStringLiteral("张三")));
    // The boxes change while LibreOffice works; what was printed is what went into the document.
    texts[QStringLiteral("sjname")] = QStringLiteral("改过");
    EXPECT_EQ(print.printedTexts().value(QStringLiteral("sjname")), QStringLiteral("张三"));

    EXPECT_TRUE(desktop.endOfficeRun());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0].at(0).toBool(), true);
    EXPECT_EQ(finished[0].at(1).toString(), QString());
    ASSERT_EQ(m_printers->jobFiles().size(), 1u);
    EXPECT_EQ(officetest::readBytes(m_printers->jobFiles().front()), QByteArray("%PDF-1.4 waybill"));
    EXPECT_FALSE(QDir(arguments.at(3)).exists()) << "the conversion's folder goes with it";

    // A conversion that wrote nothing did not print.
    desktop.office = [](const ui::DesktopRequest&) { return true; };
    ASSERT_TRUE(print.print(texts, 5s));
    EXPECT_TRUE(desktop.endOfficeRun());
    ASSERT_EQ(finished.size(), 2);
    EXPECT_FALSE(finished[1].at(0).toBool());
    EXPECT_TRUE(finished[1].at(1).toString().startsWith(QStringLiteral("LibreOffice 没有生成打印文件：")));

    // A printer of the system gets the document itself.
    report::setPrinterSource(nullptr);
    if (report::printerSource().openDefaultPrinter()) {
        ASSERT_TRUE(print.print(texts, 5s));
        EXPECT_EQ(desktop.requests.back().arguments.at(0), QStringLiteral("--pt"));
        EXPECT_EQ(desktop.requests.back().arguments.at(2), workingCopy);
        EXPECT_TRUE(desktop.endOfficeRun());
    }
}

TEST_F(WaybillDocumentPrintTest, AnOfficeRunThatFailsOrNeverEndsIsAFailedPrint)
{
    testsupport::OfficeStandIn office;
    const struct {
        const char* name;
        QByteArray body;
        std::chrono::milliseconds timeLimit;
        QString failure;
    } cases[] = {
        { "exits with an error", "echo 'Error: source file could not be loaded'\nexit 1\n", 20s,
            QStringLiteral("Error: source file could not be loaded") },
        { "never ends", "sleep 600\n", 500ms, QStringLiteral("LibreOffice 没有在规定时间内结束") },
    };
    WaybillDocumentPrint print(yuantong());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        office.install(c.body);
        const auto [printed, failure] = printAndWait(print, waybilltest::waybillTexts(), c.timeLimit, 20000);
        EXPECT_FALSE(printed);
        EXPECT_EQ(failure, c.failure);
        EXPECT_FALSE(QFile::exists(m_printers->jobFiles().back()));
    }
}

TEST_F(WaybillDocumentPrintTest, APrintThatCannotStartSaysWhyAndStartsNothing)
{
    ui::DesktopScript desktop;
    const QString workingCopy = platform::dataPath(QStringLiteral("temp.docx"));
    WaybillDocumentPrint print(yuantong());
    const auto expectRefusal = [&](const QString& start, TemplatePrintError::Reason reason) {
        try {
            print.print(waybilltest::waybillTexts(), 5s);
            ADD_FAILURE() << "no refusal";
        } catch (const TemplatePrintError& e) {
            EXPECT_TRUE(e.description().startsWith(start)) << e.description().toStdString();
            EXPECT_EQ(e.reason(), reason);
        }
        EXPECT_FALSE(print.isPrinting());
        EXPECT_TRUE(desktop.requests.empty());
    };

    report::setPrinterSource(
        std::make_shared<report::PdfPrinterSource>(path(QStringLiteral("printed")), QStringList {}));
    expectRefusal(QStringLiteral("没有安装打印机，无法打印运单。"), TemplatePrintError::Reason::Failed);
    EXPECT_FALSE(QFile::exists(workingCopy));
    report::setPrinterSource(m_printers);

    // temp.docx open in the word processor: its lock names this machine, and a process holds the file.
    officetest::writeBytes(workingCopy, "shown by the word processor");
    officetest::writeBytes(platform::dataPath(QStringLiteral(".~lock.temp.docx#")),
        ",operator," + QSysInfo::machineHostName().toUtf8() + ",12.12.2026 10:00,file:///profile;\n");
    QFile shown(workingCopy);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    expectRefusal(QStringLiteral("文件正在被字处理程序使用："), TemplatePrintError::Reason::WorkingCopyInUse);
    EXPECT_EQ(officetest::readBytes(workingCopy), QByteArray("shown by the word processor"));
    shown.close();

    officetest::writeBytes(platform::dataPath(QStringLiteral("圆通速递模板.docx")), "damaged by hand");
    expectRefusal(QStringLiteral("不是可读取的Word文档："), TemplatePrintError::Reason::Failed);
}

} // namespace
