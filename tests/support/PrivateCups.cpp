// A CUPS scheduler of the test's own, whose queues write each job into a file instead of a printer.
#include "support/PrivateCups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <sys/prctl.h>
#include <sys/stat.h>

namespace testsupport {

namespace {

    const QString SystemServerBin = QStringLiteral("/usr/lib/cups");

    bool writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions = {})
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            return false;
        file.close();
        return permissions == QFile::Permissions {} || file.setPermissions(permissions);
    }

    // Writes the job as the filters hand it over (or the file itself when there are none), its
    // options and its title, then brings the pages pdftopdf wrote; each under a name of its own
    // first, so that a reader never finds half a job.
    const QByteArray Backend = R"(#!/bin/sh
if [ $# -eq 0 ]; then echo 'direct pdfjob "Unknown" "PDF file"'; exit 0; fi
out="${DEVICE_URI#pdfjob:}/$PRINTER-$1"
pages="${DEVICE_URI#pdfjob:}/../pages/$PRINTER-$1.pdf"
printf '%s\n' "$5" > "$out.options"
printf '%s\n' "$3" > "$out.title"
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$out.part" && mv "$out.part" "$out.job" || exit 1
if [ -f "$pages" ]; then mv "$pages" "$out.pdf.part" && mv "$out.pdf.part" "$out.pdf"; else cp "$out.job" "$out.pdf"; fi
)";

    // CUPS's pdftopdf, keeping a copy of what it hands on: the pages on the paper, placed, turned
    // and scaled as the queue does it, before a driver turns them into its printer's language.
    QByteArray pagesFilter(const QString& pagesFolder)
    {
        return "#!/bin/sh\npages=\"" + QFile::encodeName(pagesFolder) + R"(/$PRINTER-$1.pdf"
/usr/lib/cups/filter/pdftopdf "$@" > "$pages.part" || exit $?
mv "$pages.part" "$pages" && cat "$pages"
)";
    }

    QByteArray ppd(const PrivateCups::Queue& queue)
    {
        QByteArray text = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QVTEST.PPD"
*Manufacturer: "Quorvella"
*Product: "(Test PDF)"
*ModelName: "Test PDF"
*ShortNickName: "Test PDF"
*NickName: "Test PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsVersion: 2.4
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
*HWMargins: 0 0 0 0
)ppd";
        if (queue.customSizes) {
            const QByteArray width = QByteArray::number(queue.customMaxWidthPt);
            text += "*MaxMediaWidth: " + width + R"ppd(
*MaxMediaHeight: 100000
*NonUIOrderDependency: 100 AnySetup *CustomPageSize
*CustomPageSize True: "pop pop pop <</PageSize [ 5 -2 roll ] /ImagingBBox null>>setpagedevice"
*ParamCustomPageSize Width: 1 points 36 )ppd"
                + width + R"ppd(
*ParamCustomPageSize Height: 2 points 36 100000
*ParamCustomPageSize Orientation: 3 int 0 3
*ParamCustomPageSize WidthOffset: 4 points 0 0
*ParamCustomPageSize HeightOffset: 5 points 0 0
)ppd";
        }
        const QByteArray first = queue.papers.front().name.toLatin1();
        QByteArray sizes, regions, areas, dimensions;
        for (const PrivateCups::Paper& paper : queue.papers) {
            const QByteArray name = paper.name.toLatin1();
            const QByteArray w = QByteArray::number(paper.widthPt);
            const QByteArray h = QByteArray::number(paper.heightPt);
            const QByteArray setup = "\"<</PageSize[" + w + " " + h + "]/ImagingBBox null>>setpagedevice\"\n";
            sizes += "*PageSize " + name + ": " + setup;
            regions += "*PageRegion " + name + ": " + setup;
            areas += "*ImageableArea " + name + ": \"0 0 " + w + " " + h + "\"\n";
            dimensions += "*PaperDimension " + name + ": \"" + w + " " + h + "\"\n";
        }
        text += "*OpenUI *PageSize: PickOne\n*OrderDependency: 100 AnySetup *PageSize\n*DefaultPageSize: " + first
            + "\n" + sizes + "*CloseUI: *PageSize\n";
        text += "*OpenUI *PageRegion: PickOne\n*OrderDependency: 100 AnySetup *PageRegion\n*DefaultPageRegion: " + first
            + "\n" + regions + "*CloseUI: *PageRegion\n";
        text += "*DefaultImageableArea: " + first + "\n" + areas;
        text += "*DefaultPaperDimension: " + first + "\n" + dimensions;
        return text;
    }

} // namespace

PrivateCups::Queue PrivateCups::customQueue(const QString& name)
{
    return { name, { { QStringLiteral("A4"), 595, 842 }, { QStringLiteral("EnvDL"), 312, 624 } }, true };
}

