#include "platform/office/ZipWriter.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/WriteTarget.h"
#include "platform/office/Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <exception>
#include <future>
#include <list>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace office {

namespace {

    // Measured on the sheet of 100,000 exported orders (71 MB of XML): level 3 deflates it in 40 % of
    // level 6's time for a file 9 % larger. Level 2 is a quarter faster again but 14 % larger than 3;
    // level 1 is slower than 3 on such sheets, level 4 slower and larger.
    constexpr int CompressionLevel = 3;

    // A streamed entry is deflated here rather than by libzip, in pieces of this much data, each on
    // a thread of its own while the next piece is being made: a large sheet then costs the time of
    // making its XML, not of deflating it as well. Each piece starts from the last 32 KiB before it
    // (deflate's window), so the pieces together deflate as well as one stream does; they join
    // into one deflate stream, as a reader sees it.
    constexpr qsizetype PieceBytes = 1024 * 1024;
    constexpr qsizetype WindowBytes = 32 * 1024;

    struct Piece {
        QByteArray window; // what came before, up to 32 KiB
        QByteArray input;
        QByteArray output;
        uLong crc = 0;
        bool last = false;
    };

    // Deflates a piece into a run of deflate blocks that ends on a byte boundary, the last piece
    // into the stream's final block.
    void deflatePiece(Piece& piece)
    {
        z_stream stream {};
        if (deflateInit2(&stream, CompressionLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
        const auto end = qScopeGuard([&stream] { deflateEnd(&stream); });
        if (!piece.window.isEmpty())
            deflateSetDictionary(
                &stream, reinterpret_cast<const Bytef*>(piece.window.constData()), uInt(piece.window.size()));
        // Room for the worst case and the flush's marker; more is added if it ever falls short.
        piece.output.resize(qsizetype(deflateBound(&stream, uLong(piece.input.size()))) + 64);
        stream.next_in = reinterpret_cast<Bytef*>(piece.input.data());
        stream.avail_in = uInt(piece.input.size());
        stream.next_out = reinterpret_cast<Bytef*>(piece.output.data());
        stream.avail_out = uInt(piece.output.size());
        const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            const int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR)
                throw std::bad_alloc();
            if (piece.last ? result == Z_STREAM_END : stream.avail_in == 0 && stream.avail_out > 0)
                break;
            if (stream.avail_out == 0) {
                const qsizetype done = qsizetype(stream.total_out);
                piece.output.resize(piece.output.size() + 64 * 1024);
                stream.next_out = reinterpret_cast<Bytef*>(piece.output.data()) + done;
                stream.avail_out = uInt(piece.output.size() - done);
            }
        }
        piece.output.resize(qsizetype(stream.total_out));
        piece.crc = crc32(0, reinterpret_cast<const Bytef*>(piece.input.constData()), uInt(piece.input.size()));
    }

    // A streamed entry as libzip sees it: a source of deflated data that can be opened, read once
    // and closed, and that knows its size and check sum once it has been read to its end.
    struct Stream {
        ZipWriter::Producer producer;
        std::optional<std::time_t> stamp;
        std::exception_ptr failure;
        zip_error_t error;

        // Pieces being deflated, in order; the first one's output is handed out next.
        std::deque<std::pair<std::shared_ptr<Piece>, std::future<void>>> pieces;
        QByteArray window;
        bool inputEnded = false;
        // The piece being handed out, and pieces handed out whose memory serves the next ones.
        std::shared_ptr<Piece> current;
        qsizetype outputOffset = 0;
        std::vector<std::shared_ptr<Piece>> spare;
        uLong crc = crc32(0, nullptr, 0);
        zip_uint64_t size = 0;
        bool finished = false;

        Stream() { zip_error_init(&error); }
        ~Stream() { zip_error_fini(&error); }
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

        // How many pieces are deflated at a time: one for each core (two to eight). The stream
        // makes the next piece while they are deflated, and waits only for the oldest.
        static size_t piecesAhead()
        {
            static const size_t count = std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 8);
            return count;
        }

        // Takes the next piece from the producer and starts deflating it.
        void startPiece()
        {
            std::shared_ptr<Piece> piece;
            if (spare.empty()) {
                piece = std::make_shared<Piece>();
            } else {
                piece = std::move(spare.back());
                spare.pop_back();
            }
            piece->window = window;
            piece->input.resize(PieceBytes);
            qsizetype filled = 0;
            while (filled < PieceBytes) {
                const qsizetype count = producer(piece->input.data() + filled, PieceBytes - filled);
                if (count <= 0) {
                    inputEnded = true;
                    break;
                }
                filled += count;
            }
            piece->input.resize(filled);
            piece->last = inputEnded;
            if (filled >= WindowBytes)
                window = piece->input.right(WindowBytes);
            else
                window = (window + piece->input).right(WindowBytes);
            // Deferred (deflated when its turn comes) where no thread can be started.
            pieces.emplace_back(
                piece, std::async(std::launch::async | std::launch::deferred, [piece] { deflatePiece(*piece); }));
        }

