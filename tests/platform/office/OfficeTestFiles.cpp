// Zip packages assembled part by part and raw byte files for the workbook tests.
#include "OfficeTestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>
#include <stdexcept>
#include <thread>
#include <zip.h>
#include <zlib.h>

namespace officetest {

// Builds small Office packages, raw files and process fixtures for the tests, and reads results
// back for comparison. `minimalXlsx` and `minimalDocx` return lists of named XML parts, which a
// test may alter before `writeZip` packs them through libzip. `writeZipWithRepeatedPart` writes
// the zip records by hand instead, so that a huge part costs little and its size can be misstated.
// Setup errors in the writers are thrown as `std::runtime_error`, while the checking helpers
// report through GoogleTest. No state is kept between calls beyond the files written.
void writeZip(const QString& path, const Parts& parts)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create zip");
    // libzip reads the buffers at close, so they must live until then.
    std::vector<QByteArray> keep;
    // Each copy shares its bytes with the caller's part, so a large part is not duplicated in
    // memory.
    keep.reserve(parts.size());
    for (const auto& [name, bytes] : parts) {
        keep.push_back(bytes);
        // The final 0 tells libzip not to free the buffer: it stays owned by `keep`.
        zip_source_t* source = zip_source_buffer(archive, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        // Without an overwrite flag, a name added twice is an error, so a duplicate in `parts`
        // throws here. The archive takes over the source only when the add succeeds; on failure it
        // is still ours to free.
        if (zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            throw std::runtime_error("cannot add zip entry");
        }
    }
    // Nothing is packed until this call: it reads all the buffers and writes the file, so an error
    // in writing shows up here and not at the adds.
    if (zip_close(archive) != 0)
        throw std::runtime_error("cannot write zip");
}

namespace {

    // Appends the low `bytes` bytes of `value`, lowest first: 0x0800 in two bytes becomes 00 08.
    // Higher bytes that do not fit the width are dropped.
    void putLittleEndian(QByteArray& out, quint64 value, int bytes)
    {
        // Fields wider than the value (several zero fields written at once) are padded with zeros:
        // a shift by 64 bits or more is undefined.
        for (int i = 0; i < bytes; ++i)
            out += char(i < 8 ? (value >> (8 * i)) & 0xFF : 0);
    }

