// The waybill's template print through LibreOffice: shipped templates, the kept office, failed runs.
#include "waybill/WaybillDocumentPrint.h"

#include "OfficeTestFiles.h"
#include "WaybillTexts.h"
#include "platform/DataFolder.h"
#include "platform/RunFolder.h"
#include "platform/ui/Desktop.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "support/DesktopScript.h"
#include "support/LibreOfficeRun.h"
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

#include <csignal>
#include <ostream>
#include <sys/types.h>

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

// The words of a printed PDF, compatibility forms folded and whitespace dropped.
QString pdfWords(const QString& file)
{
    const QString text
        = reporttest::runTool(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), file, QStringLiteral("-") });
    return text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
}

const QString Sixteen = QStringLiteral("杭州某某电子商务有限公司一二三四");
const QString Forty
    = QStringLiteral("上海某某贸易有限公司浦东分公司第一营业部门市零售柜台收发室代收点北京路八号三楼东");
const QString LongAddress = QStringLiteral("浙江省杭州市西湖区文三路一二三号华星科技大厦七楼七零一室靠窗第二张桌子");

// One carrier's shipped template through LibreOffice, with the texts that carrier's template has
// to take in particular and what its page must then show besides every placeholder's value.
struct ShippedTemplateCase {
    const char* name;
    const CarrierDefinition& (*carrier)();
    std::vector<std::pair<QString, QString>> texts; // over the common waybill
    QStringList reads;
    double widthPt = 0; // the page, when the case checks it
    double heightPt = 0;
    bool noHash = false; // the template has no "#" of its own: none may be left
};

std::ostream& operator<<(std::ostream& out, const ShippedTemplateCase& c) { return out << c.name; }

// The common waybill of every case: a whole one, the sender's address over all three of its
// pieces, markup characters in the receiver's company, the extra boxes some carriers have.
QHash<QString, QString> commonTexts()
{
    QHash<QString, QString> texts = waybilltest::waybillTexts();
    texts.insert({ { QStringLiteral("JJDizhi"), LongAddress },
        { QStringLiteral("sjdizhi"), QStringLiteral("广东省深圳市南山区科技园北区") },
        { QStringLiteral("sjdanwei"), QStringLiteral("A&B<公司>") },
        { QStringLiteral("jjyonghucode"), QStringLiteral("K88") },
        { QStringLiteral("jjyoubian"), QStringLiteral("310000") },
        { QStringLiteral("sjyoubian"), QStringLiteral("200120") },
        { QStringLiteral("jjjingbanren"), QStringLiteral("经办人甲") } });
    return texts;
}

const ShippedTemplateCase ShippedTemplateCases[] = {
    // The waybill's own paper, 13215 x 6795 twips.
    { "Yuantong", &carriers::圆通速递, {}, {}, 13215 / 20.0, 6795 / 20.0 },
    // A company name of 16 or of 40 characters over its two lines.
    { "Ems", &carriers::EMS国内特快, { { QStringLiteral("JJDanwei"), Sixteen }, { QStringLiteral("sjdanwei"), Forty } },
        {} },
    // Goods with a slash and spaces.
    { "Huitong", &carriers::汇通快运,
        { { QStringLiteral("JJDanwei"), Sixteen }, { QStringLiteral("sjdanwei"), Forty },
            { QStringLiteral("JJwuName"), QStringLiteral("笔 / 2") } },
        {}, 0, 0, true },
    // The handler's signature with the blank behind it, the whole date in "#年#".
    { "ShentongCod", &carriers::申通到付,
        { { QStringLiteral("JJDanwei"), Sixteen }, { QStringLiteral("sjdanwei"), Forty },
            { QStringLiteral("jjnian"), QStringLiteral("2026-12-09") } },
        { QStringLiteral("经办人甲"), QStringLiteral("2026-12-09") }, 0, 0, true },
    // Both company names whole, whatever lines they were cut into.
    { "Shentong", &carriers::申通快递,
        { { QStringLiteral("JJDanwei"), Sixteen }, { QStringLiteral("sjdanwei"), Forty } }, { Sixteen, Forty } },
    { "ShentongTaobao", &carriers::申通淘宝, {}, { QStringLiteral("张三") } },
    // A template print makes no area-code test: with both telephones empty it prints.
    { "Shunfeng", &carriers::顺丰速运,
        { { QStringLiteral("JJTel1"), QString() }, { QStringLiteral("sjtel1"), QString() } },
        { QStringLiteral("张三") } },
    { "Yunda", &carriers::韵达快运, {}, { QStringLiteral("张三") } },
};

