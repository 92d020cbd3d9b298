#include "platform/office/CellText.h"
#include "platform/office/MemoryWorkbook.h"

#include "xlsreader/XlsCells.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace office::detail {

namespace {

    // A real .xls is read in a second or two; a child still busy after this is stuck.
    constexpr auto ReaderTimeout = std::chrono::seconds(30);
    // The cells of the largest .xls (65,536 rows of 256 columns) come to less than this.
    constexpr qsizetype MaxStreamBytes = qsizetype(512) << 20;

    QString passwordMessage(const QString& path) { return QStringLiteral("工作簿有密码保护，无法读取：%1").arg(path); }

    // Reads the child's stream; every read is checked against the end, and anything out of
    // order or out of range makes the file damaged.
    class StreamReader {
    public:
        StreamReader(const QByteArray& bytes, const QString& path)
            : m_data(bytes.constData())
            , m_size(size_t(bytes.size()))
            , m_path(path)
        {
        }

        [[noreturn]] void fail() const { throw WorkbookError(damagedMessage(m_path)); }

        bool atEnd() const { return m_pos == m_size; }

        quint8 byte()
        {
            need(1);
            return static_cast<quint8>(m_data[m_pos++]);
        }

        quint16 u16()
        {
            need(2);
            const auto* p = reinterpret_cast<const unsigned char*>(m_data + m_pos);
            m_pos += 2;
            return quint16(p[0] | p[1] << 8);
        }

        quint32 u32()
        {
            need(4);
            const auto* p = reinterpret_cast<const unsigned char*>(m_data + m_pos);
            m_pos += 4;
            return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
        }

        double number()
        {
            const quint64 bits = quint64(u32()) | quint64(u32()) << 32;
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }

        QByteArray bytes()
        {
            const quint32 length = u32();
            need(length);
            const QByteArray out(m_data + m_pos, qsizetype(length));
            m_pos += length;
            return out;
        }

    private:
        void need(size_t count) const
        {
            if (count > m_size - m_pos)
                fail();
        }

        const char* m_data;
        size_t m_size;
        size_t m_pos = 0;
        const QString& m_path;
    };

    // The used range ends at the recorded dimensions, blank formatted cells included, as the
    // spreadsheet program reports it; it starts at the first cell with a value.
    void endSheet(MemorySheet* sheet, quint32 rows, quint32 columns)
    {
        if (sheet && !sheet->usedRange().isEmpty() && rows > 0 && columns > 0)
            sheet->touch(int(std::min(rows, quint32(MaxRows))), int(std::min(columns, quint32(MaxColumns))));
    }

    QString programBesideThisOne()
    {
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        return QFileInfo(self).absolutePath() + QStringLiteral("/quorvella-xls");
    }

