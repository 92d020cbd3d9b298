#include "OfficeTestFiles.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>
#include <zip.h>

namespace officetest {

void writeZip(const QString& path, const Parts& parts)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create zip");
    // libzip reads the buffers at close, so they must live until then.
    std::vector<QByteArray> keep;
    keep.reserve(parts.size());
    for (const auto& [name, bytes] : parts) {
        keep.push_back(bytes);
        zip_source_t* source = zip_source_buffer(archive, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        if (zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            throw std::runtime_error("cannot add zip entry");
        }
    }
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write zip");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write file");
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

Parts minimalXlsx(const QByteArray& sheetData, const QByteArray& cellXfs, const QByteArray& sharedStrings,
    const QByteArray& workbookPr)
{
    const QByteArray ns = R"( xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Parts parts;
    parts.emplace_back("[Content_Types].xml",
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
        R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
        R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
        R"(<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
        R"(</Types>)");
    parts.emplace_back("_rels/.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type=")"
            + rel + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
    parts.emplace_back("xl/workbook.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook" + ns + " xmlns:r=\"" + rel + "\">" + workbookPr
            + R"(<sheets><sheet name="Data" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    parts.emplace_back("xl/_rels/workbook.xml.rels",
        R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type=")"
            + rel
            + R"(/worksheet" Target="worksheets/sheet1.xml"/>)"
              R"(<Relationship Id="rId2" Type=")"
            + rel
            + R"(/styles" Target="styles.xml"/>)"
              R"(<Relationship Id="rId3" Type=")"
            + rel
            + R"(/sharedStrings" Target="sharedStrings.xml"/>)"
              R"(</Relationships>)");
    parts.emplace_back("xl/styles.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet" + ns + ">"
            + (cellXfs.isEmpty() ? QByteArray(R"(<cellXfs count="1"><xf numFmtId="0"/></cellXfs>)") : cellXfs)
            + "</styleSheet>");
    parts.emplace_back(
        "xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst" + ns + ">" + sharedStrings + "</sst>");
    parts.emplace_back("xl/worksheets/sheet1.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet" + ns + "><sheetData>" + sheetData
            + "</sheetData></worksheet>");
    return parts;
}

std::vector<std::pair<QString, QByteArray>> readZip(const QString& path)
{
    std::vector<std::pair<QString, QByteArray>> entries;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (file) {
            zip_fread(file, bytes.data(), stat.size);
            zip_fclose(file);
        }
        entries.emplace_back(QString::fromUtf8(stat.name), bytes);
    }
    zip_discard(archive);
    return entries;
}

QByteArray zipEntry(const QString& path, const QString& name)
{
    for (const auto& [entryName, bytes] : readZip(path)) {
        if (entryName == name)
            return bytes;
    }
    return {};
}

void expectCells(const office::Sheet& sheet, std::initializer_list<ExpectedCell> cells)
{
    for (const ExpectedCell& cell : cells) {
        EXPECT_EQ(sheet.cellText(cell.row, cell.column), QString::fromUtf8(cell.text)) << cell.row << "," << cell.column;
        EXPECT_EQ(sheet.cellKind(cell.row, cell.column), cell.kind) << cell.row << "," << cell.column;
    }
}

void expectInOrder(const QByteArray& text, const QList<QByteArray>& pieces)
{
    qsizetype at = 0;
    for (const QByteArray& piece : pieces) {
        const qsizetype found = text.indexOf(piece, at);
        EXPECT_GE(found, at) << piece.constData() << " in " << text.constData();
        at = std::max(at, found);
    }
}

QString fixturePath(const QString& name) { return QStringLiteral(QV_SOURCE_DIR "/tests/platform/fixtures/") + name; }

} // namespace officetest