    // Raw deflate of `input`, ended by a full flush (the blocks stand alone and may be repeated)
    // or by the final block.
    QByteArray deflateBlocks(z_stream& stream, const QByteArray& input, int flush)
    {
        // The stream is shared by successive calls, which continue one deflate stream; the pieces
        // must therefore be joined in the order they were produced, with `Z_FINISH` used for the
        // last one.
        QByteArray out;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
        // zlib counts its input in 32 bits, which is why callers pass about a megabyte at a time
        // and not the whole repeated part.
        stream.avail_in = uInt(input.size());
        char buffer[1 << 16];
        // A completely filled buffer means that deflate may hold more output, so it is called
        // again with the same flush value until some room is left over.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, qsizetype(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
        return out;
    }

} // namespace

// Lays the part out as head, whole blocks, then the leftover units with the tail. Each piece is
// deflated and checksummed once; sizes and the CRC of the whole are then computed from those of
// the pieces, because the zip header that carries them is written before the data.
void writeZipWithRepeatedPart(const QString& path, const Parts& parts, const QString& name, const QByteArray& head,
    const QByteArray& unit, quint64 count, const QByteArray& tail, std::optional<quint64> claimedSize)
{
    // The unit is gathered into blocks of about a megabyte, each deflated the same way.
    const quint64 perBlock = std::max<quint64>(1, (1 << 20) / std::max<qsizetype>(1, unit.size()));
    // With a unit of 10 bytes, 1048576 / 10 gives 104857 units per block. A count of 300000 then
    // makes 2 blocks and leaves 90286 units for the rest. The outer max keeps at least one unit
    // per block when the unit exceeds a megabyte, and the inner one avoids dividing by zero for an
    // empty unit.
    z_stream stream {};
    // Negative window bits select raw deflate without the zlib header and checksum, which is the
    // form a zip entry holds.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot deflate");
    // When `count` is below `perBlock` this is shorter than a full block, but then `blocks` is 0
    // and it never reaches the file. The lower limit of 1 only matters for a count of 0.
    const QByteArray block = unit.repeated(qsizetype(std::min(perBlock, std::max<quint64>(count, 1))));
    const quint64 blocks = count / perBlock;
    const QByteArray rest = unit.repeated(qsizetype(count % perBlock)) + tail;
    // These three calls must stay in this order on the one stream. A full flush ends on a byte
    // boundary and forgets earlier input, so the block's compressed bytes refer to nothing before
    // them and decode alike at each repetition; the rest closes the stream exactly once.
    const QByteArray headDeflated = deflateBlocks(stream, head, Z_FULL_FLUSH);
    const QByteArray blockDeflated = blocks ? deflateBlocks(stream, block, Z_FULL_FLUSH) : QByteArray();
    const QByteArray restDeflated = deflateBlocks(stream, rest, Z_FINISH);
    deflateEnd(&stream);
    const auto crcOf = [](const QByteArray& bytes) {
        return crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()));
    };
    uLong crc = crcOf(head);
    const uLong blockCrc = crcOf(block);
    // `crc32_combine` derives the checksum of two joined pieces from their checksums and the
    // second one's length, so the loop takes one step per block without going over its bytes
    // again.
    for (quint64 i = 0; i < blocks; ++i)
        crc = crc32_combine(crc, blockCrc, z_off_t(block.size()));
    crc = crc32_combine(crc, crcOf(rest), z_off_t(rest.size()));
    // For an empty tail, a head of 100 bytes and the 300000 units of 10 bytes above, this is 100 +
    // 2 * 1048570 + 902860 = 3000100.
    const quint64 size = quint64(head.size()) + blocks * quint64(block.size()) + quint64(rest.size());
    const quint64 compressed
        = quint64(headDeflated.size() + restDeflated.size()) + blocks * quint64(blockDeflated.size());
    // Without a claimed size both sizes go into 32-bit fields, where all ones is the zip64 marker
    // and so cannot stand for a real size. The check comes before the file is opened, so a refused
    // part leaves an existing file untouched.
    if (!claimedSize && (size >= 0xFFFFFFFFu || compressed >= 0xFFFFFFFFu))
        throw std::runtime_error("part too large for a zip without extensions");

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write file");
    // The central directory follows all entries in the file, so its records are gathered here
    // while the entries are written.
    QByteArray directory;
    quint32 entries = 0;
    // Writes one entry's local header and data and queues its central record. `writeData` must
    // write exactly `entryCompressed` bytes, since a reader finds the end of the data by that
    // number.
    const auto add = [&](const QString& entryName, quint16 method, uLong entryCrc, quint64 entryCompressed,
                         quint64 entrySize, bool zip64, const std::function<void()>& writeData) {
        const QByteArray nameBytes = entryName.toUtf8();
        // Taken before anything of the entry is written, as the central record has to point at the
        // local header and not at the data.
        const quint64 offset = quint64(file.pos());
        // The zip64 extension: both sizes in 64 bits, the 32-bit fields all ones.
        QByteArray extra;
        if (zip64) {
            putLittleEndian(extra, 0x0001, 2);
            // The length of what follows in the extension: two sizes of 8 bytes. The inflated size
            // comes first here, whereas in the 32-bit fields below the compressed one does.
            putLittleEndian(extra, 16, 2);
            putLittleEndian(extra, entrySize, 8);
            putLittleEndian(extra, entryCompressed, 8);
        }
        // The 26 bytes from the version needed to the extra field's length are the same in the
        // local header and the central record, so they are built once and used for both.
        QByteArray fields;
        putLittleEndian(fields, zip64 ? 45 : 20, 2); // version needed
        putLittleEndian(fields, 0x0800, 2); // names in UTF-8
        putLittleEndian(fields, method, 2);
        putLittleEndian(fields, 0, 4); // time and date
        putLittleEndian(fields, entryCrc, 4);
        putLittleEndian(fields, zip64 ? 0xFFFFFFFFu : entryCompressed, 4);
        putLittleEndian(fields, zip64 ? 0xFFFFFFFFu : entrySize, 4);
        putLittleEndian(fields, quint64(nameBytes.size()), 2);
        putLittleEndian(fields, quint64(extra.size()), 2);
        QByteArray local("PK\x03\x04", 4);
        file.write(local + fields + nameBytes + extra);
        writeData();
        QByteArray central("PK\x01\x02", 4);
        putLittleEndian(central, zip64 ? 45 : 20, 2); // made by
        central += fields;
        // Ten zero bytes in one call, the case for which `putLittleEndian` pads beyond 8 bytes.
        putLittleEndian(central, 0, 2 + 2 + 2 + 4); // comment, disk, attributes
        putLittleEndian(central, offset, 4);
        directory += central + nameBytes + extra;
        ++entries;
    };
    // A part that already has the name is left out, so the repeated part replaces it; if there is
    // none, the repeated part is simply added.
    for (const auto& [entryName, bytes] : parts) {
        if (entryName == name)
            continue;
        // Method 0 stores the bytes as they are, hence the same size twice.
        add(entryName, 0, crcOf(bytes), quint64(bytes.size()), quint64(bytes.size()), false,
            [&] { file.write(bytes); });
    }
    // Method 8 is deflate. A claimed size replaces only the inflated size; the compressed size and
    // the CRC remain the true ones. Giving one also switches the entry to the zip64 form, however
    // small the claim is.
    add(name, 8, crc, compressed, claimedSize.value_or(size), claimedSize.has_value(), [&] {
        file.write(headDeflated);
        for (quint64 i = 0; i < blocks; ++i)
            file.write(blockDeflated);
        file.write(restDeflated);
    });
    const quint64 directoryOffset = quint64(file.pos());
    QByteArray end("PK\x05\x06", 4);
    putLittleEndian(end, 0, 4); // disks
    // The count is written twice: the entries on this disk and those in the whole archive, which
    // are equal in a single-file zip.
    putLittleEndian(end, entries, 2);
    putLittleEndian(end, entries, 2);
    putLittleEndian(end, quint64(directory.size()), 4);
    putLittleEndian(end, directoryOffset, 4);
    putLittleEndian(end, 0, 2); // comment
    if (file.write(directory + end) != directory.size() + end.size())
        throw std::runtime_error("cannot write file");
}

