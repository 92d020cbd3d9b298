// A template print through a real CUPS: the scheduler the test starts (support/PrivateCups.h),
// whose queue offers A4 by default, the 110 x 220 mm envelope and any size besides (and another A5
// and the envelope alone), and writes each job as the printer would get it. What the queue
// received is read back with poppler's own tools.

#include "waybill/WaybillDocumentPrint.h"

#include "WaybillTexts.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "support/LibreOfficeRun.h"
#include "support/PrivateCups.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/Carriers.h"

#include <QDir>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

using namespace std::chrono_literals;
using namespace waybill;

namespace {

class TemplateCupsPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            GTEST_SKIP() << "soffice is not installed";
        ASSERT_TRUE(m_dir.isValid());
        m_savedHome = qgetenv("QUORVELLA_HOME");
        qputenv("QUORVELLA_HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
        // LibreOffice starts in a copy of the run's warm profile, not a cold one.
        testsupport::seedDataFolderOfficeProfile();
        m_cups = std::make_unique<testsupport::PrivateCups>(std::vector<testsupport::PrivateCups::Queue> {
            testsupport::PrivateCups::customQueue(QStringLiteral("Waybill")),
            testsupport::PrivateCups::smallQueue(QStringLiteral("Small")) });
        ASSERT_TRUE(m_cups->isRunning()) << m_cups->failure().toStdString();
    }
    void TearDown() override
    {
        report::setPrinterSource(nullptr);
        // Stops cupsd and points CUPS back where the test main pointed it.
        m_cups.reset();
        qputenv("QUORVELLA_HOME", m_savedHome);
    }

    void useQueue(const QString& queue)
    {
        report::setPrinterSource(std::make_shared<testsupport::QueuePrinterSource>(queue));
    }

    QTemporaryDir m_dir;
    QByteArray m_savedHome;
    std::unique_ptr<testsupport::PrivateCups> m_cups;
};

// The page a PDF shows, rotation applied, in points.
struct ShownPage {
    double widthPt = 0;
    double heightPt = 0;
};

ShownPage shownPage(const QString& file)
{
    const reporttest::PdfInfo info = reporttest::pdfInfo(file);
    const QString text = reporttest::runTool(QStringLiteral("pdfinfo"), { file });
    const QRegularExpressionMatch rotation = QRegularExpression(QStringLiteral("Page rot:\\s*(\\d+)")).match(text);
    const bool turned = rotation.hasMatch() && rotation.captured(1).toInt() % 180 == 90;
    return turned ? ShownPage { info.heightPt, info.widthPt } : ShownPage { info.widthPt, info.heightPt };
}

// The words of a printed PDF, compatibility forms folded and whitespace dropped.
QString pdfWords(const QString& file)
{
    const QString text
        = reporttest::runTool(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), file, QStringLiteral("-") });
    return text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
}

constexpr double TwipsPerPoint = 20.0;

// Each shipped template and its section's page (w:pgSz), as the template lays the waybill out.
struct CarrierPaper {
    const char* name;
    const CarrierDefinition& (*carrier)();
    int widthTwips;
    int heightTwips;
};

std::ostream& operator<<(std::ostream& out, const CarrierPaper& c) { return out << c.name; }

const CarrierPaper CarrierPapers[] = {
    { "Ems", &carriers::EMS国内特快, 13215, 6915 },
    { "Yuantong", &carriers::圆通速递, 13215, 6795 },
    { "Huitong", &carriers::汇通快运, 13215, 6795 },
    { "ShentongCod", &carriers::申通到付, 13215, 6795 },
    { "Shentong", &carriers::申通快递, 13215, 6795 },
    { "ShentongTaobao", &carriers::申通淘宝, 13185, 6960 },
    { "Yunda", &carriers::韵达快运, 13215, 6720 },
    { "Shunfeng", &carriers::顺丰速运, 13110, 7635 },
};

class CarrierCupsPrintTest : public TemplateCupsPrintTest, public ::testing::WithParamInterface<CarrierPaper> { };

