/*
 * Opens a zip package and hands out its entries whole or as a stream, then follows the
 * relationships from the package root to the workbook and on to its sheets, shared strings and
 * styles. Whole reads and streams add to one shared atomic count, so the bound on inflated bytes
 * holds for the archive and not just for an entry. A stream passes a small set of buffers between
 * a worker thread, which fills them, and the caller, which empties them. Failures are thrown as
 * WorkbookError with the file's name in the message; an absent entry is an empty result instead.
 * The XML helpers compare names without their prefix, since a file may choose its own prefixes.
 */
#include "platform/office/XlsxPackage.h"
#include "platform/office/WorkbookFile.h"

#include "platform/office/MemoryWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <zip.h>
#include <zlib.h>

namespace office::detail {

namespace {

    // A sheet is read piece by piece and may be larger, but not without end.
    constexpr quint64 MaxStreamedBytes = 4ull * 1024 * 1024 * 1024;

    QString inflatesTooFarMessage(const QString& fileName, const QString& entry)
    {
        return damagedMessage(fileName, entry,
            QStringLiteral("这一部分解压后超过其压缩大小的%1倍，不是正常的文件内容").arg(ZipReader::MaxInflateRatio));
    }

} // namespace

QString damagedMessage(const QString& fileName) { return QStringLiteral("文件已损坏，无法读取：%1").arg(fileName); }

QString relsPathFor(const QString& part)
{
    // Without a slash lastIndexOf gives -1, so left(0) is empty and mid(0) is the whole name:
    // "document.xml" becomes "_rels/document.xml.rels".
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString resolveTarget(const QString& sourcePart, const QString& target)
{
    // Entry names in the zip normally have no leading slash, so an absolute target loses its own:
    // "/xl/styles.xml" becomes "xl/styles.xml".
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    // cleanPath folds the ".." steps, which a zip lookup would not: "../media/a.png" from
    // "xl/drawings/drawing1.xml" joins to "xl/drawings/../media/a.png" and becomes
    // "xl/media/a.png".
    return QDir::cleanPath(sourcePart.left(slash + 1) + target);
}

bool typeEndsWith(const pugi::xml_node& relationship, const char* suffix)
{
    // The suffix is compared because the start of the Type URI differs between the transitional
    // and strict forms of the format. The length test comes first, as a shorter type would put the
    // pointer before the start of the string.
    const char* type = relationship.attribute("Type").as_string();
    const size_t length = std::strlen(type), suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(type + length - suffixLength, suffix) == 0;
}

ZipReader::ZipReader(const QString& path, quint64 maxInflatedBytes)
    : m_path(path)
    , m_maxInflated(maxInflatedBytes)
{
    // The file is checked and opened under the name openName gives, while the messages keep the
    // path the caller passed.
    const QString opened = openName(path);
    if (!QFileInfo(opened).isFile())
        throw WorkbookError(QStringLiteral("文件不存在：%1").arg(path));
    int error = 0;
    m_zip = zip_open(QFile::encodeName(opened).constData(), ZIP_RDONLY, &error);
    if (!m_zip)
        throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1").arg(path));
}

ZipReader::ZipReader(const QByteArray& archive, const QString& path, quint64 maxInflatedBytes)
    : m_path(path)
    , m_archive(archive)
    , m_maxInflated(maxInflatedBytes)
{
    // The zip source points into m_archive without copying or owning it (the 0 argument), so that
    // member has to stay unchanged for as long as m_zip is open.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_archive.constData(), zip_uint64_t(m_archive.size()), 0, &error);
    if (source)
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!m_zip) {
        // A successful open takes over the source; after a failed one it still belongs to this
        // constructor, which has to free it before throwing, as the destructor will not run.
        if (source)
            zip_source_free(source);
        throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1").arg(path));
    }
}

ZipReader::~ZipReader()
{
    if (m_zip)
        zip_discard(m_zip);
}

bool ZipReader::contains(const QString& entry) const
{
    // Matches the stored name exactly, without the fallbacks of locate(): a name stored in another
    // case is not found here.
    return zip_name_locate(m_zip, entry.toUtf8().constData(), ZIP_FL_ENC_GUESS) >= 0;
}

qint64 ZipReader::locate(const QString& entry) const
{
    const QByteArray name = entry.toUtf8();
    // Some writers store names with a different case or a leading slash; match leniently.
    zip_int64_t index = zip_name_locate(m_zip, name.constData(), ZIP_FL_ENC_GUESS);
    // The exact name is tried first so that it wins when the archive also holds an entry differing
    // just in case. The looser tries follow from the closest to the loosest.
    if (index < 0)
        index = zip_name_locate(m_zip, name.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    if (index < 0)
        index = zip_name_locate(m_zip, ("/" + name).constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
    return index;
}

std::unique_ptr<ZipEntryStream> ZipReader::stream(const QString& entry) const
{
    const zip_int64_t index = locate(entry);
    if (index < 0)
        return nullptr;
    zip_stat_t stat;
    zip_stat_init(&stat);
    const quint64 size
        = zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    // A part the archive says inflates past what is left of the bound is refused before any of it
    // is inflated: a bomb of gigabytes that gives its size costs nothing. One that hides its size
    // is stopped at the bound as it is read.
    if (size > m_maxInflated - std::min(m_maxInflated, m_inflated->load()))
        throw WorkbookError(tooMuchWorkMessage(m_path, entry, m_maxInflated));
    // Far past what it takes in the archive it is stopped as it is read, not refused by its size:
    // the readers' own refusals (a text longer than a cell, nesting, memory) come within its first
    // megabytes and say more.
    const quint64 packed = stat.valid & ZIP_STAT_COMP_SIZE ? stat.comp_size : 0;
    // The entry's own bound is 100 times its packed size, but at least 64 MiB: 100 KiB packed
    // would give about 10 MiB and gets the floor, 1 MiB packed gets 100 MiB. An unknown packed
    // size counts as 0 and gets the floor too. The comparison with the quotient comes before the
    // product, so a huge packed size cannot overflow it.
    const quint64 maxBytes = std::max(InflateRatioFloorBytes,
        packed > MaxStreamedBytes / MaxInflateRatio ? MaxStreamedBytes : packed * MaxInflateRatio);
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        throw WorkbookError(damagedMessage(m_path));
    return std::make_unique<ZipEntryStream>(file, m_path, entry, size, m_inflated, m_maxInflated, maxBytes);
}

void ZipReader::chargeInflated(const QString& entry, quint64 bytes) const
{
    // fetch_add returns the count before the addition, so `bytes` is added again to get the new
    // total. A refused charge stays counted.
    if (m_inflated->fetch_add(bytes) + bytes > m_maxInflated)
        throw WorkbookError(tooMuchWorkMessage(m_path, entry, m_maxInflated));
}

// The buffers and the thread behind a stream. A piece travels from `free` through inflateInto() to
// `filled`, becomes `current` while ZipEntryStream::read() copies from it, and returns to `free`.
// It has one holder at a time, so its bytes are written and read without the lock.
struct ZipEntryStream::Inflater {
    static constexpr size_t PieceBytes = 256 * 1024;
    // Bounds how far the worker runs ahead: with four pieces of 256 KiB a stream holds at most 1
    // MiB of inflated data, and the worker waits once no piece is free.
    static constexpr size_t Pieces = 4;

    struct Piece {
        std::unique_ptr<char[]> bytes { new char[PieceBytes] };
        size_t size = 0;
    };

    // The first pieces are inflated here, on the reader's thread: most parts (a sheet of a few rows,
    // the relationships) end within them, and a thread for each would cost more than the inflating
    // (a workbook of thousands of small sheets started as many threads). Only a part that goes on
    // past them gets the worker, which inflates ahead while the reader parses.
    explicit Inflater(zip_file_t* entryFile)
        : file(entryFile)
    {
        for (Piece& piece : pieces)
            free.push_back(&piece);
        // The lock-free use of `free` here relies on the worker not running yet. If the first read
        // takes a small part whole, the second gets 0 bytes, marks the end and returns before any
        // thread is started.
        for (int first = 0; first < 2; ++first) {
            Piece* piece = free.front();
            free.pop_front();
            if (!inflateInto(piece))
                return;
        }
        worker = std::thread([this] { run(); });
    }

    ~Inflater()
    {
        {
            // Set under the lock so that the worker cannot test its wait condition just before the
            // change and then sleep through the notification.
            const std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        // The join has to come before the close: until then the worker may still be inside
        // zip_fread on this file or closing it itself.
        if (worker.joinable())
            worker.join();
        if (file)
            zip_fclose(file);
    }

    // The worker: inflates into free pieces until the entry ends, fails, or the reader stops.
    void run()
    {
        for (;;) {
            Piece* piece = nullptr;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return stopping || !free.empty(); });
                // Tested before a piece is taken, so that a stream dropped early does not go on
                // inflating while free pieces remain.
                if (stopping)
                    return;
                piece = free.front();
                free.pop_front();
            }
            // Runs after the lock is released, which lets the reader fetch filled pieces while the
            // next one is inflated.
            if (!inflateInto(piece))
                return;
        }
    }

    // Inflates the next bytes of the entry into `piece` and hands it to the reader; false once the
    // entry has ended or failed.
    bool inflateInto(Piece* piece)
    {
        const zip_int64_t got = zip_fread(file, piece->bytes.get(), PieceBytes);
        bool crcOk = true;
        if (got == 0) {
            // The entry is closed as soon as a read gives 0 bytes, because the result of the close
            // decides whether the end counts as good. Clearing the pointer keeps the destructor
            // from closing it a second time.
            crcOk = zip_fclose(file) == 0;
            file = nullptr;
        }
        {
            const std::lock_guard lock(mutex);
            // After a failure the piece goes to neither queue: returning false ends the inflating
            // for good, so nobody will need it.
            if (got < 0) {
                failure = QStringLiteral("压缩数据已损坏");
            } else if (!crcOk) {
                failure = QStringLiteral("校验和不符");
            } else if (got == 0) {
                ended = true;
                free.push_back(piece);
            } else {
                piece->size = size_t(got);
                filled.push_back(piece);
            }
        }
        changed.notify_all();
        return got > 0;
    }

    // Owned here; null once the entry's end was reached and the file closed. After the worker
    // starts, it alone uses the pointer until the destructor has joined it.
    zip_file_t* file;
    std::array<Piece, Pieces> pieces;
    std::deque<Piece*> free;
    std::deque<Piece*> filled;
    // The piece being copied from and the bytes of it already handed out, in `offset`. Both belong
    // to the reader's thread, so they need no lock.
    Piece* current = nullptr;
    size_t offset = 0;
    bool ended = false;
    bool stopping = false;
    // Empty means no failure; a text set here is the reason shown in the reader's exception.
    QString failure;
    // Guards free, filled, ended, stopping and failure once the worker runs. `changed` serves both
    // directions: a piece filled or the end reached for the reader, a piece freed or a stop for
    // the worker.
    std::mutex mutex;
    std::condition_variable changed;
    std::thread worker;
};

ZipEntryStream::ZipEntryStream(zip_file* file, QString fileName, QString entry, quint64 size,
    std::shared_ptr<std::atomic<quint64>> inflated, quint64 maxInflated, quint64 maxBytes)
    : m_size(size)
    , m_inflated(std::move(inflated))
    , m_maxInflated(maxInflated)
    , m_fileName(std::move(fileName))
    , m_entry(std::move(entry))
    , m_inflater(std::make_unique<Inflater>(file))
    , m_maxBytes(maxBytes)
{
}

// Defined here because the header knows Inflater by declaration only, and the unique_ptr needs the
// complete type to delete it.
ZipEntryStream::~ZipEntryStream() = default;

// Hands out at most the rest of the current piece, so a short count is normal and does not mean
// the end: reads of 100000 from a piece of 262144 bytes give 100000, 100000 and 62144. `size` must
// be above 0, or the 0 returned looks like the end.
qint64 ZipEntryStream::read(char* buffer, qint64 size)
{
    Inflater& inflater = *m_inflater;
    if (!inflater.current) {
        std::unique_lock lock(inflater.mutex);
        inflater.changed.wait(
            lock, [&inflater] { return !inflater.filled.empty() || inflater.ended || !inflater.failure.isEmpty(); });
        // Filled pieces are handed out before a failure or the end is looked at, so the bytes
        // inflated ahead of a damaged spot still reach the caller. Both states stay set, and a
        // further call gives the same answer.
        if (inflater.filled.empty()) {
            if (!inflater.failure.isEmpty())
                throw WorkbookError(damagedMessage(m_fileName, m_entry, inflater.failure));
            return 0;
        }
        inflater.current = inflater.filled.front();
        inflater.filled.pop_front();
        inflater.offset = 0;
    }
    Inflater::Piece& piece = *inflater.current;
    const size_t count = std::min(size_t(size), piece.size - inflater.offset);
    // Counted before the copy, so bytes past a bound do not reach the caller. The ratio is tested
    // first, as its InflationError tells a reader that trying another way is useless.
    m_read += count;
    if (m_read > m_maxBytes)
        throw InflationError(inflatesTooFarMessage(m_fileName, m_entry));
    if (m_read > MaxStreamedBytes)
        throw WorkbookError(tooLargeMessage(m_fileName, m_entry));
    // The archive's total grows by what is handed out here, unlike ZipReader::read(), which
    // charges the whole recorded size in advance. Pieces inflated ahead and not yet read are not
    // in it.
    if (m_inflated->fetch_add(count) + count > m_maxInflated)
        throw WorkbookError(tooMuchWorkMessage(m_fileName, m_entry, m_maxInflated));
    std::memcpy(buffer, piece.bytes.get() + inflater.offset, count);
    inflater.offset += count;
    if (inflater.offset == piece.size) {
        {
            // Just the queue needs the lock. The piece is given back once its last byte is copied,
            // and the notification wakes a worker waiting for a free one.
            const std::lock_guard lock(inflater.mutex);
            inflater.free.push_back(inflater.current);
        }
        inflater.current = nullptr;
        inflater.changed.notify_all();
    }
    return qint64(count);
}

std::optional<QByteArray> ZipReader::read(const QString& entry, quint64 maxBytes) const
{
    const zip_int64_t index = locate(entry);
    if (index < 0)
        return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The recorded size is required here, as the buffer is allocated by it and both bounds are
    // tested against it before anything is inflated.
    if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw WorkbookError(damagedMessage(m_path));
    if (stat.size > maxBytes)
        throw WorkbookError(
            damagedMessage(m_path, entry, QStringLiteral("这一部分大于%1 MB，不是正常的文件内容").arg(maxBytes >> 20)));
    chargeInflated(entry, stat.size);
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
    if (!file)
        throw WorkbookError(damagedMessage(m_path));
    QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
    // An empty entry skips the read and counts as 0 bytes, which matches its size below.
    const zip_int64_t got = stat.size ? zip_fread(file, bytes.data(), stat.size) : 0;
    // Closed before the results are judged, so the throw below leaves no open entry behind.
    const bool closed = zip_fclose(file) == 0;
    // The archive's library checks the sum only once asked past the end, which a part read to
    // its recorded size never is: the sum is checked here.
    const bool sumMatches = !(stat.valid & ZIP_STAT_CRC)
        || ::crc32(::crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()))
            == stat.crc;
    if (got != zip_int64_t(stat.size) || !closed || !sumMatches)
        throw WorkbookError(damagedMessage(m_path, entry, QStringLiteral("压缩数据已损坏")));
    return bytes;
}