    // Starts the reader on `path`; its standard output is the returned pipe.
    pid_t startReader(const QString& program, const QString& path, int& output)
    {
        int pipeEnds[2];
        if (pipe2(pipeEnds, O_CLOEXEC) != 0)
            return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const QByteArray programBytes = QFile::encodeName(program);
        const QByteArray pathBytes = QFile::encodeName(path);
        char* argv[]
            = { const_cast<char*>(programBytes.constData()), const_cast<char*>(pathBytes.constData()), nullptr };
        pid_t pid = -1;
        if (posix_spawn(&pid, programBytes.constData(), &actions, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (pid < 0)
            ::close(pipeEnds[0]);
        else
            output = pipeEnds[0];
        return pid;
    }

    enum class Outcome { Finished, TimedOut, TooLarge };

    // Reads the child's output until it closes, the time is up, or it passes the cap.
    Outcome collect(int output, QByteArray& bytes)
    {
        const auto deadline = std::chrono::steady_clock::now() + ReaderTimeout;
        char piece[65536];
        for (;;) {
            const auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return Outcome::TimedOut;
            pollfd watch { output, POLLIN, 0 };
            const int ready = poll(&watch, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return ready == 0 ? Outcome::TimedOut : Outcome::Finished;
            const ssize_t got = ::read(output, piece, sizeof piece);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return Outcome::Finished;
            if (bytes.size() + got > MaxStreamBytes)
                return Outcome::TooLarge;
            bytes.append(piece, qsizetype(got));
        }
    }

} // namespace

QString xlsReaderProgram()
{
    const QString beside = programBesideThisOne();
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef QV_XLS_READER_IN_BUILD
    // Test programs live in a folder of their own below the build folder.
    return QStringLiteral(QV_XLS_READER_IN_BUILD);
#else
    return beside;
#endif
}

std::unique_ptr<Workbook> readXlsCellStream(const QByteArray& stream, const QString& path)
{
    StreamReader in(stream, path);
    for (const char ch : std::string_view(xlsreader::StreamMagic, 4)) {
        if (in.byte() != quint8(ch))
            in.fail();
    }
    if (in.byte() != xlsreader::StreamVersion)
        in.fail();
    const quint8 date1904 = in.byte();
    if (date1904 > 1 || in.byte() != 'F')
        in.fail();
    // Which cell formats show their number as a date, by the same rule as for .xlsx; each number
    // format is judged once, however many cell formats use it.
    std::vector<qint8> dateById(0x10000, -1);
    for (quint32 count = in.u32(); count > 0; --count) {
        const quint16 id = in.u16();
        dateById[id] = isDateFormat(id, QString::fromUtf8(in.bytes())) ? 1 : 0;
    }
    std::vector<bool> dateFormats;
    for (quint32 count = in.u32(); count > 0; --count) {
        const quint16 id = in.u16();
        if (dateById[id] < 0)
            dateById[id] = isDateFormat(id, {}) ? 1 : 0;
        dateFormats.push_back(dateById[id] == 1);
    }
    auto workbook = std::make_unique<MemoryWorkbook>();
    MemorySheet* sheet = nullptr;
    quint32 rows = 0, columns = 0;
    for (;;) {
        const quint8 record = in.byte();
        if (record == 'E') {
            if (!in.atEnd())
                in.fail();
            endSheet(sheet, rows, columns);
            return workbook;
        }
        if (record == 'S') {
            endSheet(sheet, rows, columns);
            const QByteArray name = in.bytes();
            rows = in.u32();
            columns = in.u32();
            sheet = &workbook->addSheet(QString::fromUtf8(name), date1904 != 0);
            continue;
        }
        if (record != 'C' || !sheet)
            in.fail();
        const quint32 row = in.u32(), column = in.u32();
        const auto type = xlsreader::CellType(in.byte());
        if (row >= rows || column >= columns || row >= quint32(MaxRows) || column >= quint32(MaxColumns))
            in.fail();
        bool stored = false;
        switch (type) {
        case xlsreader::CellType::Number: {
            const double number = in.number();
            const quint16 format = in.u16();
            // A date outside the years a spreadsheet shows is shown as its number.
            const bool date = format < dateFormats.size() && dateFormats[format] && number >= 0 && number < 2958466;
            stored = sheet->setValue(int(row) + 1, int(column) + 1, number, date ? CellKind::Date : CellKind::Number);
            break;
        }
        case xlsreader::CellType::Text:
            stored = sheet->setCell(int(row) + 1, int(column) + 1, QString::fromUtf8(in.bytes()), CellKind::Text);
            break;
        case xlsreader::CellType::Error:
            stored = sheet->setCell(int(row) + 1, int(column) + 1, QString::fromUtf8(in.bytes()), CellKind::Error);
            break;
        case xlsreader::CellType::Boolean: {
            const quint8 truth = in.byte();
            if (truth > 1)
                in.fail();
            stored = sheet->setValue(int(row) + 1, int(column) + 1, truth, CellKind::Boolean);
            break;
        }
        default:
            in.fail();
        }
        if (!stored)
            in.fail();
    }
}

std::unique_ptr<Workbook> readXls(const QString& path)
{
    // The reader runs in a process of its own: whatever a damaged file makes it do ends there.
    int output = -1;
    const pid_t pid = startReader(xlsReaderProgram(), path, output);
    if (pid < 0)
        throw WorkbookError(QStringLiteral("无法读取Excel工作簿：%1（缺少读取程序 %2）").arg(path, xlsReaderProgram()));
    QByteArray stream;
    const Outcome outcome = collect(output, stream);
    if (outcome != Outcome::Finished)
        ::kill(pid, SIGKILL);
    ::close(output);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    const bool exited = outcome == Outcome::Finished && WIFEXITED(status);
    if (outcome == Outcome::TooLarge || (exited && WEXITSTATUS(status) == xlsreader::TooLarge))
        throw WorkbookError(tooLargeMessage(path, QFileInfo(path).fileName()));
    if (exited && WEXITSTATUS(status) == xlsreader::Protected)
        throw WorkbookError(passwordMessage(path));
    if (outcome != Outcome::Finished || !WIFEXITED(status) || WEXITSTATUS(status) != xlsreader::Read)
        throw WorkbookError(damagedMessage(path));
    return readXlsCellStream(stream, path);
}

} // namespace office::detail