class ShippedTemplateLibreOfficeTest : public WaybillDocumentPrintTest,
                                       public ::testing::WithParamInterface<ShippedTemplateCase> { };

// Each carrier's shipped template, filled and turned into the printer's file by LibreOffice
// itself, holds every value and no placeholder on one page; what is recorded is what was printed,
// whatever the boxes hold by the time LibreOffice has done.
TEST_P(ShippedTemplateLibreOfficeTest, HoldsEveryValueOnOnePage)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    // The program's LibreOffice starts in a copy of the run's warm profile, not a cold one.
    testsupport::seedDataFolderOfficeProfile();
    const ShippedTemplateCase& c = GetParam();
    QHash<QString, QString> texts = commonTexts();
    for (const auto& [field, text] : c.texts)
        texts[field] = text;
    const QHash<QString, QString> printedTexts = texts;
    WaybillDocumentPrint print(c.carrier());
    QSignalSpy finished(&print, &WaybillDocumentPrint::finished);
    ASSERT_TRUE(print.print(texts, 180s));
    // An edit while LibreOffice works reaches neither the page nor the record.
    texts[QStringLiteral("sjname")] = QStringLiteral("改过");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 200000));
    ASSERT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();
    ASSERT_EQ(m_printers->jobFiles().size(), 1u);

    const QString job = m_printers->jobFiles().front();
    const QString words = pdfWords(job);
    for (const office::DocxReplacement& r : waybillReplacements(c.carrier(), printedTexts)) {
        const QString value
            = r.value.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(words.contains(value)) << r.placeholder.toStdString() << " " << r.value.toStdString();
    }
    for (const QString& read : c.reads)
        EXPECT_TRUE(words.contains(read)) << read.toStdString();
    EXPECT_FALSE(words.contains(QRegularExpression(QStringLiteral("#[^#]+#")))) << words.toStdString();
    if (c.noHash) {
        EXPECT_FALSE(words.contains(QLatin1Char('#'))) << words.toStdString();
    }
    EXPECT_FALSE(words.contains(QStringLiteral("改过")));
    const reporttest::PdfInfo info = reporttest::pdfInfo(job);
    EXPECT_EQ(info.pages, 1);
    if (c.widthPt > 0) {
        EXPECT_NEAR(info.widthPt, c.widthPt, 1);
        EXPECT_NEAR(info.heightPt, c.heightPt, 1);
    }
    EXPECT_EQ(print.printedTexts(), printedTexts);
    EXPECT_TRUE(QDir(platform::accountPath(QStringLiteral("OfficeProfile"))).exists(QStringLiteral("user")));
}

INSTANTIATE_TEST_SUITE_P(EveryCarrier, ShippedTemplateLibreOfficeTest, ::testing::ValuesIn(ShippedTemplateCases),
    [](const ::testing::TestParamInfo<ShippedTemplateCase>& paramInfo) { return std::string(paramInfo.param.name); });

// The LibreOffice the first print starts is kept for the next: a second waybill is handed to the
// same one. When it has died, the next print starts another and prints.
TEST_F(WaybillDocumentPrintTest, TheKeptLibreOfficePrintsTheNextWaybillAndIsStartedAgainWhenItDied)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    // The program's LibreOffice starts in a copy of the run's warm profile, not a cold one.
    testsupport::seedDataFolderOfficeProfile();
    WaybillDocumentPrint print(yuantong());
    const auto printFor = [&](const QString& receiver) {
        QHash<QString, QString> texts = waybilltest::waybillTexts();
        texts[QStringLiteral("sjname")] = receiver;
        const auto [printed, failure] = printAndWait(print, texts, 180s, 200000);
        EXPECT_TRUE(printed) << failure.toStdString();
        EXPECT_TRUE(pdfWords(m_printers->jobFiles().back()).contains(receiver)) << receiver.toStdString();
        return ui::officeEngineProcessId();
    };

    const qint64 first = printFor(QStringLiteral("赵一"));
    ASSERT_GT(first, 0);
    EXPECT_EQ(printFor(QStringLiteral("钱二")), first);
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);

    const qint64 again = printFor(QStringLiteral("孙三"));
    EXPECT_GT(again, 0);
    EXPECT_NE(again, first);
    EXPECT_EQ(m_printers->jobFiles().size(), 3u);
}