void parseXml(pugi::xml_document& document, const QByteArray& bytes, const QString& part, const QString& fileName)
{
    // parse_ws_pcdata_single keeps white space that is an element's sole content, so a text of one
    // blank survives, while the indentation between elements is dropped. load_buffer works on its
    // own copy, so `bytes` need not outlive the tree.
    const pugi::xml_parse_result result = document.load_buffer(bytes.constData(), size_t(bytes.size()),
        pugi::parse_default | pugi::parse_ws_pcdata_single, pugi::encoding_auto);
    if (!result)
        throw WorkbookError(QStringLiteral("%1（%2：%3）")
                                .arg(damagedMessage(fileName), part, QString::fromUtf8(result.description())));
}

const char* localName(const pugi::xml_node& node)
{
    // The result points into the document's own memory and is valid as long as the node's name is.
    // Nodes without a name, such as text, give an empty string.
    const char* name = node.name();
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

pugi::xml_node child(const pugi::xml_node& node, const char* name)
{
    // A null node has no children, so the result is null as well and calls can be chained without
    // a test at each step.
    for (pugi::xml_node item = node.first_child(); item; item = item.next_sibling()) {
        if (item.type() == pugi::node_element && std::strcmp(localName(item), name) == 0)
            return item;
    }
    return {};
}

pugi::xml_attribute attribute(const pugi::xml_node& node, const char* name)
{
    for (pugi::xml_attribute item = node.first_attribute(); item; item = item.next_attribute()) {
        const char* itemName = item.name();
        const char* colon = std::strrchr(itemName, ':');
        // The whole local name must match: looking for "id" on a sheet passes over "sheetId" and
        // finds "r:id".
        if (std::strcmp(colon ? colon + 1 : itemName, name) == 0)
            return item;
    }
    return {};
}

namespace {

    bool isHex(char16_t ch)
    {
        return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
    }

} // namespace

QString decodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The length test comes first because the tests after it read up to six characters ahead.
        // The digits are checked one by one since the conversion below is not asked whether it
        // succeeded.
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x')
            && text.at(i + 6) == QLatin1Char('_') && isHex(text.at(i + 2).unicode()) && isHex(text.at(i + 3).unicode())
            && isHex(text.at(i + 4).unicode()) && isHex(text.at(i + 5).unicode())) {
            out += QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16)));
            // Skips the closing underscore too, so it cannot open another escape: "_x005F_x000D_"
            // gives "_" for its first seven characters and then copies "x000D_", leaving the
            // literal text "_x000D_".
            i += 6;
        } else {
            out += text.at(i);
        }
    }
    return out;
}

