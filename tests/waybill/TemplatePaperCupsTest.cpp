// Which paper a template waybill goes on, on the printer drivers shops really have: one scheduler
// of the test's own (support/PrivateCups.h) with a queue for each kind of driver, made from the
// PPDs Debian installs (their own filters run, so a PCL or dot-matrix queue gets its printer's
// language) and from PPDs of ours that name a paper near the waybill's. Each template is printed
// once into a PDF (the form as the template lays it out), then on every queue; what the queue
// placed on the paper is read back from the pages CUPS's pdftopdf handed to the driver.

#include "waybill/WaybillDocumentPrint.h"

#include "WaybillTexts.h"
#include "report/PrinterSource.h"
#include "report/ReportTestSupport.h"
#include "support/LibreOfficeRun.h"
#include "support/PrivateCups.h"
#include "waybill/carriers/Carriers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>

using namespace std::chrono_literals;
using namespace waybill;
using testsupport::PrivateCups;

namespace {

constexpr double MmPerPoint = 25.4 / 72;
constexpr double TwipsPerMm = 1440 / 25.4;

// A shipped template and its page (w:pgSz), in twips.
struct Template {
    const char* name;
    const CarrierDefinition& (*carrier)();
    int widthTwips;
    int heightTwips;
};

std::ostream& operator<<(std::ostream& out, const Template& t) { return out << t.name; }

const Template Templates[] = {
    { "Ems", &carriers::EMS国内特快, 13215, 6915 },
    { "Yuantong", &carriers::圆通速递, 13215, 6795 },
    { "Huitong", &carriers::汇通快运, 13215, 6795 },
    { "ShentongCod", &carriers::申通到付, 13215, 6795 },
    { "Shentong", &carriers::申通快递, 13215, 6795 },
    { "ShentongTaobao", &carriers::申通淘宝, 13185, 6960 },
    { "Yunda", &carriers::韵达快运, 13215, 6720 },
    { "Shunfeng", &carriers::顺丰速运, 13110, 7635 },
};

// What a queue does with a template's page.
enum class Kind {
    OwnPaper, // a paper of the queue's own within 1 mm of the page
    CustomSize, // the page's own size, as a custom size of the queue
    LargerPaper, // the smallest paper of the queue that holds the page whole, with a note
    Refused, // nothing of the queue holds the page: no job
};

struct Outcome {
    Kind kind;
    // The paper as the queue feeds it (width across the feed), in millimetres; for a custom size
    // the page's own, turned when `turned`.
    double widthMm = 0;
    double lengthMm = 0;
    bool turned = false;
};

Outcome own(double widthMm, double lengthMm) { return { Kind::OwnPaper, widthMm, lengthMm }; }
Outcome custom(bool turned) { return { Kind::CustomSize, 0, 0, turned }; }
Outcome larger(double widthMm, double lengthMm) { return { Kind::LargerPaper, widthMm, lengthMm }; }
const Outcome Refused { Kind::Refused };

// Papers as CUPS lists them for the PPDs below.
const Outcome OnA4 = larger(209.9, 297.0);
const Outcome OnIsoB5 = larger(176.0, 250.1); // the PCL 6 drivers' ISO B5
const Outcome OnPdfIsoB5 = larger(175.7, 249.8); // the PDF drivers' ISO B5
const Outcome OnJisB5 = larger(182.0, 257.2);
const Outcome On5x13in = larger(127.0, 330.2);

struct QueueCase {
    const char* queue;
    std::function<PrivateCups::Queue(const QString&)> make;
    Outcome outcome;
    // Templates for which the queue does otherwise.
    std::vector<std::pair<const char*, Outcome>> except = {};

