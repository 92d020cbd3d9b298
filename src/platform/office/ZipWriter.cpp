#include "platform/office/ZipWriter.h"

#include "platform/office/Workbook.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <list>
#include <optional>
#include <zip.h>

namespace office {

namespace {

    // Measured on the sheet of 100,000 exported orders (71 MB of XML): level 3 deflates it in 40 % of
    // level 6's time for a file 9 % larger. Level 2 is a quarter faster again but 14 % larger than 3;
    // level 1 is slower than 3 on such sheets, level 4 slower and larger.
    constexpr zip_uint32_t CompressionLevel = 3;

    // A streamed entry as libzip sees it: a source that can be opened, read once and closed.
    struct Stream {
        ZipWriter::Producer producer;
        std::optional<std::time_t> stamp;
        std::exception_ptr failure;
        zip_error_t error;

        Stream() { zip_error_init(&error); }
        ~Stream() { zip_error_fini(&error); }
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;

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
                    return zip_int64_t(stream.producer(static_cast<char*>(data), qsizetype(length)));
                } catch (...) {
                    // An exception must not cross libzip; commit() throws it once libzip has stopped.
                    stream.failure = std::current_exception();
                    zip_error_set(&stream.error, ZIP_ER_READ, EIO);
                    return -1;
                }
            case ZIP_SOURCE_STAT: {
                // The size is not known before the last piece; libzip then notes it after the data.
                auto* stat = static_cast<zip_stat_t*>(data);
                zip_stat_init(stat);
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
    QFile::remove(impl.partial);
    int flags = ZIP_CREATE | ZIP_TRUNCATE;
    if (!templatePath.isEmpty()) {
        QFile source(templatePath);
        if (!source.copy(impl.partial))
            throw impl.failure(source.errorString());
        flags = 0;
    }
    int error = 0;
    impl.archive = zip_open(QFile::encodeName(impl.partial).constData(), flags, &error);
    if (!impl.archive) {
        QFile::remove(impl.partial);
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
        QFile::remove(m_impl->partial);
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
    if (zip_close(impl.archive) != 0) {
        const QString reason = QString::fromUtf8(zip_strerror(impl.archive));
        for (const Stream& stream : impl.streams) {
            if (stream.failure)
                std::rethrow_exception(stream.failure); // the destructor discards the archive
        }
        throw impl.failure(reason);
    }
    impl.archive = nullptr;
    if (std::rename(QFile::encodeName(impl.partial).constData(), QFile::encodeName(impl.target).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(impl.partial);
        throw impl.failure(reason);
    }
}

} // namespace office
