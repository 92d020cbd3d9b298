#include "platform/office/CellText.h"

#include "platform/office/MemoryWorkbook.h"
#include "platform/office/SheetLimits.h"
#include "platform/office/WorkbookFile.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/Interrupted.h"

#include "xlsreader/FormulaText.h"
#include "xlsreader/XlsCells.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace office::detail {

namespace {

    using Clock = std::chrono::steady_clock;

    // A real .xls is read in a second or two; a child still busy after this is stuck.
    constexpr auto ReaderTimeout = std::chrono::seconds(30);
    // No text the reader program writes is longer: every length in the file is 16 bits, and a
    // character takes at most three bytes of UTF-8.
    constexpr quint32 MaxTextBytes = 3 * 0xFFFF;
    // The most rows a legacy sheet has.
    constexpr quint32 XlsRows = 65536;

    QString passwordMessage(const QString& path) { return QStringLiteral("工作簿有密码保护，无法读取：%1").arg(path); }

    // The stream ended before its end record: the reader program stopped, and its exit status
    // says why.
    struct StreamCut { };
    // The reader program wrote nothing for longer than a real file takes to read.
    struct StreamTimedOut { };

    // Reads the stream, either whole in memory or from the reader program's output as it comes,
    // a piece at a time, so that the program never holds more of it than one record. Every read
    // is checked against the end, and anything out of order or out of range makes the file
    // damaged.
    class StreamReader {
    public:
        StreamReader(const QByteArray& bytes, const QString& path)
            : m_data(bytes.constData(), size_t(bytes.size()))
            , m_path(path)
        {
        }

        StreamReader(int output, Clock::time_point deadline, const QString& path)
            : m_output(output)
            , m_deadline(deadline)
            , m_path(path)
        {
        }

        [[noreturn]] void fail() const { throw WorkbookError(damagedMessage(m_path)); }

        bool atEnd() { return m_pos == m_data.size() && !fill(1); }

        quint8 byte()
        {
            need(1);
            return static_cast<quint8>(m_data[m_pos++]);
        }

        quint16 u16()
        {
            need(2);
            const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_pos);
            m_pos += 2;
            return quint16(p[0] | p[1] << 8);
        }

        quint32 u32()
        {
            need(4);
            const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_pos);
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

        // A text's bytes, valid until the next read.
        std::string_view bytes()
        {
            const quint32 length = u32();
            if (length > MaxTextBytes)
                fail();
            need(length);
            const std::string_view out = m_data.substr(m_pos, length);
            m_pos += length;
            return out;
        }

        QString text() { return QString::fromUtf8(bytes()); }

        QByteArray block(quint32 length)
        {
            need(length);
            const QByteArray out(m_data.data() + m_pos, qsizetype(length));
            m_pos += length;
            return out;
        }

    private:
        void need(size_t count)
        {
            if (count > m_data.size() - m_pos && !fill(count))
                throw StreamCut {};
        }