    Outcome outcomeFor(const char* templateName) const
    {
        for (const auto& [name, o] : except) {
            if (QLatin1String(name) == QLatin1String(templateName))
                return o;
        }
        return outcome;
    }
};

std::function<PrivateCups::Queue(const QString&)> installedPpd(const char* ppd)
{
    return [ppd](const QString& name) { return PrivateCups::driverQueue(name, QString::fromLatin1(ppd)); };
}

// A PPD of ours with A4 and one paper named in points, and no custom sizes.
std::function<PrivateCups::Queue(const QString&)> a4And(int widthPt, int heightPt)
{
    return [=](const QString& name) {
        return PrivateCups::Queue { name,
            { { QStringLiteral("A4"), 595, 842 }, { QStringLiteral("Waybill"), widthPt, heightPt } }, false };
    };
}

// The four templates 233.1 x 119.9 mm, the size a shop's form printer names.
const char* const FormSized[] = { "Yuantong", "Huitong", "ShentongCod", "Shentong" };

std::vector<std::pair<const char*, Outcome>> formSized(Outcome o)
{
    std::vector<std::pair<const char*, Outcome>> list;
    for (const char* name : FormSized)
        list.emplace_back(name, o);
    return list;
}

std::vector<std::pair<const char*, Outcome>> plus(
    std::vector<std::pair<const char*, Outcome>> list, const char* name, Outcome o)
{
    list.emplace_back(name, o);
    return list;
}

// Every row says why its outcome is right.
const QueueCase QueueCases[] = {
    // *CustomPageSize True with *MaxMediaWidth but no range lines: CUPS reports the custom range
    // as 0 x 0, so the smallest of its eleven papers that holds 233 x 135 mm whole: JIS B5, turned
    // (C5 is 229 mm long, short of the pages' 231-233 mm).
    { "FujiXerox", installedPpd("/usr/share/ppd/cupsfilters/Fuji_Xerox-DocuPrint_CM305_df-PDF.ppd"), OnJisB5 },
    // The PDF drivers of office lasers: no custom sizes; 5 x 13 in (127 x 330 mm) holds every page
    // but 顺丰速运's, 135 mm across, which ISO B5 holds.
    { "GenericPdf", installedPpd("/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"), On5x13in,
        { { "Shunfeng", OnPdfIsoB5 } } },
    { "HpLaserJet", installedPpd("/usr/share/ppd/cupsfilters/HP-Color_LaserJet_CM3530_MFP-PDF.ppd"), On5x13in,
        { { "Shunfeng", OnPdfIsoB5 } } },
    { "Ricoh", installedPpd("/usr/share/ppd/cupsfilters/Ricoh-PDF_Printer-PDF.ppd"), On5x13in,
        { { "Shunfeng", OnPdfIsoB5 } } },
    // PCL 6, through Ghostscript: no custom sizes; C5 is too short, ISO B5 holds every page.
    { "PclXlMono", installedPpd("/usr/share/ppd/cupsfilters/pxlmono.ppd"), OnIsoB5 },
    { "PclXlColour", installedPpd("/usr/share/ppd/cupsfilters/pxlcolor.ppd"), OnIsoB5 },
    // CUPS's own 24-pin dot-matrix driver: custom sizes up to 381 mm across the feed, so the page
    // goes as laid out, 233 mm across.
    { "DotMatrix24Pin", installedPpd("drv:///sample.drv/epson24.ppd"), custom(false) },
    // Custom sizes up to 200 mm across: the page only fits turned, and goes turned.
    { "NarrowCustom",
        [](const QString& name) {
            PrivateCups::Queue queue = PrivateCups::customQueue(name);
            queue.customMaxWidthPt = 567;
            return queue;
        },
        custom(true) },
    // A form printer set up with the waybill's paper, 233.2 x 119.9 mm: the four templates of that
    // size go on it; 韵达快运's page, 1.4 mm lower, is held whole by it; the others are taller and go
    // on A4, turned.
    { "NamedWaybill", a4And(661, 340), OnA4, plus(formSized(own(233.2, 119.9)), "Yunda", larger(233.2, 119.9)) },
    // The same paper named the other way round, as a printer that feeds it short edge first lists it.
    { "NamedTurned", a4And(340, 661), OnA4, plus(formSized(own(119.9, 233.2)), "Yunda", larger(119.9, 233.2)) },
    // A paper 6 mm narrower than the waybill is not the waybill's paper and cannot hold it: A4.
    { "SixOff", a4And(644, 340), OnA4 },
    // A5 and the DL envelope alone: nothing holds a waybill whole.
    { "TooSmall", &PrivateCups::smallQueue, Refused },
};

// A page as a viewer shows it (rotation applied), in points, and its words.
struct ShownPage {
    double widthPt = 0;
    double heightPt = 0;
    std::vector<reporttest::PdfWord> words;
};

ShownPage shownPage(const QString& file)
{
    const reporttest::PdfInfo info = reporttest::pdfInfo(file);
    const QString text = reporttest::runTool(QStringLiteral("pdfinfo"), { file });
    const QRegularExpressionMatch rotation = QRegularExpression(QStringLiteral("Page rot:\\s*(\\d+)")).match(text);
    const bool turned = rotation.hasMatch() && rotation.captured(1).toInt() % 180 == 90;
    ShownPage page;
    page.widthPt = turned ? info.heightPt : info.widthPt;
    page.heightPt = turned ? info.widthPt : info.heightPt;
    page.words = reporttest::pdfWords(file);
    return page;
}

// The centre of the first word that starts with `text`, in points from the page's top-left corner.
std::optional<QPointF> wordCentre(const ShownPage& page, const QString& text)
{
    for (const reporttest::PdfWord& w : page.words) {
        if (w.text.startsWith(text))
            return QPointF((w.xMin + w.xMax) / 2, (w.yMin + w.yMax) / 2);
    }
    return std::nullopt;
}

// Where a point of the form lies on the paper when the form lies centred on it, unturned or turned
// a quarter either way (which way is the driver's: its landscape orientation).
std::vector<QPointF> placements(const QPointF& onForm, const ShownPage& form, const ShownPage& paper, bool turned)
{
    if (!turned) {
        return { QPointF(
            (paper.widthPt - form.widthPt) / 2 + onForm.x(), (paper.heightPt - form.heightPt) / 2 + onForm.y()) };
    }
    const double left = (paper.widthPt - form.heightPt) / 2;
    const double top = (paper.heightPt - form.widthPt) / 2;
    return { QPointF(left + onForm.y(), top + form.widthPt - onForm.x()),
        QPointF(left + form.heightPt - onForm.y(), top + onForm.x()) };
}

QString refusal(const QString& queue, const Template& t)
{
    return QStringLiteral("打印机“%1”没有能放下整张运单的纸张（运单模板%2×%3毫米），运单没有打印。请换用其他打印机。")
        .arg(queue)
        .arg(qRound(t.widthTwips / TwipsPerMm))
        .arg(qRound(t.heightTwips / TwipsPerMm));
}

std::vector<PrivateCups::Queue> allQueues()
{
    std::vector<PrivateCups::Queue> queues;
    for (const QueueCase& c : QueueCases)
        queues.push_back(c.make(QString::fromLatin1(c.queue)));
    return queues;
}

class TemplatePaperCupsTest : public ::testing::TestWithParam<Template> {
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
        const std::vector<PrivateCups::Queue> queues = allQueues();
        for (const PrivateCups::Queue& q : queues)
            ASSERT_TRUE(!q.papers.empty() || !q.driverPpd.isEmpty()) << "no PPD for " << q.name.toStdString();
        m_cups = std::make_unique<PrivateCups>(queues);
        ASSERT_TRUE(m_cups->isRunning()) << m_cups->failure().toStdString();
    }
    void TearDown() override
    {
        report::setPrinterSource(nullptr);
        m_cups.reset();
        qputenv("QUORVELLA_HOME", m_savedHome);
    }