PrivateCups::Queue PrivateCups::a4Queue(const QString& name)
{
    return { name, { { QStringLiteral("A4"), 595, 842 } }, false };
}

PrivateCups::Queue PrivateCups::smallQueue(const QString& name)
{
    return { name, { { QStringLiteral("A5"), 420, 595 }, { QStringLiteral("EnvDL"), 312, 624 } }, false };
}

PrivateCups::Queue PrivateCups::driverQueue(const QString& name, const QString& ppd)
{
    Queue queue { name, {}, false };
    if (ppd.contains(QStringLiteral("://"))) {
        QProcess lister;
        lister.start(SystemServerBin + QStringLiteral("/daemon/cups-driverd"), { QStringLiteral("cat"), ppd });
        if (lister.waitForFinished(60000) && lister.exitStatus() == QProcess::NormalExit && lister.exitCode() == 0)
            queue.driverPpd = lister.readAllStandardOutput();
    } else {
        QFile file(ppd);
        if (file.open(QIODevice::ReadOnly))
            queue.driverPpd = file.readAll();
    }
    return queue;
}

PrivateCups::PrivateCups(const std::vector<Queue>& queues, Backends backends)
{
    m_savedServer = qgetenv("CUPS_SERVER");
    start(queues, backends);
}

// cups-pdf reads its settings from one fixed place, /etc/cups/cups-pdf.conf: the backend runs it
// in a mount namespace of its own (bubblewrap) where that name shows a copy of the machine's
// settings whose folders are this scheduler's.
bool PrivateCups::addPdfPrinterBackend()
{
    const QString driver = SystemServerBin + QStringLiteral("/backend/cups-pdf");
    const QString settings = QStringLiteral("/etc/cups/cups-pdf.conf");
    if (!QFileInfo::exists(driver) || !QFileInfo::exists(settings)) {
        m_failure = QStringLiteral("printer-driver-cups-pdf is not installed");
        return false;
    }
    QFile machine(settings);
    if (!machine.open(QIODevice::ReadOnly)) {
        m_failure = QStringLiteral("cannot read ") + settings;
        return false;
    }
    // The last setting of a key counts.
    const QByteArray folder = QFile::encodeName(m_folder.path());
    const QByteArray copy = machine.readAll() + "\nOut " + folder + "/pdf\nAnonDirName " + folder + "/pdf\nSpool "
        + folder + "/pdf-spool\nLog " + folder + "/log\n";
    const QByteArray backend = "#!/bin/sh\nexec bwrap --dev-bind / / --bind '" + folder + "/cups-pdf.conf' '"
        + QFile::encodeName(settings) + "' '" + QFile::encodeName(driver) + "' \"$@\"\n";
    // Owner-only, so the scheduler runs it as root, as cups-pdf needs.
    if (!writeFile(path(QStringLiteral("cups-pdf.conf")), copy)
        || !writeFile(path(QStringLiteral("bin/backend/cups-pdf")), backend,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_failure = QStringLiteral("cannot write the PDF printer's backend");
        return false;
    }
    return true;
}

void PrivateCups::start(const std::vector<Queue>& queues, Backends backends)
{
    // The folders and files made here are walked by CUPS's own user, and the scheduler makes its
    // own with the mask it is started under: the usual 022, not the owner-only one a private data
    // folder gives the test's process.
    const mode_t testMask = ::umask(022);
    const auto restoreMask = qScopeGuard([testMask] { ::umask(testMask); });
    if (!m_folder.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return;
    }
    // Filters run as CUPS's own user when the scheduler runs as root: they must reach the spool
    // and the scratch folder.
    ::chmod(QFile::encodeName(m_folder.path()).constData(), 0755);
    QDir root(m_folder.path());
    for (const char* folder : { "etc/ppd", "spool", "cache", "log", "bin/backend", "bin/filter", "out", "pdf" })
        root.mkpath(QString::fromLatin1(folder));
    // Written by the filters, which run as CUPS's own user.
    for (const char* folder : { "tmp", "pages" }) {
        root.mkpath(QString::fromLatin1(folder));
        ::chmod(QFile::encodeName(path(QString::fromLatin1(folder))).constData(), 01777);
    }
    // The system's helpers and filters, pdftopdf keeping a copy of its pages, and our backend alone.
    QFile::link(SystemServerBin + QStringLiteral("/daemon"), path(QStringLiteral("bin/daemon")));
    const QDir systemFilters(SystemServerBin + QStringLiteral("/filter"));
    for (const QString& filter : systemFilters.entryList(QDir::Files | QDir::System)) {
        if (filter != QStringLiteral("pdftopdf"))
            QFile::link(systemFilters.filePath(filter), path(QStringLiteral("bin/filter/") + filter));
    }
    if (!writeFile(path(QStringLiteral("bin/filter/pdftopdf")), pagesFilter(path(QStringLiteral("pages"))),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                | QFile::ReadOther | QFile::ExeOther)) {
        m_failure = QStringLiteral("cannot write the pages filter");
        return;
    }
    // Owner-only: run as the scheduler's user, so it may write where the test can read.
    if (!writeFile(path(QStringLiteral("bin/backend/pdfjob")), Backend,
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        m_failure = QStringLiteral("cannot write the backend");
        return;
    }
    if (backends == Backends::WithPdfPrinter && !addPdfPrinterBackend())
        return;
    const QString socket = path(QStringLiteral("cups.sock"));
    const QByteArray cupsd = "Listen " + QFile::encodeName(socket) + R"(
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
LogLevel info
PreserveJobFiles No
<Location />
Order allow,deny
Allow all
</Location>
<Policy default>
<Limit All>
Order deny,allow
</Limit>
</Policy>
)";
    const QByteArray folder = QFile::encodeName(m_folder.path());
    const QByteArray files = "ServerRoot " + folder + "/etc\nRequestRoot " + folder + "/spool\nTempDir " + folder
        + "/tmp\nCacheDir " + folder + "/cache\nStateDir " + folder + "/cache\nServerBin " + folder + "/bin\nAccessLog "
        + folder + "/log/access_log\nErrorLog " + folder + "/log/error_log\nPageLog " + folder
        + "/log/page_log\nFileDevice No\n";
    QByteArray printers;
    for (const Queue& queue : queues) {
        const QByteArray name = queue.name.toUtf8();
        printers += "<Printer " + name + ">\nInfo " + name + "\nDeviceURI pdfjob:" + folder
            + "/out\nState Idle\nAccepting Yes\nShared No\n</Printer>\n";
        if (queue.papers.empty() && queue.driverPpd.isEmpty()) {
            m_failure = QStringLiteral("no PPD for the queue ") + queue.name;
            return;
        }
        const QByteArray text = queue.driverPpd.isEmpty() ? ppd(queue) : queue.driverPpd;
        if (!writeFile(path(QStringLiteral("etc/ppd/%1.ppd").arg(queue.name)), text)) {
            m_failure = QStringLiteral("cannot write the PPD");
            return;
        }
    }
    if (!writeFile(path(QStringLiteral("etc/cupsd.conf")), cupsd)
        || !writeFile(path(QStringLiteral("etc/cups-files.conf")), files)
        || !writeFile(path(QStringLiteral("etc/printers.conf")), printers)) {
        m_failure = QStringLiteral("cannot write the configuration");
        return;
    }

    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    // Never outlives the test, however the test ends.
    m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
        { QStringLiteral("-f"), QStringLiteral("-c"), path(QStringLiteral("etc/cupsd.conf")), QStringLiteral("-s"),
            path(QStringLiteral("etc/cups-files.conf")) });
    if (!m_cupsd.waitForStarted()) {
        m_failure = QStringLiteral("cupsd did not start: ") + m_cupsd.errorString();
        return;
    }
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    if (!QTest::qWaitFor([&] { return QFileInfo::exists(socket) || m_cupsd.state() == QProcess::NotRunning; }, 20000)
        || m_cupsd.state() == QProcess::NotRunning) {
        m_failure = QStringLiteral("cupsd did not listen: ") + QString::fromLocal8Bit(m_cupsd.readAll());
        return;
    }
    m_running = true;
}