        // Reads the reader program's output until `count` bytes lie ahead; false when it ends
        // first (or the stream is all in memory).
        bool fill(size_t count)
        {
            if (m_output < 0)
                return false;
            m_buffer.erase(0, m_pos);
            m_pos = 0;
            while (m_buffer.size() < count) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
                if (left.count() <= 0)
                    throw StreamTimedOut {};
                pollfd watch { m_output, POLLIN, 0 };
                const int ready = poll(&watch, 1, int(left.count()));
                if (ready < 0 && errno == EINTR)
                    continue;
                if (ready == 0)
                    throw StreamTimedOut {};
                if (ready < 0)
                    break;
                const size_t before = m_buffer.size();
                m_buffer.resize(before + PieceBytes);
                const ssize_t got
                    = process::retryInterrupted([&] { return ::read(m_output, m_buffer.data() + before, PieceBytes); });
                m_buffer.resize(before + size_t(std::max<ssize_t>(got, 0)));
                if (got <= 0)
                    break;
            }
            m_data = m_buffer;
            return m_buffer.size() >= count;
        }

        static constexpr size_t PieceBytes = 1 << 16;

        std::string_view m_data;
        size_t m_pos = 0;
        int m_output = -1;
        Clock::time_point m_deadline;
        std::string m_buffer;
        const QString& m_path;
    };

    QString sheetFaultText(quint8 fault, quint32 offset)
    {
        switch (xlsreader::SheetFault(fault)) {
        case xlsreader::SheetFault::PastTheStream:
            return QStringLiteral("工作簿所列的位置%1在工作簿数据之外").arg(offset);
        case xlsreader::SheetFault::NoStart:
            return QStringLiteral("工作簿所列的位置%1处没有工作表的开始").arg(offset);
        case xlsreader::SheetFault::NotAWorksheet:
            return QStringLiteral("工作簿所列的位置%1处是图表、宏表或其他部分，不是工作表").arg(offset);
        }
        return {};
    }

    // The structure of the compound file (OLE2) that holds the workbook, by the reader program's
    // number for it.
    QString compoundPart(xlsreader::DamagedPart part, const QString& stream)
    {
        switch (part) {
        case xlsreader::DamagedPart::CompoundHeader:
            return QStringLiteral("复合文档的文件头");
        case xlsreader::DamagedPart::CompoundAllocationTable:
            return QStringLiteral("复合文档的扇区分配表");
        case xlsreader::DamagedPart::CompoundDirectory:
            return QStringLiteral("复合文档的目录");
        case xlsreader::DamagedPart::CompoundMiniTable:
            return QStringLiteral("复合文档的小扇区分配表");
        default:
            return QStringLiteral("复合文档中的数据流“%1”").arg(stream);
        }
    }

    // The workbook read out of the stream, under the memory and cell-length limits every reader
    // keeps: a text the workbook's cells share is kept once, and each cell that shows it refers
    // to it.
    class StreamWorkbook {
    public:
        StreamWorkbook(StreamReader& in, const QString& path, size_t memoryLimit)
            : m_in(in)
            , m_path(path)
            , m_memoryLimit(memoryLimit)
            , m_limits(path, memoryLimit)
        {
        }

        // The package of an encrypted .xlsx alone, as the reader program decrypted it; nothing, with
        // the rest of the stream left unread, when the stream holds a workbook's records.
        std::optional<QByteArray> package()
        {
            if (!readHead())
                return std::nullopt;
            return packageBytes();
        }

        std::unique_ptr<Workbook> read()
        {
            if (readHead())
                return readPackage();
            for (;;) {
                const quint8 record = m_in.byte();
                switch (record) {
                case 'E':
                    if (!m_in.atEnd())
                        m_in.fail();
                    endSheet();
                    return std::move(m_workbook);
                case 'S':
                    startSheet();
                    break;
                case 'K':
                    endSheet();
                    m_sheet = nullptr;
                    m_workbook->addListedSheet(m_in.text());
                    break;
                case 'C':
                    readCell();
                    break;
                case 'R':
                    readFormula();
                    break;
                case 'W':
                    // Every formula read: LibreOffice is handed the workbook as read, with them.
                    if (m_formulasWhole)
                        m_in.fail();
                    m_formulasWhole = true;
                    m_workbook->keepFormulas(!m_shownOnly);
                    break;
                case 'T':
                    if (m_sheet || m_shared)
                        m_in.fail();
                    readSharedTexts();
                    break;
                case 'D':
                    readDamage();
                case 'X': {
                    const quint8 fault = m_in.byte();
                    const quint32 offset = m_in.u32();
                    const QString name = m_in.text();
                    const QString why = sheetFaultText(fault, offset);
                    if (why.isEmpty())
                        m_in.fail();
                    throw WorkbookError(damagedMessage(m_path, QStringLiteral("工作表“%1”").arg(name), why));
                }
                default:
                    m_in.fail();
                }
            }
        }

    private:
        // The part of the file that is damaged, and the record there.
        [[noreturn]] void readDamage()
        {
            const quint8 part = m_in.byte();
            const quint32 offset = m_in.u32();
            const QString name = m_in.text();
            QString where;
            switch (xlsreader::DamagedPart(part)) {
            case xlsreader::DamagedPart::Globals:
                where = QStringLiteral("工作簿的全局部分");
                break;
            case xlsreader::DamagedPart::SharedTexts:
                where = QStringLiteral("共享字符串表");
                break;
            case xlsreader::DamagedPart::Sheet:
                where = QStringLiteral("工作表“%1”").arg(name);
                break;
            case xlsreader::DamagedPart::CompoundHeader:
            case xlsreader::DamagedPart::CompoundAllocationTable:
            case xlsreader::DamagedPart::CompoundDirectory:
            case xlsreader::DamagedPart::CompoundMiniTable:
            case xlsreader::DamagedPart::CompoundStream:
                throw WorkbookError(damagedMessage(m_path, compoundPart(xlsreader::DamagedPart(part), name),
                    QStringLiteral("文件第%1字节处的扇区编号或大小无效").arg(offset)));
            case xlsreader::DamagedPart::EncryptionInfo:
                throw WorkbookError(damagedMessage(m_path, QStringLiteral("加密工作簿的加密信息（EncryptionInfo）"),
                    QStringLiteral("第%1字节处的内容不完整或无效").arg(offset)));
            case xlsreader::DamagedPart::EncryptedPackage:
                throw WorkbookError(damagedMessage(m_path, QStringLiteral("加密工作簿的加密数据（EncryptedPackage）"),
                    QStringLiteral("第%1字节处所写的数据长度超出了加密数据本身").arg(offset)));
            case xlsreader::DamagedPart::AlteredPackage:
                throw WorkbookError(damagedMessage(m_path, QStringLiteral("加密工作簿的加密数据（EncryptedPackage）"),
                    QStringLiteral("内容与文件所存的校验值（dataIntegrity）不符，文件保存后被改动或损坏")));
            default:
                m_in.fail();
            }
            throw WorkbookError(
                damagedMessage(m_path, where, QStringLiteral("工作簿数据第%1字节处的记录不完整或无效").arg(offset)));
        }

        QByteArray packageBytes()
        {
            const quint32 size = m_in.u32();
            if (size >= m_memoryLimit)
                throw WorkbookError(tooLargeMessage(m_path, QFileInfo(m_path).fileName()));
            QByteArray package = m_in.block(size);
            if (m_in.byte() != 'E' || !m_in.atEnd())
                m_in.fail();
            return package;
        }

        // An encrypted .xlsx that the reader program decrypted: its package, read as an .xlsx is,
        // under what is left of the memory bound once the package itself is held.
        std::unique_ptr<Workbook> readPackage()
        {
            const QByteArray package = packageBytes();
            return readXlsx(package, m_path, m_memoryLimit - size_t(package.size()));
        }

        // True when the stream holds an encrypted .xlsx's package rather than a workbook's records.
        bool readHead()
        {
            for (const char ch : std::string_view(xlsreader::StreamMagic, 4)) {
                if (m_in.byte() != quint8(ch))
                    m_in.fail();
            }
            if (m_in.byte() != xlsreader::StreamVersion)
                m_in.fail();
            const quint8 date1904 = m_in.byte();
            if (date1904 == 'D')
                readDamage();
            if (date1904 == 'P')
                return true;
            if (date1904 > 1 || m_in.byte() != 'F')
                m_in.fail();
            m_date1904 = date1904 == 1;
            m_workbook->setDate1904(m_date1904);
            // Which cell formats show their number as a date or a time, by the same rule as for
            // .xlsx; each number format is judged once, however many cell formats use it.
            std::vector<qint8> formById(0x10000, -1);
            for (quint32 count = m_in.u32(); count > 0; --count) {
                const quint16 id = m_in.u16();
                formById[id] = qint8(dateForm(id, m_in.text()));
            }
            for (quint32 count = m_in.u32(); count > 0; --count) {
                const quint16 id = m_in.u16();
                if (formById[id] < 0)
                    formById[id] = qint8(dateForm(id, {}));
                m_dateForms.push_back(DateForm(formById[id]));
            }
            return false;
        }

        // The table is read ahead of every sheet and charged, with a cell for each of its texts,
        // as the .xlsx reader charges its table.
        void readSharedTexts()
        {
            auto strings = std::make_shared<SharedStrings>();
            const quint32 count = m_in.u32();
            strings->reserve(std::min<size_t>(count, m_memoryLimit / (sizeof(quint32) + CellBytes)));
            for (quint32 i = 0; i < count; ++i) {
                const std::string_view utf8 = m_in.bytes();
                const auto where = [&] { return QStringLiteral("共享字符串表第%1条").arg(i + 1); };
                bool kept = false;
                if (utf8.size() <= size_t(MaxCellCharacters)) {
                    kept = strings->appendUtf8(utf8);
                } else {
                    // Only a text of more bytes than a cell holds characters can be too long.
                    const QString text = QString::fromUtf8(utf8);
                    if (text.size() > MaxCellCharacters)
                        throw WorkbookError(damagedMessage(m_path, where(), tooLongText()));
                    kept = strings->append(text);
                }
                if (!kept || strings->memoryBytes() + strings->size() * CellBytes > m_memoryLimit)
                    throw WorkbookError(tooLargeMessage(m_path, where()));
            }
            m_limits.chargeShared(strings->memoryBytes() + strings->size() * CellBytes);
            m_shared = std::move(strings);
        }

        void startSheet()
        {
            endSheet();
            const QString name = m_in.text();
            m_rows = m_in.u32();
            m_columns = m_in.u32();
            m_sheet = &m_workbook->addSheet(name, m_date1904);
            if (m_shared)
                m_sheet->shareStrings(m_shared);
            m_sheet->reserveRows(std::min(m_rows, XlsRows));
            m_limits.setSheetPlace(QStringLiteral("工作表“%1”").arg(name));
            m_lastRow = -1;
            m_lastFormula = -1;
        }

        // A formula of the sheet in A1 form, after its cells, in order of rows, then columns; kept
        // for the copy LibreOffice calculates, and charged to the sheet as its cells are.
        void readFormula()
        {
            const quint32 row = m_in.u32(), column = m_in.u32();
            const std::string_view text = m_in.bytes();
            const qint64 place = qint64(row) << 32 | column;
            if (!m_sheet || m_formulasWhole || row >= m_rows || column >= m_columns || row >= quint32(MaxRows)
                || column >= quint32(MaxColumns) || place <= m_lastFormula || text.size() > xlsreader::MaxFormulaBytes
                || text.empty() || text.front() != '=')
                m_in.fail();
            m_lastFormula = place;
            m_sheet->addFormula(int(row) + 1, int(column) + 1, QString::fromUtf8(text));
            m_limits.checkMemory(*m_sheet, int(row) + 1);
        }

        // The used range ends at the recorded dimensions, blank formatted cells included, as the
        // spreadsheet program reports it; it starts at the first cell with a value.
        void endSheet()
        {
            if (!m_sheet)
                return;
            if (!m_sheet->usedRange().isEmpty() && m_rows > 0 && m_columns > 0)
                m_sheet->touch(int(std::min(m_rows, quint32(MaxRows))), int(std::min(m_columns, quint32(MaxColumns))));
            m_limits.checkMemory(*m_sheet, int(std::min(m_rows, quint32(MaxRows))));
            m_limits.sheetDone(*m_sheet);
        }

        void readCell()
        {
            const quint32 row = m_in.u32(), column = m_in.u32();
            const quint8 typeByte = m_in.byte();
            // A stored result the spreadsheet program calculates again on loading: read as it is
            // stored, and counted, so that the workbook is calculated before the sheet is read.
            const bool stale = (typeByte & xlsreader::StaleResult) != 0;
            const auto type = xlsreader::CellType(typeByte & ~xlsreader::StaleResult);
            if (!m_sheet || row >= m_rows || column >= m_columns || row >= quint32(MaxRows)
                || column >= quint32(MaxColumns))
                m_in.fail();
            const int sheetRow = int(row) + 1, sheetColumn = int(column) + 1;
            // What the sheet holds is charged as each row begins and as each text of its own is
            // kept: a file that would pass the budget is refused on its way there.
            if (qint64(row) != m_lastRow) {
                m_limits.checkMemory(*m_sheet, sheetRow);
                m_lastRow = row;
            }
            bool stored = false;
            switch (type) {
            case xlsreader::CellType::Number: {
                const double number = m_in.number();
                const quint16 format = m_in.u16();
                const DateForm form = format < m_dateForms.size() ? m_dateForms[format] : DateForm::None;
                stored = m_sheet->setFormattedNumber(sheetRow, sheetColumn, number, form);
                m_shownOnly = m_shownOnly || !keepsItsValue(form, number);
                break;
            }
            case xlsreader::CellType::SharedText: {
                const quint32 index = m_in.u32();
                stored = m_shared && index < m_shared->size() && m_sheet->setSharedText(sheetRow, sheetColumn, index);
                break;
            }
            case xlsreader::CellType::Text:
            case xlsreader::CellType::Error: {
                const QString text = m_in.text();
                m_limits.checkLength(text.size(), sheetRow, sheetColumn);
                stored = m_sheet->setCell(
                    sheetRow, sheetColumn, text, type == xlsreader::CellType::Text ? CellKind::Text : CellKind::Error);
                m_limits.checkMemory(*m_sheet, sheetRow);
                break;
            }
            case xlsreader::CellType::Boolean: {
                const quint8 truth = m_in.byte();
                if (truth > 1)
                    m_in.fail();
                stored = m_sheet->setValue(sheetRow, sheetColumn, truth, CellKind::Boolean);
                break;
            }
            // A formula without a usable result: read as the file holds it (an empty text, or a 0),
            // and counted, so that the workbook is calculated before the sheet is read.
            case xlsreader::CellType::EmptyPlaceholder:
                if (stale)
                    m_in.fail();
                stored = true;
                m_sheet->uncalculated().add(m_sheet->name(), sheetRow, sheetColumn, true, true);
                break;
            case xlsreader::CellType::ZeroPlaceholder: {
                if (stale)
                    m_in.fail();
                const quint16 format = m_in.u16();
                const DateForm form = format < m_dateForms.size() ? m_dateForms[format] : DateForm::None;
                stored = m_sheet->setFormattedNumber(sheetRow, sheetColumn, 0, form);
                m_sheet->uncalculated().add(m_sheet->name(), sheetRow, sheetColumn, true);
                m_sheet->uncalculated().showBy(sheetRow, sheetColumn, form);
                break;
            }
            default:
                m_in.fail();
            }
            if (!stored)
                m_in.fail();
            if (stale)
                m_sheet->uncalculated().add(m_sheet->name(), sheetRow, sheetColumn, false);
        }

        // Whether a number shown by `form` is read as its value, to the second: a date with or
        // without its time, and a time of day alone. Other clocks and durations are read as the
        // text they show (the hours past a day, a 12-hour clock, the minutes alone), which is not
        // the number a formula reading the cell calculates with.
        static bool keepsItsValue(DateForm form, double number)
        {
            switch (form) {
            case DateForm::None:
            case DateForm::Date:
            case DateForm::DateMilliseconds:
            case DateForm::DateMinutes:
            case DateForm::DateTenths:
            case DateForm::DateHundredths:
                return true;
            case DateForm::TimeOfDay:
            case DateForm::TimeOfDayTenths:
            case DateForm::TimeOfDayHundredths:
            case DateForm::TimeOfDayThousandths:
                return number >= 0 && number < 1;
            default:
                return false;
            }
        }

        StreamReader& m_in;
        const QString& m_path;
        size_t m_memoryLimit;
        SheetLimits m_limits;
        bool m_date1904 = false;
        std::vector<DateForm> m_dateForms;
        std::shared_ptr<const SharedStrings> m_shared;
        std::unique_ptr<MemoryWorkbook> m_workbook = std::make_unique<MemoryWorkbook>();
        MemorySheet* m_sheet = nullptr;
        quint32 m_rows = 0, m_columns = 0;
        qint64 m_lastRow = -1;
        // The place (row << 32 | column) of the sheet's last formula, and whether the reader
        // program said every formula was read.
        qint64 m_lastFormula = -1;
        bool m_formulasWhole = false;
        // A number is read as the text it shows, not as its value (keepsItsValue): LibreOffice then
        // calculates from the file, which holds the value.
        bool m_shownOnly = false;
    };

    // The reader program running on one file, its standard output a pipe to this process. Ended
    // and waited for when dropped before it finished.
    class ReaderProcess {
    public:
        ReaderProcess(const QString& program, const QString& path)
        {
            int pipeEnds[2];
            if (pipe2(pipeEnds, O_CLOEXEC) != 0)
                return;
            // The file opened once (WorkbookFile) is its standard input, which it opens by that name:
            // what it reads is what the choice of reader looked at, whatever stands at the path now.
            const int opened = openDescriptor(path);
            const QByteArray pathBytes = opened >= 0 ? QByteArrayLiteral("/dev/stdin") : QFile::encodeName(path);
            m_pid = process::startChildWithStreams(program, { pathBytes }, opened, pipeEnds[1]);
            ::close(pipeEnds[1]);
            if (m_pid < 0)
                ::close(pipeEnds[0]);
            else
                m_output = pipeEnds[0];
        }

        ~ReaderProcess()
        {
            if (m_pid > 0)
                ::kill(m_pid, SIGKILL);
            finish();
        }

        ReaderProcess(const ReaderProcess&) = delete;
        ReaderProcess& operator=(const ReaderProcess&) = delete;

        bool started() const { return m_pid > 0; }
        int output() const { return m_output; }

        // Waits for the program once its output has ended: its exit status, or -1 when it did
        // not exit (a signal ended it).
        int finish()
        {
            if (m_output >= 0)
                ::close(m_output);
            m_output = -1;
            if (m_pid <= 0)
                return -1;
            int status = 0;
            process::retryInterrupted([&] { return waitpid(m_pid, &status, 0); });
            m_pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }

        void stop()
        {
            if (m_pid > 0)
                ::kill(m_pid, SIGKILL);
            finish();
        }

    private:
        pid_t m_pid = -1;
        int m_output = -1;
    };

} // namespace

