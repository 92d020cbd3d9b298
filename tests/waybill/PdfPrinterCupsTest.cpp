// CUPS's PDF printer as the set-up makes it names each waybill's file by the job's title, whole: the
// machine's cups-pdf driver on a scheduler of the test's own (support/PrivateCups.h), its queue made
// by the set-up's own script.
#include "report/PrinterSource.h"
#include "support/AppFixture.h"
#include "support/PrivateCups.h"
#include "waybill/DirectPrint.h"
#include "waybill/carriers/Carriers.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

using testsupport::PrivateCups;

namespace {

struct TitleCase {
    const char* name;
    const char* receiver;
    const char* file; // what cups-pdf names the job's file, before "-job_<number>.pdf"
};

std::ostream& operator<<(std::ostream& out, const TitleCase& c) { return out << c.name; }

const TitleCase TitleCases[] = {
    // The driver's own defaults read the title out of the PostScript, where it is octal escapes
    // with their backslashes made "_" ("345_234_…-job_1.pdf").
    { "AChineseTitle", "张三", "圆通速递_张三" },
    // 100 bytes of UTF-8, of which the driver's own defaults keep 64.
    { "ALongTitle", "欧阳娜娜的北京市朝阳区建国门外大街一号国贸大厦三十层前台收",
        "圆通速递_欧阳娜娜的北京市朝阳区建国门外大街一号国贸大厦三十层前台收" },
    // cups-pdf turns a space and each ASCII mark into "_", and leaves letters and digits.
    { "LatinLettersAndMarks", "Zhang San/3", "圆通速递_Zhang_San_3" },
};

// One scheduler for the suite: the CUPS library the printing links keeps the first server it was
// pointed at for the rest of the process.
class PdfPrinterCupsTest : public testsupport::AppFixture, public ::testing::WithParamInterface<TitleCase> {
public:
    static void SetUpTestSuite()
    {
        if (::geteuid() != 0) {
            s_skipped = QStringLiteral("cups-pdf runs only as root");
            return;
        }
        s_cups
            = std::make_unique<PrivateCups>(std::vector<PrivateCups::Queue> {}, PrivateCups::Backends::WithPdfPrinter);
        if (s_cups->failure() == QStringLiteral("printer-driver-cups-pdf is not installed")) {
            s_skipped = s_cups->failure();
            return;
        }
        if (!s_cups->isRunning())
            return;
        // The queue as the set-up makes it on the shop's machine.
        QProcess script;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("CUPS_SERVERROOT"), s_cups->serverRoot());
        script.setProcessEnvironment(environment);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral(QV_SOURCE_DIR "/scripts/pdf-printer"), {});
        const bool made = script.waitForFinished(60000) && script.exitCode() == 0;
        s_scriptSaid = made ? QString() : QString::fromLocal8Bit(script.readAll()) + QStringLiteral(" (no queue made)");
    }
    static void TearDownTestSuite() { s_cups.reset(); }

protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (!s_skipped.isEmpty())
            GTEST_SKIP() << s_skipped.toStdString();
        ASSERT_TRUE(s_cups->isRunning()) << s_cups->failure().toStdString();
        ASSERT_TRUE(s_scriptSaid.isEmpty()) << s_scriptSaid.toStdString();
        QDir folder(s_cups->pdfPrinterFolder());
        for (const QString& file : folder.entryList(QDir::Files))
            folder.remove(file);
        report::setPrinterSource(std::make_shared<testsupport::QueuePrinterSource>(QStringLiteral("PDF")));
    }

    static inline std::unique_ptr<PrivateCups> s_cups;
    static inline QString s_skipped;
    static inline QString s_scriptSaid;
};

} // namespace

TEST_P(PdfPrinterCupsTest, TheWaybillsFileIsNamedByTheCarrierAndTheReceiverWhole)
{
    const TitleCase& c = GetParam();
    const waybill::CarrierDefinition& carrier = waybill::carriers::圆通速递();
    waybill::WaybillBoxes boxes;
    boxes.insert(QStringLiteral("sjname"),
        waybill::FieldBox { carrier.field(QStringLiteral("sjname"))->design.left,
            carrier.field(QStringLiteral("sjname"))->design.top, QString::fromUtf8(c.receiver) });
    waybill::directPrint(db(), carrier, boxes, QStringLiteral("0"), QStringLiteral("0"));
    const QDir folder(s_cups->pdfPrinterFolder());
    // The job has ended, and with it the driver's writing.
    const auto ended = [] {
        QProcess lpstat;
        lpstat.start(
            QStringLiteral("lpstat"), { QStringLiteral("-W"), QStringLiteral("not-completed"), QStringLiteral("-o") });
        return lpstat.waitForFinished(20000) && lpstat.exitCode() == 0
            && lpstat.readAllStandardOutput().trimmed().isEmpty();
    };
    ASSERT_TRUE(QTest::qWaitFor(ended, 60000)) << "the job did not end";
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
    const QRegularExpression named(QStringLiteral("^") + QRegularExpression::escape(QString::fromUtf8(c.file))
        + QStringLiteral("-job_\\d+\\.pdf$"));
    EXPECT_TRUE(named.match(files.front()).hasMatch()) << files.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(ThePdfPrinter, PdfPrinterCupsTest, ::testing::ValuesIn(TitleCases),
    [](const ::testing::TestParamInfo<TitleCase>& row) { return std::string(row.param.name); });