bool parseCellReference(std::string_view text, int& row, int& column)
{
    // Collected in locals so that `row` and `column` stay untouched when the text is refused.
    int col = 0, r = 0;
    size_t i = 0;
    if (i < text.size() && text[i] == '$')
        ++i;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch >= 'A' && ch <= 'Z')
            col = col * 26 + (ch - 'A' + 1);
        else if (ch >= 'a' && ch <= 'z')
            col = col * 26 + (ch - 'a' + 1);
        else
            break;
        if (col > MaxColumns)
            return false;
    }
    if (i < text.size() && text[i] == '$')
        ++i;
    // Refuses a text without letters ("12") or without a row ("B"). The end is tested before
    // text[i] is read.
    if (col == 0 || i == text.size() || text[i] < '0' || text[i] > '9')
        return false;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        r = r * 10 + (text[i] - '0');
        if (r > MaxRows)
            return false;
    }
    if (r == 0)
        return false;
    row = r;
    column = col;
    return true;
}

WorkbookParts readWorkbookParts(const ZipReader& zip, const QString& fileName)
{
    WorkbookParts parts;
    // The usual place, kept when the package has no root relationships or they name no workbook.
    parts.workbookPath = QStringLiteral("xl/workbook.xml");
    QString propertiesPath;
    bool foundWorkbook = false;
    if (const auto rootRels = zip.read(QStringLiteral("_rels/.rels"))) {
        pugi::xml_document document;
        parseXml(document, *rootRels, QStringLiteral("_rels/.rels"), fileName);
        for (pugi::xml_node rel : child(document, "Relationships").children()) {
            const QString target = resolveTarget(QString(), QString::fromUtf8(rel.attribute("Target").as_string()));
            // The first workbook relationship wins; a later one does not replace it.
            if (typeEndsWith(rel, "/officeDocument") && !foundWorkbook) {
                parts.workbookPath = target;
                foundWorkbook = true;
            } else if (typeEndsWith(rel, "/extended-properties"))
                propertiesPath = target;
        }
    }
    const auto workbookBytes = zip.read(parts.workbookPath);
    if (!workbookBytes)
        throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1").arg(fileName));
    pugi::xml_document workbook;
    parseXml(workbook, *workbookBytes, parts.workbookPath, fileName);
    const pugi::xml_node workbookNode = child(workbook, "workbook");
    if (!workbookNode)
        throw WorkbookError(QStringLiteral("不是可读取的Excel工作簿：%1").arg(fileName));
    const pugi::xml_attribute date1904 = child(workbookNode, "workbookPr").attribute("date1904");
    // as_bool goes by the first character and takes "1" and "true" but not "on", another spelling
    // of true, hence the comparison.
    parts.date1904 = date1904 && (date1904.as_bool() || std::strcmp(date1904.value(), "on") == 0);
    const pugi::xml_attribute fullCalc = child(workbookNode, "calcPr").attribute("fullCalcOnLoad");
    parts.calculateOnLoad = fullCalc && (fullCalc.as_bool() || std::strcmp(fullCalc.value(), "on") == 0);
    // calcPr's calcId names the engine that last calculated the workbook in full; a spreadsheet
    // program whose engine is newer "shall recalculate the workbook fully" on loading (ECMA-376,
    // 18.2.2 calcPr). Where the engine named is older than the version that saved the file
    // (the extended properties' AppVersion), that version never calculated it in full and its
    // results may be stale; where they are the same version, a newer one calculates the same
    // results again. The engine's id is its version times 10000 and a build (2010's 145621).
    const unsigned calcId = child(workbookNode, "calcPr").attribute("calcId").as_uint();
    // A calcId of 0 means the attribute is absent or no number. The properties are not read when
    // the workbook already asks for calculation, as they could add nothing.
    if (calcId != 0 && !propertiesPath.isEmpty() && !parts.calculateOnLoad) {
        if (const auto properties = zip.read(propertiesPath); properties && properties->size() < (1 << 20)) {
            // Properties that are not well-formed say nothing: the workbook is read all the same.
            pugi::xml_document document;
            document.load_buffer(properties->constData(), size_t(properties->size()));
            const pugi::xml_node root = child(document, "Properties");
            const bool byExcel = std::strcmp(child(root, "Application").text().get(), "Microsoft Excel") == 0;
            const unsigned version = child(root, "AppVersion").text().as_uint();
            // The id 145621 gives 14 by integer division; an AppVersion of "15.0300" is read up to
            // the point as 15, so 14 < 15 asks for calculation, while "14.0300" does not.
            parts.calculateOnLoad = byExcel && version >= 12 && calcId / 10000 < version;
        }
    }

    for (pugi::xml_node name : child(workbookNode, "definedNames").children()) {
        static const std::string_view Own[] { "_xlnm.Print_Titles", "_xlnm.Print_Area", "_xlnm._FilterDatabase" };
        if (name.type() == pugi::node_element
            && std::find(std::begin(Own), std::end(Own), std::string_view(name.attribute("name").as_string()))
                == std::end(Own))
            parts.formulasReadMoreThanCells = true;
    }
    if (child(workbookNode, "externalReferences").first_child())
        parts.formulasReadMoreThanCells = true;

    // Relationship id -> (type is worksheet, target).
    struct Target {
        QString path;
        bool worksheet = false;
    };
    const auto isOtherSheet = [](const pugi::xml_node& rel) {
        return typeEndsWith(rel, "/chartsheet") || typeEndsWith(rel, "/dialogsheet")
            || typeEndsWith(rel, "/xlMacrosheet") || typeEndsWith(rel, "/xlIntlMacrosheet");
    };
    // Keyed by relationship id, because the workbook's sheet elements refer to their parts by that
    // id. Without a relationships part the map stays empty and no sheet is listed.
    QHash<QString, Target> targets;
    parts.workbookRelsPath = relsPathFor(parts.workbookPath);
    if (const auto relsBytes = zip.read(parts.workbookRelsPath)) {
        pugi::xml_document rels;
        parseXml(rels, *relsBytes, parts.workbookRelsPath, fileName);
        for (pugi::xml_node rel : child(rels, "Relationships").children()) {
            if (rel.type() != pugi::node_element)
                continue;
            const QString path
                = resolveTarget(parts.workbookPath, QString::fromUtf8(rel.attribute("Target").as_string()));
            if (typeEndsWith(rel, "/worksheet") || isOtherSheet(rel))
                targets.insert(QString::fromUtf8(rel.attribute("Id").as_string()), Target { path, !isOtherSheet(rel) });
            else if (typeEndsWith(rel, "/sharedStrings"))
                parts.sharedStringsPath = path;
            else if (typeEndsWith(rel, "/styles"))
                parts.stylesPath = path;
            else if (typeEndsWith(rel, "/calcChain"))
                parts.calcChainPath = path;
        }
    }
    for (pugi::xml_node sheet : child(workbookNode, "sheets").children()) {
        if (sheet.type() != pugi::node_element || std::strcmp(localName(sheet), "sheet") != 0)
            continue;
        // Found by local name, as the prefix bound to the relationships namespace is the file's
        // choice.
        const QString id = QString::fromUtf8(attribute(sheet, "id").as_string());
        const auto target = targets.constFind(id);
        // A sheet whose id leads to no sheet relationship is left out of both lists.
        if (target == targets.constEnd())
            continue;
        const QString name = QString::fromUtf8(sheet.attribute("name").as_string());
        // Added before the worksheet test, so positions in the two lists can differ: with Sheet1,
        // Chart1 and Sheet2, the last is at index 2 in listedNames and at index 1 in sheets.
        parts.listedNames << name;
        if (target->worksheet) // chart, dialog and macro sheets hold no cells
            parts.sheets.push_back(SheetPart { name, target->path, id });
    }
    return parts;
}

} // namespace office::detail