// The waybill reaches the queue on its template's own paper, the right way round, receiver and
// sender on it, although the queue's default paper is A4 and it offers a 110 x 220 mm envelope.
TEST_P(CarrierCupsPrintTest, LibreOfficePrintsTheWholeWaybillOnItsTemplatesPaper)
{
    const CarrierPaper& c = GetParam();
    useQueue(QStringLiteral("Waybill"));
    const QHash<QString, QString> texts = waybilltest::waybillTexts();
    WaybillDocumentPrint print(c.carrier());
    QSignalSpy finished(&print, &WaybillDocumentPrint::finished);
    ASSERT_TRUE(print.print(texts, 180s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 200000));
    ASSERT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();
    ASSERT_TRUE(m_cups->waitForJobs(1, 60000)) << "the queue wrote no job";
    ASSERT_EQ(m_cups->jobFiles().size(), 1);

    const QString job = m_cups->jobFiles().front();
    // The queue scales nothing by default; the job says so itself, for the queues that do.
    const QString options = testsupport::PrivateCups::jobOptions(job);
    EXPECT_TRUE(options.split(QLatin1Char(' ')).contains(QStringLiteral("print-scaling=none")))
        << options.toStdString();
    // Titled by what it is, not by the working copy: the shop's PDF printer names its file so.
    EXPECT_EQ(testsupport::PrivateCups::jobTitle(job), c.carrier().name + QStringLiteral(" 张三"));
    EXPECT_EQ(reporttest::pdfInfo(job).pages, 1);
    const ShownPage page = shownPage(job);
    const double mmPerPoint = 25.4 / 72;
    EXPECT_NEAR(page.widthPt * mmPerPoint, c.widthTwips / TwipsPerPoint * mmPerPoint, 1);
    EXPECT_NEAR(page.heightPt * mmPerPoint, c.heightTwips / TwipsPerPoint * mmPerPoint, 1);

    // The receiver's name, telephone and address, and the sender, as the template takes them.
    const QString words = pdfWords(job);
    const QRegularExpression wanted(QStringLiteral("^#(收件人姓名|收件人电话|收件地址|寄件人姓名)"));
    int checked = 0;
    for (const office::DocxReplacement& r : waybillReplacements(c.carrier(), documentTexts(texts))) {
        if (!wanted.match(r.placeholder).hasMatch() || r.value.trimmed().isEmpty())
            continue;
        ++checked;
        const QString value
            = r.value.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(words.contains(value))
            << r.placeholder.toStdString() << " " << r.value.toStdString() << " in " << words.toStdString();
    }
    EXPECT_GE(checked, 4);
}

INSTANTIATE_TEST_SUITE_P(EveryCarrier, CarrierCupsPrintTest, ::testing::ValuesIn(CarrierPapers),
    [](const ::testing::TestParamInfo<CarrierPaper>& paramInfo) { return std::string(paramInfo.param.name); });

// A queue with no paper that holds the waybill whole and no custom sizes gets no job: the print is
// refused before it starts, saying why.
TEST_F(TemplateCupsPrintTest, AQueueWithNoPaperThatHoldsTheWaybillIsRefusedBeforeLibreOfficePrints)
{
    useQueue(QStringLiteral("Small"));
    WaybillDocumentPrint print(carriers::申通快递());
    QSignalSpy finished(&print, &WaybillDocumentPrint::finished);
    try {
        print.print(waybilltest::waybillTexts(), 180s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 200000));
        ADD_FAILURE() << "printed on a queue without the paper";
    } catch (const TemplatePrintError& error) {
        EXPECT_EQ(error.description(),
            QStringLiteral(
                "打印机“Small”没有能放下整张运单的纸张（运单模板233×120毫米），运单没有打印。请换用其他打印机。"));
    }
    EXPECT_FALSE(print.isPrinting());
    EXPECT_EQ(m_cups->jobCount(), 0);
}

} // namespace