// Replaces an existing file, and treats a short write as a failure just like a failed open.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write file");
}

// A file that cannot be opened reads as empty, without an error. `processRuns` and `descendants`
// count on this for a process whose /proc entry has gone.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The arguments are pasted in unescaped, so a test can pass broken XML on purpose. `cellXfs` has
// to be the whole element with its tags, `sharedStrings` only the content of the `sst` element,
// and `workbookPr` any elements to stand ahead of the sheet list.
Parts minimalXlsx(const QByteArray& sheetData, const QByteArray& cellXfs, const QByteArray& sharedStrings,
    const QByteArray& workbookPr)
{
    // Starts with a space, so it can be joined directly to a tag name.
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
    // The sheet's `rId1` is resolved through the workbook's relationships part below; the two must
    // agree or the sheet has no part.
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
    // The default holds one format, so that a cell without a style index, which means index 0,
    // still finds an entry.
    parts.emplace_back("xl/styles.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet" + ns + ">"
            + (cellXfs.isEmpty() ? QByteArray(R"(<cellXfs count="1"><xf numFmtId="0"/></cellXfs>)") : cellXfs)
            + "</styleSheet>");
    // Written even when there are no strings, because the content types and the relationships name
    // this part in every case.
    parts.emplace_back(
        "xl/sharedStrings.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst" + ns + ">" + sharedStrings + "</sst>");
    parts.emplace_back("xl/worksheets/sheet1.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet" + ns + "><sheetData>" + sheetData
            + "</sheetData></worksheet>");
    return parts;
}

