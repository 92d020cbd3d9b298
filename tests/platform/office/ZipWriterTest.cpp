// The zip writer: untouched entries copied byte for byte, deflated entries of any size, safe replacement.
#include "platform/office/ZipWriter.h"
#include "OfficeTestFiles.h"
#include "platform/office/Workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>
#include <zip.h>
#include <zlib.h>

using office::WorkbookError;
using office::ZipWriter;

namespace {

// What a zip holds of one entry beyond its content: the stored (compressed) bytes, the method,
// the time.
struct StoredEntry {
    QString name;
    QByteArray compressed;
    int method = 0;
    std::time_t mtime = 0;
};

std::vector<StoredEntry> storedEntries(const QString& path)
{
    std::vector<StoredEntry> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.comp_size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), ZIP_FL_COMPRESSED);
        zip_fread(file, bytes.data(), stat.comp_size);
        zip_fclose(file);
        entries.push_back({ QString::fromUtf8(stat.name), bytes, stat.comp_method, stat.mtime });
    }
    zip_discard(archive);
    return entries;
}

class ZipWriterTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A template of three entries, the middle one large enough to tell compression levels apart.
    QString makeTemplate()
    {
        QByteArray large;
        for (int i = 0; i < 20000; ++i)
            large += "<row r=\"" + QByteArray::number(i) + "\"><c><v>" + QByteArray::number(i * 7) + "</v></c></row>";
        const QString file = path(QStringLiteral("template.zip"));
        officetest::writeZip(file,
            { { QStringLiteral("first.xml"), "<first/>" }, { QStringLiteral("sheet.xml"), large },
                { QStringLiteral("last.xml"), "<last/>" } });
        return file;
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ZipWriterTest, ACopyKeepsUntouchedEntriesByteForByteAndInTheirPlace)
{
    const QString templateFile = makeTemplate();
    const QString output = path(QStringLiteral("out.zip"));
    ZipWriter package(output, templateFile);
    package.setBytes(QStringLiteral("SHEET.xml"), "<replaced/>"); // names match as the reader matches them
    package.setBytes(QStringLiteral("added.xml"), "<added/>");
    package.remove(QStringLiteral("last.xml"));
    package.commit();

    const auto before = storedEntries(templateFile);
    const auto after = storedEntries(output);
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0].name, "first.xml");
    EXPECT_EQ(after[0].compressed, before[0].compressed);
    EXPECT_EQ(after[0].mtime, before[0].mtime);
    EXPECT_EQ(after[1].name, "sheet.xml");
    EXPECT_EQ(after[2].name, "added.xml");
    const auto contents = officetest::readZip(output);
    EXPECT_EQ(contents[1].second, "<replaced/>");
    EXPECT_EQ(contents[2].second, "<added/>");
    EXPECT_FALSE(QFile::exists(output + QStringLiteral(".part")));
}

TEST_F(ZipWriterTest, WrittenEntriesAreDeflatedAtTheMiddleLevel)
{
    const QString templateFile = makeTemplate();
    const QByteArray large = officetest::readZip(templateFile)[1].second;
    // The template's own entries were deflated at libzip's default, the strongest level; the
    // same bytes written again come out a little larger, whether replaced or added, whole or streamed.
    const qsizetype strongest = storedEntries(templateFile)[1].compressed.size();
    const QString output = path(QStringLiteral("out.zip"));
    ZipWriter package(output, templateFile);
    package.setBytes(QStringLiteral("sheet.xml"), large);
    package.setBytes(QStringLiteral("copy.xml"), large);
    qsizetype offset = 0;
    package.setStream(QStringLiteral("streamed.xml"), [&large, &offset](char* buffer, qsizetype capacity) {
        const qsizetype count = std::min(capacity, large.size() - offset);
        std::memcpy(buffer, large.constData() + offset, size_t(count));
        offset += count;
        return count;
    });
    package.commit();

    const auto stored = storedEntries(output);
    ASSERT_EQ(stored.size(), 5u);
    for (const size_t i : { 1u, 3u, 4u }) {
        EXPECT_EQ(stored[i].method, ZIP_CM_DEFLATE) << i;
        EXPECT_GT(stored[i].compressed.size(), strongest) << stored[i].name.toStdString();
        EXPECT_LT(stored[i].compressed.size(), large.size() / 5) << stored[i].name.toStdString();
    }
    for (const auto& [name, bytes] : officetest::readZip(output)) {
        if (name != QLatin1String("first.xml") && name != QLatin1String("last.xml")) {
            EXPECT_EQ(bytes, large) << name.toStdString();
        }
    }
}

