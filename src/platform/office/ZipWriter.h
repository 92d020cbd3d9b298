#pragma once

// Writes zip packages (.xlsx, .docx): a new one, or a copy of a template package with some entries
// replaced, added or dropped. Entries carried over from the template keep their bytes exactly,
// compressed data included; entries written here are deflated at level 3, which costs a fraction of
// the time of the strongest level for a file about a tenth larger. An entry can be given whole or
// as a stream that is asked for its bytes piece by piece while the package is written, so a large
// part never sits in memory; a stream's pieces are deflated on worker threads while the next ones
// are made (the stream itself is always asked on the thread that calls commit()).
// The package is written beside its target and renamed over it only when complete: a failure never
// leaves half a file under the target's name, and an older file there stays as it was.

#include <QByteArray>
#include <QString>
#include <ctime>
#include <functional>
#include <memory>

namespace office {

class ZipWriter {
public:
    // Fills `buffer` with the next piece of a streamed entry, at most `capacity` bytes, and returns
    // how many it wrote; 0 ends the entry. It may throw: commit() then throws that error.
    using Producer = std::function<qsizetype(char* buffer, qsizetype capacity)>;

    // A package for `targetPath`, empty or starting as a copy of `templatePath`. Nothing is written
    // to the target before commit(). Throws WorkbookError when the template is no zip archive or
    // the target's folder takes no file.
    explicit ZipWriter(const QString& targetPath, const QString& templatePath = QString());
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Entry names are matched as the package's reader matches them (case-blind when no exact match).
    void setBytes(const QString& entry, const QByteArray& bytes);
    void setStream(const QString& entry, Producer producer);
    void remove(const QString& entry);
    // Where the entry stands in the package's order (entries are written in that order, and a
    // stream is asked for its bytes when its turn comes); -1 when there is none.
    int position(const QString& entry) const;
    // The modification time of the entries set from now on; the current time otherwise. A fixed
    // time keeps a generated file the same from one build to the next.
    void setModificationTime(std::time_t stamp);

    // Writes the package under the target's name. Throws platform::WriteTargetRefused for a target
    // no writer may land on (platform::checkWriteTarget), WorkbookError (or what a stream threw);
    // the target is then as it was.
    void commit();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace office