QString xlsReaderProgram()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return QFileInfo(self).absolutePath() + QStringLiteral("/quorvella-xls");
}

std::unique_ptr<Workbook> readXlsCellStream(const QByteArray& stream, const QString& path, size_t memoryLimit)
{
    StreamReader in(stream, path);
    try {
        return StreamWorkbook(in, path, memoryLimit).read();
    } catch (const StreamCut&) {
        in.fail();
    }
}

namespace {

    // What `take` makes of the stream of the reader program run on `path`, once the program ended
    // having written it all; an empty result, the program stopped, where `take` finds nothing of
    // what it asks. The reader runs in a process of its own: whatever a damaged file makes it do
    // ends there. Its stream is read as it comes, beside it.
    template <typename Result>
    Result fromReaderProgram(
        const QString& path, size_t memoryLimit, const std::function<std::optional<Result>(StreamWorkbook&)>& take)
    {
        ReaderProcess reader(xlsReaderProgram(), path);
        if (!reader.started())
            throw WorkbookError(
                QStringLiteral("无法读取Excel工作簿：%1（缺少读取程序 %2）").arg(path, xlsReaderProgram()));
        StreamReader in(reader.output(), Clock::now() + ReaderTimeout, path);
        bool taken = false;
        std::optional<Result> result;
        try {
            StreamWorkbook workbook(in, path, memoryLimit);
            result = take(workbook);
            taken = true;
        } catch (const StreamCut&) {
            // The program stopped before the end: its status says why.
        } catch (const StreamTimedOut&) {
            reader.stop();
            throw WorkbookError(damagedMessage(path));
        }
        if (taken && !result) {
            reader.stop();
            return Result();
        }
        const int status = reader.finish();
        if (status == xlsreader::TooLarge)
            throw WorkbookError(tooLargeMessage(path, QFileInfo(path).fileName()));
        if (status == xlsreader::Protected)
            throw WorkbookError(passwordMessage(path));
        if (!result || status != xlsreader::Read)
            throw WorkbookError(damagedMessage(path));
        return std::move(*result);
    }

} // namespace

std::unique_ptr<Workbook> readXls(const QString& path, size_t memoryLimit)
{
    return fromReaderProgram<std::unique_ptr<Workbook>>(
        path, memoryLimit, [](StreamWorkbook& stream) { return std::make_optional(stream.read()); });
}

QByteArray readDecryptedPackage(const QString& path, size_t memoryLimit)
{
    return fromReaderProgram<QByteArray>(path, memoryLimit, [](StreamWorkbook& stream) { return stream.package(); });
}

} // namespace office::detail