// The content types and the relationships are built as strings left open at the end, so that a
// header or footer can append its own lines; their closing tags are added when the parts are put
// together.
Parts minimalDocx(const QByteArray& body, const QByteArray& header, const QByteArray& footer)
{
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // Declared on the root of the document, header, footer and style parts alike, so a fragment
    // can use these prefixes wherever it is placed.
    const QByteArray namespaces
        = R"( xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")"
          R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")"
          R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing")"
          R"( xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape")"
          R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006")"
          R"( xmlns:v="urn:schemas-microsoft-com:vml")"
          R"( xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main")";
    const QByteArray declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    const QByteArray type = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    QByteArray types = declaration
        + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
          R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
          R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
          R"(<Override PartName="/word/document.xml" ContentType=")"
        + type + R"(document.main+xml"/><Override PartName="/word/styles.xml" ContentType=")" + type
        + R"(styles+xml"/>)";
    QByteArray relationships = declaration
        + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
          R"(<Relationship Id="rId1" Type=")"
        + rel + R"(/styles" Target="styles.xml"/><Relationship Id="rId2" Type=")" + rel
        + R"(/image" Target="media/image1.png"/>)";
    QByteArray section;
    Parts extra;
    // A header needs four things that agree: its content type, a relationship, a reference by that
    // relationship's id in the section properties, and the part itself. The ids are fixed, so a
    // footer keeps `rId4` when there is no header.
    if (!header.isEmpty()) {
        types += R"(<Override PartName="/word/header1.xml" ContentType=")" + type + R"(header+xml"/>)";
        relationships += R"(<Relationship Id="rId3" Type=")" + rel + R"(/header" Target="header1.xml"/>)";
        section += R"(<w:headerReference w:type="default" r:id="rId3"/>)";
        extra.emplace_back("word/header1.xml", declaration + "<w:hdr" + namespaces + ">" + header + "</w:hdr>");
    }
    if (!footer.isEmpty()) {
        types += R"(<Override PartName="/word/footer1.xml" ContentType=")" + type + R"(footer+xml"/>)";
        // An absolute target, as some word processors write it.
        relationships += R"(<Relationship Id="rId4" Type=")" + rel + R"(/footer" Target="/word/footer1.xml"/>)";
        section += R"(<w:footerReference w:type="default" r:id="rId4"/>)";
        extra.emplace_back("word/footer1.xml", declaration + "<w:ftr" + namespaces + ">" + footer + "</w:ftr>");
    }
    Parts parts;
    parts.emplace_back("[Content_Types].xml", types + "</Types>");
    parts.emplace_back("_rels/.rels",
        declaration
            + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type=")"
            + rel + R"(/officeDocument" Target="word/document.xml"/></Relationships>)");
    parts.emplace_back("word/document.xml",
        declaration + "<w:document" + namespaces + "><w:body>" + body + "<w:sectPr>" + section
            + "</w:sectPr></w:body></w:document>");
    parts.emplace_back("word/_rels/document.xml.rels", relationships + "</Relationships>");
    parts.emplace_back("word/styles.xml",
        declaration + "<w:styles" + namespaces
            + R"(><w:style w:type="paragraph" w:styleId="P">)"
              R"(<w:name w:val="#数量#"/></w:style></w:styles>)");
    parts.emplace_back("word/media/image1.png", QByteArray("\x89PNG#数量#", 12));
    parts.insert(parts.end(), extra.begin(), extra.end());
    return parts;
}

