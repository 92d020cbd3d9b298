#include "platform/libreoffice/SandboxedCalculation.h"

#include "platform/FolderFiles.h"
#include "platform/RunFolder.h"
#include "platform/libreoffice/CalculationHandover.h"
#include "platform/libreoffice/CalculationProtocol.h"
#include "platform/libreoffice/KeptProfile.h"
#include "platform/libreoffice/ResultCopy.h"
#include "platform/libreoffice/SandboxArguments.h"
#include "platform/libreoffice/SandboxRun.h"
#include "platform/libreoffice/SandboxWorkFolder.h"
#include "platform/process/ChildProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <optional>
#include <utility>

namespace office {

namespace {

    using sandbox::SandboxEnd;
    using sandbox::Serving;
    using End = CalculationOutcome::End;
    using Reason = CalculationOutcome::Reason;

    // The calculator installed in place of the sandbox; none: the sandbox.
    std::atomic<Calculator*> g_calculator = nullptr;

    const QString NoSandboxMessage = QStringLiteral("没有找到隔离运行 LibreOffice 所需的 bubblewrap（bwrap），"
                                                    "为安全起见不进行计算。请安装软件包 bubblewrap");
    const QString SandboxFailedMessage
        = QStringLiteral("无法建立隔离运行 LibreOffice 的环境，为安全起见不进行计算。"
                         "请让系统允许普通用户建立用户命名空间（kernel.unprivileged_userns_clone=1），"
                         "在容器中运行时由容器允许");
    const QString NoOfficeMessage = QStringLiteral("没有找到 LibreOffice（soffice）");
    const QString NoBridgeMessage = QStringLiteral("没有找到 LibreOffice 的 Python 接口（python3-uno）");
    const QString DamagedInstallationMessage = QStringLiteral("本软件的安装不完整（缺少文件 %1），请重新安装本软件");
    const QString EndedMessage = QStringLiteral("LibreOffice 在计算中意外中止，文件可能过大，超出了允许使用的内存");
    const QString NoStartMessage = QStringLiteral("LibreOffice 没有启动");
    const QString CannotOpenMessage = QStringLiteral("LibreOffice 无法打开这个文件");
    const QString NotASpreadsheetMessage = QStringLiteral("LibreOffice 打开的不是电子表格");
    const QString NotCalculatedMessage = QStringLiteral("LibreOffice 无法计算这个文件");
    const QString LostEndMessage = QStringLiteral("LibreOffice 的计算没有正常结束");
    const QString SaidTooMuchMessage = QStringLiteral("LibreOffice 输出的内容超出了限度，已停止");
    const QString NoCopyMessage = QStringLiteral("LibreOffice 没有保存计算结果");
    const QString UnsafeResultMessage
        = QStringLiteral("LibreOffice 留下的计算结果不是一个普通文件，为安全起见没有读取");
    const QString LargeResultMessage = QStringLiteral("LibreOffice 保存的计算结果超过%1 MB，没有读取");
    const QString SparseResultMessage
        = QStringLiteral("LibreOffice 保存的计算结果中有大片没有写入的空白，为安全起见没有读取");
    const QString ResultCopyMessage = QStringLiteral("无法复制计算结果");
    const QString WorkFolderMessage = QStringLiteral("无法建立临时文件夹");

    // The cells the script names in a refusal, one a line: the sheet's index, the row and the column,
    // from 0, apart by tabs; and the number of a sheet's cells where it has more ("sheet\tcount").
    // Lines of any other form are passed over.
    void readLinkedCells(const QByteArray& said, CalculationOutcome& outcome)
    {
        for (const QByteArray& line : said.split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            bool ok[3] = { false, false, true };
            const int sheet = fields.value(0).toInt(&ok[0]);
            const qsizetype second = fields.value(1).toLongLong(&ok[1]);
            if (fields.size() == 3) {
                const CalculationOutcome::LinkedCell cell { sheet, int(second) + 1, fields.value(2).toInt(&ok[2]) + 1 };
                if (ok[0] && ok[1] && ok[2] && cell.sheet >= 0 && cell.row >= 1 && cell.column >= 1)
                    outcome.linkedCells.push_back(cell);
            } else if (fields.size() == 2 && ok[0] && ok[1] && sheet >= 0 && second > 0) {
                outcome.linkedCounts.push_back({ sheet, second });
            }
        }
        std::sort(outcome.linkedCells.begin(), outcome.linkedCells.end());
        outcome.linkedCells.erase(
            std::unique(outcome.linkedCells.begin(), outcome.linkedCells.end()), outcome.linkedCells.end());
        std::sort(outcome.linkedCounts.begin(), outcome.linkedCounts.end());
    }