// A large streamed entry is deflated in pieces that join into one stream: whatever its size (none,
// ending on a piece's edge, several pieces and a part) and however little the stream gives at a
// time, it reads back whole and its check sum holds.
TEST_F(ZipWriterTest, AStreamedEntryOfAnySizeReadsBackWhole)
{
    struct Case {
        const char* name;
        qsizetype size;
        qsizetype step; // the most the stream gives at a time; 0: as much as asked for
    };
    const Case cases[] = {
        { "empty", 0, 0 },
        { "one piece exactly", 1024 * 1024, 0 },
        { "several pieces and a part", 3 * 1024 * 1024 + 12345, 0 },
        { "given in small bits", 2 * 1024 * 1024 + 7, 1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows that repeat with small changes, as a sheet's do, so that deflate finds matches
        // across the pieces' edges.
        QByteArray content;
        for (int i = 0; content.size() < c.size; ++i)
            content
                += "<row r=\"" + QByteArray::number(i) + "\"><c><v>" + QByteArray::number(i % 977) + "</v></c></row>";
        content.truncate(c.size);
        const QString output = path(QStringLiteral("streamed.zip"));
        ZipWriter package(output);
        qsizetype offset = 0;
        package.setStream(QStringLiteral("sheet.xml"), [&](char* buffer, qsizetype capacity) {
            const qsizetype count = std::min({ capacity, content.size() - offset, c.step > 0 ? c.step : capacity });
            std::memcpy(buffer, content.constData() + offset, size_t(count));
            offset += count;
            return count;
        });
        package.commit();

        int error = 0;
        zip_t* archive = zip_open(QFile::encodeName(output).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
        ASSERT_NE(archive, nullptr) << error;
        zip_stat_t stat;
        ASSERT_EQ(zip_stat_index(archive, 0, 0, &stat), 0);
        EXPECT_EQ(stat.comp_method, ZIP_CM_DEFLATE);
        EXPECT_EQ(qsizetype(stat.size), content.size());
        EXPECT_EQ(stat.crc, crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
        QByteArray bytes(content.size() + 1, Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, 0, 0);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(zip_fread(file, bytes.data(), zip_uint64_t(bytes.size())), zip_int64_t(content.size()));
        EXPECT_EQ(zip_fclose(file), 0);
        zip_discard(archive);
        bytes.truncate(content.size());
        EXPECT_TRUE(bytes == content);
        if (c.size > 1024 * 1024) {
            EXPECT_LT(stat.comp_size, zip_uint64_t(content.size() / 5));
        }
    }
}

TEST_F(ZipWriterTest, ANewPackageCarriesTheGivenTime)
{
    const QString output = path(QStringLiteral("new.zip"));
    {
        ZipWriter package(output);
        package.setModificationTime(1796947200);
        package.setBytes(QStringLiteral("a.xml"), "<a/>");
        package.setBytes(QStringLiteral("b/c.xml"), "<c/>");
        package.commit();
    }
    const QByteArray first = officetest::readBytes(output);
    const auto stored = storedEntries(output);
    ASSERT_EQ(stored.size(), 2u);
    for (const StoredEntry& entry : stored)
        EXPECT_EQ(entry.mtime, std::time_t(1796947200)) << entry.name.toStdString();

    ZipWriter again(output);
    again.setModificationTime(1796947200);
    again.setBytes(QStringLiteral("a.xml"), "<a/>");
    again.setBytes(QStringLiteral("b/c.xml"), "<c/>");
    again.commit();
    EXPECT_EQ(officetest::readBytes(output), first);
}

TEST_F(ZipWriterTest, AFailureLeavesTheOlderFileAsItWas)
{
    const QString templateFile = makeTemplate();
    const QString output = path(QStringLiteral("out.zip"));
    officetest::writeBytes(output, "the older file");
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* expectedMessage; // nullptr: the stream's own error
    };
    const Case cases[] = {
        { "a stream fails half way",
            [&] {
                ZipWriter package(output, templateFile);
                int calls = 0;
                package.setStream(QStringLiteral("sheet.xml"), [&calls](char* buffer, qsizetype) -> qsizetype {
                    if (++calls > 2)
                        throw std::runtime_error("the rows ran out");
                    std::memcpy(buffer, "<row/>", 6);
                    return 6;
                });
                package.commit();
            },
            nullptr },
        { "no commit",
            [&] {
                ZipWriter package(output, templateFile);
                package.setBytes(QStringLiteral("sheet.xml"), "<never/>");
            },
            "" },
        { "the template is no zip",
            [&] {
                officetest::writeBytes(path(QStringLiteral("text.zip")), "not a zip");
                ZipWriter package(output, path(QStringLiteral("text.zip")));
            },
            "无法保存文件" },
        { "the target's folder does not exist",
            [&] {
                ZipWriter package(path(QStringLiteral("missing/out.zip")), templateFile);
                package.commit();
            },
            "无法读写文件" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            EXPECT_STREQ(c.expectedMessage, "") << "no failure";
        } catch (const WorkbookError& error) {
            ASSERT_NE(c.expectedMessage, nullptr) << error.what();
            EXPECT_TRUE(error.message().startsWith(QString::fromUtf8(c.expectedMessage))) << error.what();
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(c.expectedMessage, nullptr);
            EXPECT_STREQ(error.what(), "the rows ran out");
        }
        EXPECT_EQ(officetest::readBytes(output), QByteArray("the older file"));
        EXPECT_EQ(
            QDir(m_dir.path()).entryList({ QStringLiteral("*.part*") }, QDir::Files | QDir::Hidden), QStringList());
    }
}