QStringList docxParagraphs(const QByteArray& partXml)
{
    pugi::xml_document document;
    // `parse_ws_pcdata` keeps text made only of white space, which pugixml drops by default; a run
    // holding a single space would otherwise vanish from the paragraph. XML that fails to parse
    // gives a marker text, so a comparison fails with a readable reason.
    if (!document.load_buffer(partXml.constData(), size_t(partXml.size()), pugi::parse_default | pugi::parse_ws_pcdata))
        return { QStringLiteral("<not well-formed XML>") };
    QStringList paragraphs;
    // A `std::function`, since the lambda has to call itself by name.
    std::function<void(const pugi::xml_node&, QString&)> read = [&](const pugi::xml_node& parent, QString& text) {
        for (const pugi::xml_node node : parent.children()) {
            if (node.type() != pugi::node_element)
                continue;
            const char* name = node.name();
            if (std::strcmp(name, "w:p") == 0) {
                // The paragraph's place is taken before its content is read, so a paragraph nested
                // in a text box lands after it: outer "A" around a box with "B" gives "A", "B",
                // and "B" is not part of the outer text. The text is stored by index because
                // nested paragraphs grow the list meanwhile.
                const qsizetype at = paragraphs.size();
                paragraphs << QString();
                QString own;
                read(node, own);
                paragraphs[at] = own;
            } else if (std::strcmp(name, "w:t") == 0) {
                text += QString::fromUtf8(node.text().get());
            } else if (std::strcmp(name, "w:br") == 0) {
                text += QLatin1Char('\n');
            } else if (std::strcmp(name, "w:tab") == 0) {
                text += QLatin1Char('\t');
            } else {
                // Runs, tables, text boxes and other wrappers add nothing themselves; their
                // content counts towards the paragraph they stand in.
                read(node, text);
            }
        }
    };
    // Receives text that lies in no paragraph, and is then dropped.
    QString outside;
    read(document, outside);
    return paragraphs;
}

// Entries come in the archive's own order, so a comparison can cover the order too. An archive
// that cannot be opened gives an empty list.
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
        // The name in `stat` belongs to the archive, so it is copied into a QString before the
        // archive is discarded.
        entries.emplace_back(QString::fromUtf8(stat.name), bytes);
    }
    // Closes the archive without writing anything back.
    zip_discard(archive);
    return entries;
}

// Unpacks the whole archive on each call and returns the first entry with the name; a test looking
// at many entries does better to call `readZip` once.
QByteArray zipEntry(const QString& path, const QString& name)
{
    for (const auto& [entryName, bytes] : readZip(path)) {
        if (entryName == name)
            return bytes;
    }
    return {};
}

// Uses EXPECT, not ASSERT, so one run shows all the cells that differ, each with its row and
// column.
void expectCells(const office::Sheet& sheet, std::initializer_list<ExpectedCell> cells)
{
    for (const ExpectedCell& cell : cells) {
        EXPECT_EQ(sheet.cellText(cell.row, cell.column), QString::fromUtf8(cell.text))
            << cell.row << "," << cell.column;
        EXPECT_EQ(sheet.cellKind(cell.row, cell.column), cell.kind) << cell.row << "," << cell.column;
    }
}

void expectInOrder(const QByteArray& text, const QList<QByteArray>& pieces)
{
    qsizetype at = 0;
    for (const QByteArray& piece : pieces) {
        const qsizetype found = text.indexOf(piece, at);
        // A missing piece gives -1, which is below `at` and fails. The max then keeps the old
        // position, so the remaining pieces are still checked from there.
        EXPECT_GE(found, at) << piece.constData() << " in " << text.constData();
        at = std::max(at, found);
    }
}

QString fixturePath(const QString& name) { return QStringLiteral(QV_SOURCE_DIR "/tests/platform/fixtures/") + name; }

// Only `WorkbookError` counts as a refusal; an exception of another type passes through to the
// test.
QString refusal(const QString& file)
{
    try {
        office::Workbook::open(file);
    } catch (const office::WorkbookError& error) {
        return error.message();
    }
    ADD_FAILURE() << "opened without error: " << file.toStdString();
    return {};
}

// The script prints the rows as a JSON array of arrays, which carries line breaks and separators
// inside fields intact. File, encoding and separator are passed as arguments, without a shell, so
// they need no quoting.
QList<QStringList> csvRowsByPython(const QString& file, const QString& encoding, const QString& separator)
{
    QProcess python;
    // Debian's own Python: another one first on PATH may lack what a test needs.
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding=sys.argv[2]) as f:\n"
                           "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[3]))))\n"),
            file, encoding, separator });
    // The wait also returns false when Python could not be started, so that case is reported here
    // as well.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

