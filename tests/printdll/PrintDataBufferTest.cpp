// The print library's data buffer: cells in wire form row by row, deep copies, saving to a file.
#include "printdll/PrintDataBuffer.h"
#include "printdll/Quillon.h"

#include "printdll/QuillonFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using quillon::PrintDataBuffer;

namespace {

// Checks the cell buffer on two levels: directly on PrintDataBuffer objects, then through the
// library's free functions, which fill the library's own buffer and save it to a file. The direct
// tests fix how added cells turn into wire bytes and rows and how they read back. The saving tests
// give the dialog script a file name before calling SaveToFile, then compare its result and the
// bytes on disk. Clearing puts the width back to one column, so a wider table sets it before
// adding cells.
PrintDataBuffer threeColumnExample()
{
    PrintDataBuffer buffer;
    buffer.setColumnCount(3);
    for (const char* cell : { "a", "b", "c", "1", "2", "3" })
        buffer.AddCell(cell);
    return buffer;
}

// Takes numbers because a hex escape in a string literal swallows the hex digits after it:
// "a\x07b" would read as the single escape 0x07b, not as 0x07 and then b.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}

// Limits the size of files this process writes, while it lives; a write past it fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // The default action of SIGXFSZ ends the process. Ignoring it before the limit drops lets
        // an oversized write return an error instead.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit drops; the hard one stays, so the destructor can raise the soft
        // limit again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back first, so no write meets the low limit with the signal's old action
        // in place.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace

TEST(PrintDataBufferTest, CellsBecomeTheWireFormRowByRow)
{
    PrintDataBuffer buffer = threeColumnExample();
    EXPECT_EQ(buffer.CopyText(),
        bytes({ 0x61, 0x07, 0x62, 0x07, 0x63, 0x08, 0x0D, 0x0A, 0x31, 0x07, 0x32, 0x07, 0x33, 0x08, 0x0D, 0x0A }));
    EXPECT_EQ(buffer.rowCount(), 2);

    QList<QByteArray> read;
    for (int i = 0; i < 8; ++i)
        read << buffer.NextCell();
    EXPECT_EQ(read, (QList<QByteArray> { "a", "b", "c", "1", "2", "3", "", "" }));
}

TEST(PrintDataBufferTest, ColumnCountDecidesWhereRowsEnd)
{
    struct Case {
        const char* name;
        int columns;
        std::vector<const char*> cells;
        QByteArray text;
        int rows;
    };
    // At width 2, x is followed by 0x07 and y, the second cell, by 0x08 CR LF; z opens a new row
    // with 0x07 and no row end, so rowCount stays 1. Widths of 0 and -3 act like 1.
    const Case cases[] = {
        { "an incomplete last row is kept but not counted", 2, { "x", "y", "z" }, "x\x07y\x08\r\nz\x07", 1 },
        { "one column after a clear: every cell a row", 1, { "x", "y" }, "x\x08\r\ny\x08\r\n", 2 },
        { "width 0: every cell a row", 0, { "x", "y" }, "x\x08\r\ny\x08\r\n", 2 },
        { "negative width: every cell a row", -3, { "x" }, "x\x08\r\n", 1 },
        { "a null cell is an empty cell", 2, { nullptr, "y" }, "\x07y\x08\r\n", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintDataBuffer buffer;
        buffer.setColumnCount(c.columns);
        for (const char* cell : c.cells)
            buffer.AddCell(cell);
        EXPECT_EQ(buffer.CopyText(), c.text);
        EXPECT_EQ(buffer.rowCount(), c.rows);
    }
}

TEST(PrintDataBufferTest, ClearEmptiesAndSetsOneColumn)
{
    PrintDataBuffer buffer = threeColumnExample();
    // Moves the read position off the start, so the readPos check below shows that Clear resets
    // it.
    buffer.NextCell();
    buffer.Clear();
    EXPECT_EQ(buffer.CopyText(), QByteArray());
    EXPECT_EQ(buffer.columnCount(), 1);
    EXPECT_EQ(buffer.rowCount(), 0);
    EXPECT_EQ(buffer.readPos(), 0);
    EXPECT_EQ(buffer.NextCell(), QByteArray());
}

// A cell is kept whole whatever bytes it holds and however long it is.
TEST(PrintDataBufferTest, SeparatorBytesAndLongCellsStayOneCell)
{
    const QByteArray bell("left\x07right");
    const QByteArray backspace("one\x08two");
    const QByteArray longCell(2000, 'x');
    PrintDataBuffer buffer;
    buffer.setColumnCount(3);
    for (const QByteArray& cell : { bell, backspace, longCell })
        buffer.AddCell(cell.constData());
    EXPECT_EQ(buffer.rowCount(), 1);
    EXPECT_EQ(buffer.NextCell(), bell);
    EXPECT_EQ(buffer.NextCell(), backspace);
    EXPECT_EQ(buffer.NextCell(), longCell);
    EXPECT_EQ(buffer.NextCell(), QByteArray());
}

// A copy stays as it was whatever happens to the original afterwards.
TEST(PrintDataBufferTest, CopiesAreDeep)
{
    PrintDataBuffer original = threeColumnExample();
    const PrintDataBuffer copy = original;
    original.Clear();
    // The original now holds one row starting with o; storage shared with the copy would show
    // below as one row instead of two.
    original.AddCell("other");
    EXPECT_EQ(copy.rowCount(), 2);
    EXPECT_EQ(copy.CopyText().left(1), QByteArray("a"));
}

class SaveToFileTest : public quillontest::QuillonFixture {
protected:
    QString home() const { return m_dir.path(); }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // An empty file reads as an empty array, so the marker keeps a file that is missing apart
        // from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

TEST_F(SaveToFileTest, WritesCellsFourBlanksApartAndRowsEndingInBlankCrLf)
{
    quillon::SetPrintDataWidth(3);
    for (const char* cell : { "a", "b", "c", "1", "2", "3" })
        quillon::AddPrintData(cell);
    const QString path = home() + QStringLiteral("/table.txt");
    dialogs.fileName(path);

    EXPECT_EQ(quillon::SaveToFile(), 1);
    const QByteArray written = read(path);
    // Each row is 3 one-byte cells, 2 gaps of 4 blanks, a closing blank and CR LF: 3 + 8 + 1 + 2 =
    // 14 bytes, and two rows make 28.
    EXPECT_EQ(written.size(), 28);
    EXPECT_EQ(written, QByteArray("a    b    c \r\n1    2    3 \r\n"));
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].dir, QStringLiteral("*.*"));
    EXPECT_EQ(dialogs.fileDialogs[0].filter, QStringLiteral("all files(*.*)"));
    EXPECT_FALSE(dialogs.fileDialogs[0].confirmOverwrite);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SaveToFileTest, OutcomesOfTheDialogAndTheFile)
{
    struct Case {
        const char* name;
        const char* fileName; // "" cancels the dialog
        bool existing;
        int result;
        QByteArray afterwards; // the file's content, "<unreadable>" when there is none
    };
    const Case cases[] = {
        { "an existing file is replaced without a question", "old.txt", true, 1, "漢 \r\n" },
        { "cancelled: nothing is written", "", false, 0, "<unreadable>" },
        { "a folder that does not exist: nothing written", "missing/x.txt", false, 0, "<unreadable>" },
    };
    // Added once, ahead of the loop. The cleared buffer is one column wide, so this cell is a
    // complete row and the saved text ends in blank CR LF.
    quillon::AddPrintData("漢");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home() + QLatin1Char('/') + QString::fromUtf8(c.fileName);
        if (c.existing) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("before");
        }
        // An answer serves one dialog, so a case that sets none gets a cancelled dialog even after
        // an earlier case named a file.
        if (*c.fileName)
            dialogs.fileName(path);
        EXPECT_EQ(quillon::SaveToFile(), c.result);
        EXPECT_EQ(read(path), *c.fileName ? c.afterwards : QByteArray("<unreadable>"));
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

// A write that fails half-way (here: past the process's file size limit, as on a full disk)
// returns 0 and leaves the file that was there untouched.
TEST_F(SaveToFileTest, AFailedWriteLeavesTheOldFileAsItWas)
{
    const QString path = home() + QStringLiteral("/old.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("before");
    }
    const QByteArray big(64 * 1024, 'x');
    quillon::AddPrintData(big.constData());
    dialogs.fileName(path);
    {
        // The 65536-byte cell is far past these 4096 bytes, so the save must fail. The block lifts
        // the limit before the test goes on.
        FileSizeLimit limit(4096);
        EXPECT_EQ(quillon::SaveToFile(), 0);
    }
    EXPECT_EQ(read(path), QByteArray("before"));
    // A partly written file left in the folder would appear here as a second name.
    EXPECT_EQ(QDir(home()).entryList(QDir::Files), QStringList { QStringLiteral("old.txt") });
}

TEST_F(SaveToFileTest, AnEmptyBufferWritesAnEmptyFile)
{
    const QString path = home() + QStringLiteral("/empty.txt");
    dialogs.fileName(path);
    EXPECT_EQ(quillon::SaveToFile(), 1);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(read(path), QByteArray());
}