PrivateCups::~PrivateCups()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(20000)) {
            m_cupsd.kill();
            m_cupsd.waitForFinished();
        }
    }
    qputenv("CUPS_SERVER", m_savedServer);
}

QString PrivateCups::outputFolder() const { return path(QStringLiteral("out")); }

QStringList PrivateCups::jobFiles() const
{
    QStringList files = QDir(outputFolder()).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
    const auto job = [](const QString& name) { return name.section(QLatin1Char('-'), -1).section('.', 0, 0).toInt(); };
    std::sort(files.begin(), files.end(), [&](const QString& a, const QString& b) { return job(a) < job(b); });
    for (QString& file : files)
        file = QDir(outputFolder()).filePath(file);
    return files;
}

QString PrivateCups::jobOptions(const QString& jobFile)
{
    QFile file(jobFile.chopped(int(sizeof(".pdf") - 1)) + QStringLiteral(".options"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

QString PrivateCups::jobTitle(const QString& jobFile)
{
    QFile file(jobFile.chopped(int(sizeof(".pdf") - 1)) + QStringLiteral(".title"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).chopped(1) : QString();
}

bool PrivateCups::waitForJobs(int count, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return jobFiles().size() >= count; }, timeoutMs);
}

int PrivateCups::jobCount() const
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), { QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o") });
    if (!lpstat.waitForFinished(20000))
        return -1;
    return int(QString::fromUtf8(lpstat.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

} // namespace testsupport
