#pragma once

// The file an import reads, opened once. Whatever looks at the chosen file (the choice of a reader
// by its first bytes, the reader itself, the copy a calculation is made from) reads it through the
// one descriptor opened here, so a save or a swap of the name meanwhile cannot make them read two
// different files. It is opened before anything else looks at it, and refused at once when it is
// a file this process holds open already (the database, its log and shared memory, a backup being
// queried, the claim on the data folder): a reader's close would drop the process's locks on it.

#include <QByteArray>
#include <QString>
#include <memory>

namespace office {

class Workbook;

class WorkbookFile {
public:
    // Opens `path` for reading, links followed. Throws WorkbookError naming it when it is missing,
    // is no plain file, cannot be opened, or is a file this process holds open already.
    explicit WorkbookFile(const QString& path);
    ~WorkbookFile();
    WorkbookFile(WorkbookFile&& other) noexcept;
    WorkbookFile& operator=(WorkbookFile&&) = delete;
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;

    // The path as chosen, which every message names.
    const QString& path() const { return m_path; }
    int descriptor() const { return m_descriptor; }
    // A name that opens this same file again, whatever stands at path() meanwhile.
    QString openName() const;
    // Copies its bytes to a new file at `target` (which must not exist) through FolderFiles, for a
    // run's folder: a link at the name or at its folder's is refused, never written through, and
    // the copy does not wait for the disk. False when the copy could not be made; nothing of it is
    // left at `target` or beside it then.
    bool copyTo(const QString& target) const;

private:
    QString m_path;
    int m_descriptor = -1;
};

// Workbook::open for a file opened already: every read of it goes through its descriptor.
std::unique_ptr<Workbook> openWorkbook(const WorkbookFile& file);

// The package of `file` when it is an .xlsx encrypted with the default password, decrypted as
// openWorkbook decrypts it to read it: an .xlsx any spreadsheet program opens without asking.
// Empty for every other file. Throws WorkbookError as openWorkbook does.
QByteArray decryptedPackage(const WorkbookFile& file);

namespace detail {

    // The name a reader opens `path` by: the opened file's own (WorkbookFile::openName) while
    // Workbook::open reads that file on this thread, else `path` itself (a reader called by a test
    // or on a file of the program's own). Messages keep naming `path`.
    QString openName(const QString& path);

    // While one lives, openName(file.path()) on this thread leads to `file`.
    class ReadingFile {
    public:
        explicit ReadingFile(const WorkbookFile& file);
        ~ReadingFile();
        ReadingFile(const ReadingFile&) = delete;
        ReadingFile& operator=(const ReadingFile&) = delete;

    private:
        const WorkbookFile* m_previous;
    };

    // The descriptor of the file being read on this thread under `path`; -1 when none is.
    int openDescriptor(const QString& path);

} // namespace detail

} // namespace office