        zip_int64_t read(char* data, zip_int64_t length)
        {
            zip_int64_t written = 0;
            while (written < length) {
                if (current && outputOffset < current->output.size()) {
                    const qsizetype count
                        = std::min<qsizetype>(length - written, current->output.size() - outputOffset);
                    std::memcpy(data + written, current->output.constData() + outputOffset, size_t(count));
                    outputOffset += count;
                    written += count;
                    continue;
                }
                if (current)
                    spare.push_back(std::move(current));
                while (!inputEnded && pieces.size() < piecesAhead())
                    startPiece();
                if (pieces.empty()) {
                    finished = true;
                    break;
                }
                auto [piece, deflated] = std::move(pieces.front());
                pieces.pop_front();
                deflated.get(); // throws what the deflating threw
                crc = crc32_combine(crc, piece->crc, z_off_t(piece->input.size()));
                size += zip_uint64_t(piece->input.size());
                current = std::move(piece);
                outputOffset = 0;
            }
            return written;
        }

        static zip_int64_t callback(void* userdata, void* data, zip_uint64_t length, zip_source_cmd_t command)
        {
            Stream& stream = *static_cast<Stream*>(userdata);
            switch (command) {
            case ZIP_SOURCE_OPEN:
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_READ:
                try {
                    return stream.read(static_cast<char*>(data), zip_int64_t(length));
                } catch (...) {
                    // An exception must not cross libzip; commit() throws it once libzip has stopped.
                    stream.failure = std::current_exception();
                    zip_error_set(&stream.error, ZIP_ER_READ, EIO);
                    return -1;
                }
            case ZIP_SOURCE_STAT: {
                // The data comes deflated; its size and check sum are known after the last piece,
                // and libzip notes them after the data.
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
                stat->comp_method = ZIP_CM_DEFLATE;
                stat->valid |= ZIP_STAT_COMP_METHOD;
                if (stream.finished) {
                    stat->size = stream.size;
                    stat->crc = zip_uint32_t(stream.crc);
                    stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_CRC;
                }
                if (stream.stamp) {
                    stat->mtime = *stream.stamp;
                    stat->valid |= ZIP_STAT_MTIME;
                }
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&stream.error, data, length);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                    ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&stream.error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
            }
        }
    };

} // namespace

struct ZipWriter::Impl {
    QString target;
    QString partial;
    zip_t* archive = nullptr;
    std::optional<std::time_t> stamp;
    // What the sources point into; they must outlive the archive's close.
    std::list<QByteArray> buffers;
    std::list<Stream> streams;

    // The package beside the target, gone; a removal the system refuses leaves it.
    void removePartial() const noexcept
    {
        try {
            platform::removeFileAt(partial);
        } catch (const std::exception&) {
            // Something other than our package at its name stays for whoever put it there; the
            // failure that brought us here is the one to report.
        }
    }

    WorkbookError failure(const QString& reason) const
    {
        return WorkbookError(QStringLiteral("无法保存文件：%1（%2）").arg(target, reason));
    }

    zip_int64_t locate(const QString& entry) const
    {
        const QByteArray name = entry.toUtf8();
        zip_int64_t index = zip_name_locate(archive, name.constData(), ZIP_FL_ENC_GUESS);
        if (index < 0)
            index = zip_name_locate(archive, name.constData(), ZIP_FL_NOCASE | ZIP_FL_ENC_GUESS);
        return index;
    }