    // The machine's parts a sandbox needs, found: bubblewrap, LibreOffice, Python with the bridge, the
    // program's own scripts. The outcome where one is missing.
    std::optional<CalculationOutcome> missingPart(QString& bwrap, QString& office)
    {
        bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
        if (bwrap.isEmpty())
            return CalculationOutcome { End::Failed, NoSandboxMessage, Reason::NoSandbox };
        office = process::officeBinary();
        if (office.isEmpty())
            return CalculationOutcome { End::Failed, NoOfficeMessage };
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
            return CalculationOutcome { End::Failed, NoBridgeMessage };
        // A script of the program's own that is missing is a damaged installation, not a part of the
        // machine's to install.
        for (const QString& file : sandbox::ScriptFiles) {
            if (!QFileInfo::exists(sandbox::scriptPath(file)))
                return CalculationOutcome { End::Failed, DamagedInstallationMessage.arg(file) };
        }
        return std::nullopt;
    }

    // The outcome of a run that did not end by itself: none where the sandbox ended before it was
    // handed a workbook (one started afresh takes the workbook over).
    std::optional<CalculationOutcome> unended(SandboxEnd end, Serving& serving)
    {
        switch (end) {
        case SandboxEnd::Cancelled:
            return serving.dropped() ? std::nullopt : serving.failed({ End::Cancelled, {} });
        case SandboxEnd::TimedOut:
            if (!serving.request())
                return std::nullopt;
            return CalculationOutcome { End::Failed, serving.timedOut(), Reason::TimeLimit };
        case SandboxEnd::NotStarted:
            return serving.failed({ End::Failed, SandboxFailedMessage, Reason::NoSandbox });
        case SandboxEnd::NotHandedIn:
            // Ended before a workbook came, or the workbook could not be copied in.
            if (!serving.request())
                return std::nullopt;
            return CalculationOutcome { End::Failed, QStringLiteral("无法复制文件") };
        case SandboxEnd::SaidTooMuch:
            qWarning("the calculation's sandbox wrote past %lld bytes and was ended", qlonglong(MostSaidBySandbox));
            return serving.failed({ End::Failed, SaidTooMuchMessage, Reason::SaidTooMuch });
        case SandboxEnd::Ended:
            break;
        }
        return std::nullopt;
    }

    // The outcome the script's exit tells, by the program's own table; none when it saved the result.
    std::optional<CalculationOutcome> scriptsEnd(const QProcess& process, const sandbox::SaidBySandbox& said)
    {
        const bool normal = process.exitStatus() == QProcess::NormalExit;
        const int code = process.exitCode();
        if (!normal || code != int(ScriptExit::Saved)) {
            if (!said.err().isEmpty())
                qWarning("the calculation's sandbox ended with %d: %s", normal ? code : -1,
                    qUtf8Printable(sandbox::loggable(said.err())));
        }
        if (!normal)
            return CalculationOutcome { End::Failed, EndedMessage, Reason::Memory };
        switch (ScriptExit(code)) {
        case ScriptExit::Saved:
            return std::nullopt;
        case ScriptExit::Ended:
            return CalculationOutcome { End::Failed, EndedMessage, Reason::Memory };
        case ScriptExit::Links:
        case ScriptExit::ReachingFunctions: {
            CalculationOutcome outcome { End::Failed, {},
                ScriptExit(code) == ScriptExit::Links ? Reason::Links : Reason::ReachingFunctions };
            readLinkedCells(said.out(), outcome);
            return outcome;
        }
        case ScriptExit::CannotOpen:
            return CalculationOutcome { End::Failed, CannotOpenMessage, Reason::CannotOpen };
        case ScriptExit::NotASpreadsheet:
            return CalculationOutcome { End::Failed, NotASpreadsheetMessage, Reason::CannotOpen };
        case ScriptExit::NoStart:
            return CalculationOutcome { End::Failed, NoStartMessage };
        case ScriptExit::NoBridge:
            return CalculationOutcome { End::Failed, NoBridgeMessage };
        case ScriptExit::NotCalculated:
            return CalculationOutcome { End::Failed, NotCalculatedMessage, Reason::NotCalculated };
        }
        // bwrap's own refusal (no user namespaces, for one) comes before the script says anything.
        if (said.out().isEmpty() && said.err().startsWith("bwrap:"))
            return CalculationOutcome { End::Failed, SandboxFailedMessage, Reason::NoSandbox };
        // Past 128 the script was killed by a signal (the memory's end, a file's size limit).
        if (code > 128)
            return CalculationOutcome { End::Failed, EndedMessage, Reason::Memory };
        return CalculationOutcome { End::Failed, LostEndMessage, Reason::NotCalculated };
    }