TEST_F(WaybillDocumentPrintTest, TheOfficeJobPrintsOnTheDefaultPrinterOrConvertsIntoItsFile)
{
    testsupport::DesktopScript desktop;
    desktop.office = [](const testsupport::DesktopRequest& request) {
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
    const QStringList arguments = desktop.requests[0].arguments;
    ASSERT_EQ(arguments.size(), 5);
    EXPECT_EQ(arguments.mid(0, 3),
        (QStringList { QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir") }));
    // The print's own working copy, in the folder the PDF is written to.
    const QString workingCopy = arguments.at(4);
    EXPECT_EQ(workingCopy, QDir(arguments.at(3)).filePath(QStringLiteral("temp.docx")));
    EXPECT_FALSE(QFile::exists(platform::accountPath(QStringLiteral("temp.docx"))));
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
    EXPECT_FALSE(QDir(arguments.at(3)).exists()) << "the print's folder goes with it";

    // A conversion that wrote nothing did not print.
    desktop.office = [](const testsupport::DesktopRequest&) { return true; };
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
        EXPECT_TRUE(desktop.requests.back().arguments.at(2).endsWith(QStringLiteral("/temp.docx")));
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
        // Its limit is no part of the case: long enough for a loaded machine to start the helper.
        { "exits with an error", "echo 'Error: source file could not be loaded'\nexit 1\n", 180s,
            QStringLiteral("Error: source file could not be loaded") },
        { "never ends", "sleep 600\n", 500ms, QStringLiteral("LibreOffice 没有在规定时间内结束") },
    };
    WaybillDocumentPrint print(yuantong());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        office.install(c.body);
        // Each case ends by itself, the second by its own time limit: the wait only bounds a hang.
        const auto [printed, failure] = printAndWait(print, waybilltest::waybillTexts(), c.timeLimit, 240000);
        EXPECT_FALSE(printed);
        EXPECT_EQ(failure, c.failure);
        EXPECT_FALSE(QFile::exists(m_printers->jobFiles().back()));
    }
}

TEST_F(WaybillDocumentPrintTest, APrintThatCannotStartSaysWhyAndStartsNothing)
{
    testsupport::DesktopScript desktop;
    const QString workingCopy = platform::accountPath(QStringLiteral("temp.docx"));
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

    // temp.docx open in the word processor: its lock names this machine, and a process holds the
    // file. A preview would overwrite it and is refused; a print fills a copy of its own.
    officetest::writeBytes(workingCopy, "shown by the word processor");
    officetest::writeBytes(platform::accountPath(QStringLiteral(".~lock.temp.docx#")),
        ",operator," + QSysInfo::machineHostName().toUtf8() + ",12.12.2026 10:00,file:///profile;\n");
    QFile shown(workingCopy);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    try {
        print.fillWorkingCopy(waybilltest::waybillTexts());
        ADD_FAILURE() << "no refusal";
    } catch (const TemplatePrintError& e) {
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("文件正在被字处理程序使用：")))
            << e.description().toStdString();
        EXPECT_EQ(e.reason(), TemplatePrintError::Reason::WorkingCopyInUse);
    }
    EXPECT_EQ(officetest::readBytes(workingCopy), QByteArray("shown by the word processor"));
    shown.close();

    officetest::writeBytes(platform::dataPath(QStringLiteral("圆通速递模板.docx")), "damaged by hand");
    expectRefusal(QStringLiteral("不是可读取的Word文档："), TemplatePrintError::Reason::Failed);
}

} // namespace