    // Puts the source under the entry's name, replacing an entry of that name; the archive owns
    // the source from then on.
    void put(const QString& entry, zip_source_t* source)
    {
        if (!source)
            throw failure(QString::fromUtf8(zip_strerror(archive)));
        zip_int64_t index = locate(entry);
        if (index >= 0) {
            if (zip_file_replace(archive, zip_uint64_t(index), source, 0) != 0) {
                zip_source_free(source);
                throw failure(QString::fromUtf8(zip_strerror(archive)));
            }
        } else {
            index = zip_file_add(archive, entry.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(source);
                throw failure(QString::fromUtf8(zip_strerror(archive)));
            }
        }
        // libzip drops a level given with the method the entry had in the template (and goes back
        // to its strongest level); the default method is deflate as well, and keeps the level.
        zip_stat_t original;
        zip_stat_init(&original);
        const bool wasDeflated = zip_stat_index(archive, zip_uint64_t(index), ZIP_FL_UNCHANGED, &original) == 0
            && (original.valid & ZIP_STAT_COMP_METHOD) && original.comp_method == ZIP_CM_DEFLATE;
        zip_set_file_compression(
            archive, zip_uint64_t(index), wasDeflated ? ZIP_CM_DEFAULT : ZIP_CM_DEFLATE, CompressionLevel);
        if (stamp)
            zip_file_set_mtime(archive, zip_uint64_t(index), *stamp, 0);
    }
};

ZipWriter::ZipWriter(const QString& targetPath, const QString& templatePath)
    : m_impl(std::make_unique<Impl>())
{
    Impl& impl = *m_impl;
    impl.target = targetPath;
    impl.partial = targetPath + QStringLiteral(".part");
    int flags = ZIP_CREATE | ZIP_TRUNCATE;
    try {
        platform::removeFileAt(impl.partial);
        if (!templatePath.isEmpty()) {
            // A template in the data folder is read only as the program's own file: a link put in its
            // place would copy another file of the account's into the working copy. A shipped one is
            // read where it is installed.
            const QFileInfo source(templatePath);
            const platform::Place place = source.absolutePath() == platform::dataFolderLocation()
                ? platform::Place::ShopFolder
                : platform::Place::InstalledWithProgram;
            const std::optional<QByteArray> bytes = platform::readFileAt(source.absoluteFilePath(), place);
            if (!bytes)
                throw impl.failure(QStringLiteral("模板文件不存在：%1").arg(templatePath));
            platform::writeFileAt(impl.partial, *bytes);
            flags = 0;
        }
    } catch (const platform::Refusal& refusal) {
        throw WorkbookError(refusal.text());
    } catch (const platform::FolderFileFailure& failure) {
        throw WorkbookError(failure.text());
    }
    int error = 0;
    impl.archive = zip_open(QFile::encodeName(impl.partial).constData(), flags, &error);
    if (!impl.archive) {
        impl.removePartial();
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        throw impl.failure(text);
    }
}

ZipWriter::~ZipWriter()
{
    if (m_impl->archive) {
        zip_discard(m_impl->archive);
        m_impl->removePartial();
    }
}

void ZipWriter::setBytes(const QString& entry, const QByteArray& bytes)
{
    const QByteArray& kept = m_impl->buffers.emplace_back(bytes);
    m_impl->put(entry, zip_source_buffer(m_impl->archive, kept.constData(), zip_uint64_t(kept.size()), 0));
}

void ZipWriter::setStream(const QString& entry, Producer producer)
{
    Stream& stream = m_impl->streams.emplace_back();
    stream.producer = std::move(producer);
    stream.stamp = m_impl->stamp;
    m_impl->put(entry, zip_source_function(m_impl->archive, &Stream::callback, &stream));
}

void ZipWriter::remove(const QString& entry)
{
    const zip_int64_t index = m_impl->locate(entry);
    if (index >= 0)
        zip_delete(m_impl->archive, zip_uint64_t(index));
}

int ZipWriter::position(const QString& entry) const { return int(m_impl->locate(entry)); }

void ZipWriter::setModificationTime(std::time_t stamp) { m_impl->stamp = stamp; }

void ZipWriter::commit()
{
    Impl& impl = *m_impl;
    // Before anything is written: the destructor discards the archive.
    platform::checkWriteTarget(impl.target);
    if (zip_close(impl.archive) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(impl.archive));
        for (const Stream& stream : impl.streams) {
            if (stream.failure)
                std::rethrow_exception(stream.failure); // the destructor discards the archive
        }
        throw impl.failure(reason);
    }
    impl.archive = nullptr;
    // Over the target as a written file goes there: a link at the name (a target the operator
    // chose) is replaced, a folder or a pipe refused, and the folder synced.
    try {
        platform::FolderFiles::holding(impl.target, platform::Place::ChosenByOperator)
            .moveOver(QFileInfo(impl.partial).fileName(), QFileInfo(impl.target).fileName());
    } catch (const platform::FolderFileFailure& failure) {
        impl.removePartial();
        throw impl.failure(QString::fromLocal8Bit(std::strerror(failure.error())));
    } catch (...) {
        impl.removePartial();
        throw;
    }
}

} // namespace office