    // The result copied out of the sandbox into the caller's output folder, and the outcome of that.
    CalculationOutcome takenResult(const sandbox::WorkFolder& work, const sandbox::HeldOut& heldOut, Serving& serving)
    {
        const QString saved = resultName(sandbox::copyName(serving.request()->workbook));
        const QString target = QDir(serving.request()->outFolder).filePath(CalculatedWorkbookFile);
        // An earlier run's result goes first, never through a link; anything else standing there is
        // left for the copy, which refuses it and says so.
        try {
            platform::removeFileAt(target);
        } catch (const platform::PlantedAtName&) {
        } catch (const platform::FolderFileFailure&) {
        }
        QString failure;
        using sandbox::Taken;
        switch (sandbox::takeResult(
            work.path(), heldOut.folder, saved, target, serving.deadline(), serving.callersCancel(), failure)) {
        case Taken::Copied:
            return CalculationOutcome { End::Saved, {} };
        case Taken::Cancelled:
            return CalculationOutcome { End::Cancelled, {} };
        case Taken::TimedOut:
            return CalculationOutcome { End::Failed, serving.timedOut(), Reason::TimeLimit };
        case Taken::Missing:
            return CalculationOutcome { End::Failed, NoCopyMessage, Reason::UnsafeResult };
        case Taken::Unsafe:
            return CalculationOutcome { End::Failed, UnsafeResultMessage, Reason::UnsafeResult };
        case Taken::TooLarge:
            return CalculationOutcome { End::Failed,
                LargeResultMessage.arg(std::max<qint64>(sandbox::resultBound() >> 20, 1)), Reason::UnsafeResult };
        case Taken::Sparse:
            return CalculationOutcome { End::Failed, SparseResultMessage, Reason::UnsafeResult };
        case Taken::Failed:
            break;
        }
        qWarning("the calculated copy was not copied: %s", qUtf8Printable(failure));
        return CalculationOutcome { End::Failed, ResultCopyMessage };
    }