    // Prints the waybill on the default printer; the failure LibreOffice or CUPS reported, or the
    // refusal thrown before anything started, or empty.
    QString print(const CarrierDefinition& carrier)
    {
        WaybillDocumentPrint print(carrier);
        QSignalSpy finished(&print, &WaybillDocumentPrint::finished);
        try {
            if (!print.print(waybilltest::waybillTexts(), 180s))
                return QStringLiteral("not started");
        } catch (const TemplatePrintError& error) {
            return QStringLiteral("refused: ") + error.description();
        }
        if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, 200000))
            return QStringLiteral("never finished");
        return finished.first().at(0).toBool() ? QString() : finished.first().at(1).toString();
    }

    QString jobOf(const QString& queue) const
    {
        for (const QString& file : m_cups->jobFiles()) {
            if (QFileInfo(file).fileName().startsWith(queue + QLatin1Char('-')))
                return file;
        }
        return {};
    }

    QTemporaryDir m_dir;
    QByteArray m_savedHome;
    std::unique_ptr<PrivateCups> m_cups;
};

// Every queue gets the waybill on the paper its row names, unscaled, the receiver and the sender
// where they lie on the form, or refuses it before anything reaches the queue where nothing holds
// the page whole.
TEST_P(TemplatePaperCupsTest, LibreOfficePrintsTheWaybillOnThePaperEachCupsDriverHolds)
{
    const Template& t = GetParam();
    const QString receiver = waybilltest::waybillTexts().value(QStringLiteral("sjname"));
    const QString sender = waybilltest::waybillTexts().value(QStringLiteral("JJname"));

    // The form: the template's page as LibreOffice lays it out.
    auto forms = std::make_shared<report::PdfPrinterSource>(
        m_dir.filePath(QStringLiteral("form")), QStringList { QStringLiteral("Form") }, QStringLiteral("Form"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("form")));
    report::setPrinterSource(forms);
    ASSERT_EQ(print(t.carrier()), QString());
    ASSERT_EQ(forms->jobFiles().size(), 1u);
    const ShownPage form = shownPage(forms->jobFiles().front());
    ASSERT_NEAR(form.widthPt * MmPerPoint, t.widthTwips / TwipsPerMm, 0.5);
    const std::optional<QPointF> receiverOnForm = wordCentre(form, receiver);
    const std::optional<QPointF> senderOnForm = wordCentre(form, sender);
    ASSERT_TRUE(receiverOnForm && senderOnForm);

    int jobs = 0;
    for (const QueueCase& c : QueueCases) {
        SCOPED_TRACE(c.queue);
        const QString queue = QString::fromLatin1(c.queue);
        const Outcome expected = c.outcomeFor(t.name);
        report::setPrinterSource(std::make_shared<testsupport::QueuePrinterSource>(queue));
        const QString failure = print(t.carrier());
        if (expected.kind == Kind::Refused) {
            EXPECT_EQ(failure.toStdString(), (QStringLiteral("refused: ") + refusal(queue, t)).toStdString());
            continue;
        }
        EXPECT_EQ(failure.toStdString(), "");
        if (!failure.isEmpty())
            continue;
        ++jobs;
        ASSERT_TRUE(m_cups->waitForJobs(jobs, 120000)) << "the queue wrote no job";
        const QString job = jobOf(queue);
        ASSERT_FALSE(job.isEmpty());
        const QString options = PrivateCups::jobOptions(job);
        // Whatever the queue's own default, the job asks for the page unscaled.
        EXPECT_TRUE(options.split(QLatin1Char(' ')).contains(QStringLiteral("print-scaling=none")))
            << options.toStdString();
        EXPECT_GT(QFileInfo(job.chopped(4) + QStringLiteral(".job")).size(), 0);

        // The paper the job carries.
        const ShownPage paper = shownPage(job);
        EXPECT_EQ(reporttest::pdfInfo(job).pages, 1);
        double widthMm = expected.widthMm;
        double lengthMm = expected.lengthMm;
        if (expected.kind == Kind::CustomSize) {
            widthMm = (expected.turned ? t.heightTwips : t.widthTwips) / TwipsPerMm;
            lengthMm = (expected.turned ? t.widthTwips : t.heightTwips) / TwipsPerMm;
        }
        EXPECT_NEAR(paper.widthPt * MmPerPoint, widthMm, 1) << options.toStdString();
        EXPECT_NEAR(paper.heightPt * MmPerPoint, lengthMm, 1) << options.toStdString();

        // Unscaled and where the form lies: the receiver and the sender within 1 mm of their places.
        const bool turned = (paper.widthPt > paper.heightPt) != (form.widthPt > form.heightPt);
        const std::optional<QPointF> receiverOnPaper = wordCentre(paper, receiver);
        const std::optional<QPointF> senderOnPaper = wordCentre(paper, sender);
        ASSERT_TRUE(receiverOnPaper && senderOnPaper) << "receiver and sender on the paper";
        const std::vector<QPointF> receiverPlaces = placements(*receiverOnForm, form, paper, turned);
        const std::vector<QPointF> senderPlaces = placements(*senderOnForm, form, paper, turned);
        double bestMm = 1e9;
        for (std::size_t i = 0; i < receiverPlaces.size(); ++i) {
            const QPointF r = *receiverOnPaper - receiverPlaces[i];
            const QPointF s = *senderOnPaper - senderPlaces[i];
            bestMm = std::min(
                bestMm, std::max({ std::abs(r.x()), std::abs(r.y()), std::abs(s.x()), std::abs(s.y()) }) * MmPerPoint);
        }
        EXPECT_LE(bestMm, 1.0) << "receiver at " << receiverOnPaper->x() << "," << receiverOnPaper->y() << " pt on "
                               << paper.widthPt << "x" << paper.heightPt << "; " << options.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTemplate, TemplatePaperCupsTest, ::testing::ValuesIn(Templates),
    [](const ::testing::TestParamInfo<Template>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