bool processRuns(qint64 pid)
{
    const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    // "pid (name) state …": the name may hold anything but ends at the last parenthesis.
    const qsizetype state = stat.lastIndexOf(')') + 2;
    // An unreadable file has no parenthesis: the search gives -1 and `state` becomes 1, which the
    // first test rejects. For "7 (a) b) S 1" the last parenthesis is at 7 and the state letter at
    // 9.
    return state > 1 && state < stat.size() && stat.at(state) != 'Z';
}

// Polls up to 200 times at 50 ms, so about 10 seconds at most, and returns early once the process
// is gone. The last look decides, which also covers an end during the final sleep.
bool processEnds(qint64 pid)
{
    for (int i = 0; i < 200 && processRuns(pid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return !processRuns(pid);
}

void keepCalculationProfile(const QString& folder)
{
    const QByteArray buildId = "40\n";
    // ASSERT returns from this function only, so a caller goes on after the failure unless it
    // checks for one.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/user/extensions")));
    writeBytes(folder + QStringLiteral("/user/extensions/buildid"), buildId);
    // The line reads size, SHA-256 in hex, path relative to the folder; for the three bytes of
    // `buildId` it begins with "3 ". Both values are computed from the bytes just written, so
    // changing the build id keeps the list in step.
    writeBytes(folder + QStringLiteral("/kept-files"),
        QByteArray::number(buildId.size()) + ' ' + QCryptographicHash::hash(buildId, QCryptographicHash::Sha256).toHex()
            + " user/extensions/buildid\n");
}

// Only the rows: the surrounding workbook must declare the `ss` prefix and the style "day". Both
// rows have six cells of matching types except the last, a rich text in one and an error in the
// other. The rich text switches the default namespace to HTML, so `Sup` and `B` are HTML elements
// there.
QByteArray spreadsheetMlOrderRows()
{
    return R"(<Row><Cell><Data ss:Type="String">T001</Data></Cell>)"
           R"(<Cell ss:StyleID="day"><Data ss:Type="DateTime">2024-05-03T00:00:00.000</Data></Cell>)"
           R"(<Cell><Data ss:Type="Number">12</Data></Cell><Cell><Data ss:Type="Boolean">1</Data></Cell>)"
           R"(<Cell><Data ss:Type="Number">128.5</Data></Cell>)"
           R"(<Cell><ss:Data ss:Type="String" xmlns="http://www.w3.org/TR/REC-html40">面积 m<Sup>2</Sup> <B>加急</B></ss:Data></Cell></Row>)"
           R"(<Row><Cell><Data ss:Type="String">T002</Data></Cell>)"
           R"(<Cell ss:StyleID="day"><Data ss:Type="DateTime">1900-01-05T00:00:00.000</Data></Cell>)"
           R"(<Cell><Data ss:Type="Number">3</Data></Cell><Cell><Data ss:Type="Boolean">0</Data></Cell>)"
           R"(<Cell><Data ss:Type="Number">20</Data></Cell><Cell><Data ss:Type="Error">#N/A</Data></Cell></Row>)";
}

// Works on one pass over /proc: a process started later is not seen, nor one whose parent has
// ended and which was handed to another. Unlike `processRuns` it does not look at the state, so
// zombies are included.
std::vector<pid_t> descendants(pid_t pid)
{
    std::multimap<pid_t, pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t child = pid_t(entry.toInt(&number));
        const QByteArray stat = readBytes(QStringLiteral("/proc/%1/stat").arg(entry));
        // "pid (name) state ppid …": the name may hold anything but ends at the last parenthesis.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // Skips entries of /proc that are not process numbers, and processes that ended between
        // the listing and the read, whose empty stat splits into a single field.
        if (number && fields.size() > 1)
            children.emplace(pid_t(fields.at(1).toInt()), child);
    }
    std::vector<pid_t> found;
    // Walks down from `pid`, which is not itself in the result. If 10 has the children 11 and 12,
    // and 12 has 13, then 10 yields 11 and 12, and 12 yields 13.
    std::vector<pid_t> next { pid };
    while (!next.empty()) {
        const pid_t parent = next.back();
        next.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            found.push_back(it->second);
            next.push_back(it->second);
        }
    }
    return found;
}

} // namespace officetest