    // Runs one sandbox to its end: prepared and started at once, handed its workbook when the
    // handover has one (at once for calculateInSandbox, when the shop has chosen for a sandbox
    // started ahead, which waits for it no longer than `wait`). The outcome of the workbook's
    // calculation; none when the sandbox ended before a workbook was handed in.
    std::optional<CalculationOutcome> serve(CalculationHandover& handover, std::chrono::milliseconds wait)
    {
        Serving serving(handover, wait);
        serving.take();
        QString bwrap;
        QString office;
        if (std::optional<CalculationOutcome> missing = missingPart(bwrap, office))
            return serving.failed(*std::move(missing));
        const sandbox::Sandbox sandbox { bwrap, office, serving };

        // What a killed program left goes before this one makes its own.
        sandbox::removeLeftWorkFolders();
        const sandbox::WorkFolder work;
        if (!work.isValid())
            return serving.failed({ End::Failed, WorkFolderMessage });
        for (const char* folder : { "in", "out", "profile", "home" }) {
            if (!QDir(work.path()).mkdir(QLatin1String(folder)))
                return serving.failed({ End::Failed, WorkFolderMessage });
        }
        // The kept profile, made first when there is none or it is damaged. Where none can be made
        // the calculation starts in a fresh profile.
        // It is the account's own (RunFolder.h), never in the shared data folder; where the account
        // folder is refused, one made in the work folder serves this calculation alone.
        QString keptFolder;
        try {
            keptFolder = platform::accountPath(QStringLiteral("CalculationProfile"));
        } catch (const platform::Refusal&) {
            keptFolder = work.filePath(QStringLiteral("kept"));
        } catch (const platform::FolderFileFailure&) {
            keptFolder = work.filePath(QStringLiteral("kept"));
        }
        const QString profile = work.filePath(QStringLiteral("profile"));
        if (!sandbox::copyKeptProfile(keptFolder, profile)) {
            const SandboxEnd made = sandbox::makeKeptProfile(sandbox, keptFolder);
            if (made == SandboxEnd::Cancelled || made == SandboxEnd::TimedOut)
                return unended(made, serving);
            sandbox::copyKeptProfile(keptFolder, profile);
        }

        QProcess process;
        sandbox::SaidBySandbox said;
        sandbox::HeldOut heldOut;
        const SandboxEnd end = sandbox.run(process, said, work.path(), true, &heldOut.folder);
        if (end != SandboxEnd::Ended)
            return unended(end, serving);
        if (std::optional<CalculationOutcome> ended = scriptsEnd(process, said))
            return ended;
        return takenResult(work, heldOut, serving);
    }

} // namespace

Calculator* setCalculator(Calculator* calculator) { return g_calculator.exchange(calculator); }

CalculationOutcome calculateInSandbox(const QString& workbook, const QString& outFolder,
    const std::atomic_bool& cancelled, std::chrono::milliseconds limit, const QString& shopsFile)
{
    if (Calculator* calculator = g_calculator)
        return calculator->calculate(workbook, outFolder, cancelled, false);
    // A sandbox handed its workbook as it starts: a request taken always has its outcome.
    CalculationHandover handover;
    handover.request = CalculationRequest { workbook, outFolder, &cancelled, limit, shopsFile };
    return *serve(handover, limit);
}

StartedCalculation::StartedCalculation()
    : m_handover(std::make_shared<CalculationHandover>())
{
    if (Calculator* calculator = g_calculator) {
        calculator->startAhead();
        m_scripted = true;
        return;
    }
    m_thread = std::thread([handover = m_handover] {
        std::optional<CalculationOutcome> outcome = serve(*handover, StartedCalculationWait);
        const std::lock_guard lock(handover->mutex);
        handover->outcome = std::move(outcome);
        handover->ended = true;
        handover->over.notify_all();
    });
}

StartedCalculation::~StartedCalculation()
{
    if (Calculator* calculator = g_calculator; m_scripted && calculator)
        calculator->endAhead();
    m_handover->dropped = true;
    if (m_thread.joinable())
        m_thread.join();
}

CalculationOutcome StartedCalculation::calculate(const QString& workbook, const QString& outFolder,
    const std::atomic_bool& cancelled, std::chrono::milliseconds limit, const QString& shopsFile)
{
    const bool first = !std::exchange(m_used, true);
    if (Calculator* calculator = g_calculator)
        return calculator->calculate(workbook, outFolder, cancelled, first && m_scripted);
    // Never a second workbook to the same LibreOffice.
    if (!first || !m_thread.joinable())
        return calculateInSandbox(workbook, outFolder, cancelled, limit, shopsFile);
    {
        std::unique_lock lock(m_handover->mutex);
        m_handover->request = CalculationRequest { workbook, outFolder, &cancelled, limit, shopsFile };
        m_handover->over.wait(lock, [this] { return m_handover->ended; });
    }
    m_thread.join();
    if (m_handover->outcome)
        return *m_handover->outcome;
    // The sandbox started ahead ended before it had the workbook: one started now takes it.
    return calculateInSandbox(workbook, outFolder, cancelled, limit, shopsFile);
}

qint64 StartedCalculation::processId() const { return m_handover->processId; }

} // namespace office
