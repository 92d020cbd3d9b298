// A waybill's template print never waits behind a workbook's calculation: 取消 on the import's
// progress ends the calculation's LibreOffice at once, and a print asked for straight after it
// goes through the kept LibreOffice and completes.
#include "waybill/WaybillDocumentPrint.h"

#include "OfficeTestFiles.h"
#include "WaybillTexts.h"
#include "platform/import/CalculatedWorkbook.h"
#include "platform/ui/Progress.h"
#include "report/PrinterSource.h"
#include "support/ProgressScript.h"
#include "waybill/carriers/Carriers.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The parent of process `pid` as /proc tells it; 0 when it has gone.
pid_t parentOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ppid ...": the name may hold spaces and parentheses, the last ")" ends it.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 1 ? pid_t(fields[1].toInt()) : 0;
}

// The calculation's LibreOffice processes this test started: descendants of this process whose
// profile is the sandbox's.
QList<pid_t> sandboxedOffices()
{
    QList<pid_t> found;
    const pid_t self = ::getpid();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().contains("/calc/profile"))
            continue;
        for (pid_t up = parentOf(pid); up > 1; up = parentOf(up)) {
            if (up == self) {
                found << pid;
                break;
            }
        }
    }
    return found;
}

class WaybillDocumentPrintBesideCalculationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
            GTEST_SKIP() << "LibreOffice is not installed";
        ASSERT_TRUE(m_dir.isValid());
        qputenv("QUORVELLA_HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
        QDir().mkpath(m_dir.filePath(QStringLiteral("printed")));
        m_printers = std::make_shared<report::PdfPrinterSource>(
            m_dir.filePath(QStringLiteral("printed")), QStringList { QStringLiteral("PDF") });
        report::setPrinterSource(m_printers);
    }
    void TearDown() override
    {
        report::setPrinterSource(nullptr);
        qunsetenv("QUORVELLA_HOME");
    }

    QTemporaryDir m_dir;
    std::shared_ptr<report::PdfPrinterSource> m_printers;
};

TEST_F(WaybillDocumentPrintBesideCalculationTest, ACancelledLibreOfficeCalculationEndsAndThePrintCompletes)
{
    // A workbook that keeps LibreOffice calculating for minutes.
    const QString file = m_dir.filePath(QStringLiteral("orders.xlsx"));
    ASSERT_TRUE(QFile::copy(officetest::fixturePath(QStringLiteral(
                                "hostile/calc-rept-32767-in-100000-cells-libreoffice-past-4-minutes.xlsx")),
        file));

    testsupport::ProgressScript progressScript;
    int runs = 0;
    QList<pid_t> calculating;
    // The first run reads the file; the second waits for LibreOffice, which is cancelled once it runs.
    progressScript.whileRunning = [&](ui::Progress& progress) {
        if (++runs != 2)
            return;
        // Cancelled in any case: the test then fails on an empty list below instead of waiting.
        const bool started = QTest::qWaitFor(
            [&] {
                calculating = sandboxedOffices();
                return !calculating.isEmpty();
            },
            120000);
        EXPECT_TRUE(started);
        progress.cancel();
    };
    ui::Progress progress(nullptr, QStringLiteral("打开Excel文件"), QString());
    const auto read = imports::openCalculatedWorkbook(progress, file, QStringLiteral("Sheet1"));
    EXPECT_FALSE(read.has_value());
    ASSERT_EQ(runs, 2);
    ASSERT_FALSE(calculating.isEmpty()) << "LibreOffice never started calculating";

    waybill::WaybillDocumentPrint print(waybill::carriers::圆通速递());
    QSignalSpy finished(&print, &waybill::WaybillDocumentPrint::finished);
    ASSERT_TRUE(print.print(waybilltest::waybillTexts(), 180s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 200000));
    EXPECT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();
    EXPECT_EQ(m_printers->jobFiles().size(), 1u);

    // The calculation's LibreOffice ends and nothing is kept of it. A print can finish in under a
    // second, before a killed process has been reaped, so its end is waited for, not looked at once.
    const auto gone = [](pid_t pid) { return !QFile::exists(QStringLiteral("/proc/%1").arg(pid)); };
    EXPECT_TRUE(QTest::qWaitFor([&] { return sandboxedOffices().isEmpty(); }, 60000));
    for (const pid_t pid : calculating)
        EXPECT_TRUE(QTest::qWaitFor([&] { return gone(pid); }, 60000)) << pid;
    ui::Progress::waitForWorkers();
}

} // namespace
