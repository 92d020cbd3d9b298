#include "LargeInputs.h"

#include "platform/office/ZipWriter.h"
#include "support/LittleEndian.h"

#include <QFile>
#include <cstring>

namespace fuzzing {

namespace {

    constexpr qsizetype Target = 200 * 1024;

    // `head`, then `unit` as many times as bring the whole to about 200 KB, then `tail`.
    QByteArray repeated(const QByteArray& head, const QByteArray& unit, const QByteArray& tail)
    {
        QByteArray out = head;
        const qsizetype count = std::max<qsizetype>(1, (Target - head.size() - tail.size()) / unit.size());
        out.reserve(head.size() + count * unit.size() + tail.size());
        for (qsizetype i = 0; i < count; ++i)
            out += unit;
        return out + tail;
    }

    // `open` that many times, then `middle`, then `close` as many times: nesting as deep as 200 KB
    // of the two takes.
    QByteArray nested(const QByteArray& head, const QByteArray& open, const QByteArray& middle, const QByteArray& close,
        const QByteArray& tail)
    {
        const qsizetype depth = (Target - head.size() - tail.size()) / (open.size() + close.size());
        QByteArray out = head;
        for (qsizetype i = 0; i < depth; ++i)
            out += open;
        out += middle;
        for (qsizetype i = 0; i < depth; ++i)
            out += close;
        return out + tail;
    }

    QByteArray utf16LE(const QByteArray& ascii)
    {
        QByteArray out("\xFF\xFE", 2);
        for (const char ch : ascii)
            out += QByteArray(1, ch) + '\0';
        return out;
    }

    const QByteArray PageHead = "<html><head><meta charset=\"utf-8\"></head><body><table>";
    const QByteArray PageTail = "</table></body></html>";
    const QByteArray XmlHead
        = "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
          "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">";
    const QByteArray XmlSheetHead = XmlHead + "<Worksheet ss:Name=\"S\"><Table>";
    const QByteArray XmlSheetTail = "</Table></Worksheet></Workbook>";

    // --- .xlsx: a package written with the program's own zip writer.

    const QByteArray MainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray RelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

    // A package of `sheets` sheets, each its own part holding `sheetXml`, and the shared strings.
    QByteArray xlsx(const QString& folder, const QString& name, const QByteArray& sheetXml, int sheets = 1,
        const QByteArray& sharedStrings = "<sst xmlns=\"" + MainNs + "\"/>")
    {
        QByteArray types
            = "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
              "content-types\"><Default Extension=\"rels\" ContentType=\"application/"
              "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
              "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
        QByteArray list, rels;
        for (int i = 1; i <= sheets; ++i) {
            const QByteArray n = QByteArray::number(i);
            types += "<Override PartName=\"/xl/worksheets/sheet" + n
                + ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
            list += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + RelNs + "/worksheet\" Target=\"worksheets/sheet" + n
                + ".xml\"/>";
        }
        rels += "<Relationship Id=\"rIdS\" Type=\"" + RelNs + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        const QString path = folder + QLatin1Char('/') + name;
        office::ZipWriter zip(path);
        zip.setBytes(QStringLiteral("[Content_Types].xml"), types + "</Types>");
        zip.setBytes(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "relationships\"><Relationship Id=\"rId1\" Type=\""
                + RelNs + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
        zip.setBytes(QStringLiteral("xl/workbook.xml"),
            "<?xml version=\"1.0\"?><workbook xmlns=\"" + MainNs + "\" xmlns:r=\"" + RelNs + "\"><sheets>" + list
                + "</sheets></workbook>");
        zip.setBytes(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
            "relationships\">"
                + rels + "</Relationships>");
        zip.setBytes(QStringLiteral("xl/sharedStrings.xml"), sharedStrings);
        for (int i = 1; i <= sheets; ++i)
            zip.setBytes(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i), sheetXml);
        zip.commit();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QByteArray sheetOf(const QByteArray& sheetData)
    {
        return "<?xml version=\"1.0\"?><worksheet xmlns=\"" + MainNs + "\"><sheetData>" + sheetData
            + "</sheetData></worksheet>";
    }

    // --- .xls: BIFF8 records in a compound file.

    using testsupport::u16;
    using testsupport::u32;
    using testsupport::wide;

    QByteArray record(quint16 type, const QByteArray& data) { return u16(type) + u16(quint16(data.size())) + data; }
    QByteArray bof(quint16 part) { return record(0x0809, u16(0x0600) + u16(part) + QByteArray(12, '\0')); }
    QByteArray eof() { return record(0x000A, {}); }

    // A workbook stream: the globals, a BOUNDSHEET per sheet, then each sheet's records.
    QByteArray workbookStream(const QByteArray& globals, const std::vector<QByteArray>& sheets)
    {
        const auto boundSheet = [](quint32 offset, int number) {
            const QString name = QStringLiteral("S%1").arg(number);
            return record(0x0085, u32(offset) + '\0' + '\0' + QByteArray(1, char(name.size())) + '\x01' + wide(name));
        };
        qsizetype size = bof(0x0005).size() + globals.size() + eof().size();
        for (size_t i = 0; i < sheets.size(); ++i)
            size += boundSheet(0, int(i + 1)).size();
        QByteArray head = bof(0x0005) + globals, parts;
        for (size_t i = 0; i < sheets.size(); ++i) {
            head += boundSheet(quint32(size + parts.size()), int(i + 1));
            parts += bof(0x0010) + sheets[i] + eof();
        }
        return head + eof() + parts;
    }

    // A compound file of 512-byte sectors holding the stream as "Workbook": the stream's sectors,
    // the directory, then the sectors of the allocation table, all listed in the header.
    QByteArray compoundFile(QByteArray stream)
    {
        stream.append(std::max<qsizetype>(0, 4096 - stream.size()), '\0');
        stream.append((512 - stream.size() % 512) % 512, '\0');
        const quint32 streamSectors = quint32(stream.size() / 512);
        const quint32 endOfChain = 0xFFFFFFFE, free = 0xFFFFFFFF, fatSector = 0xFFFFFFFD;
        quint32 fatSectors = 1;
        while (fatSectors * 128 < streamSectors + 1 + fatSectors)
            ++fatSectors;
        const quint32 directory = streamSectors, firstFat = streamSectors + 1;

        QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        header += QByteArray(16, '\0') + u16(0x3E) + u16(3) + u16(0xFFFE) + u16(9) + u16(6) + QByteArray(10, '\0');
        header += u32(fatSectors) + u32(directory) + u32(0) + u32(4096) + u32(endOfChain) + u32(0) + u32(endOfChain)
            + u32(0);
        for (quint32 i = 0; i < 109; ++i)
            header += u32(i < fatSectors ? firstFat + i : free);

        const auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
            QByteArray out = wide(name) + u16(0);
            out.append(64 - out.size(), '\0');
            out += u16(quint16((name.size() + 1) * 2)) + QByteArray(1, char(type)) + '\x01';
            out += u32(0xFFFFFFFF) + u32(0xFFFFFFFF) + u32(child) + QByteArray(36, '\0') + u32(start) + u32(size)
                + u32(0);
            return out;
        };
        QByteArray entries = entry(QStringLiteral("Root Entry"), 5, 1, endOfChain, 0)
            + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, quint32(stream.size()));
        entries.append(512 - entries.size(), '\0');

        QByteArray table;
        for (quint32 i = 0; i < streamSectors; ++i)
            table += u32(i + 1 < streamSectors ? i + 1 : endOfChain);
        table += u32(endOfChain);
        for (quint32 i = 0; i < fatSectors; ++i)
            table += u32(fatSector);
        table.append(fatSectors * 512 - table.size(), '\xFF');
        return header + stream + entries + table;
    }

    // Records of a sheet holding the same text-table entry in `cells` cells.
    QByteArray sharedTextCells(int cells)
    {
        QByteArray out;
        for (int i = 0; i < cells; ++i)
            out += record(0x00FD, u16(quint16(i / 200)) + u16(quint16(i % 200)) + u16(0) + u32(0));
        return out;
    }

    // A shared-string table of one text of `characters` characters, in CONTINUE records past the
    // first.
    QByteArray sharedStringTable(int characters)
    {
        QByteArray text = u16(quint16(characters)) + '\0' + QByteArray(characters, 'x');
        QByteArray first = u32(1) + u32(1) + text.left(8224 - 8);
        QByteArray out = record(0x00FC, first);
        for (qsizetype at = 8224 - 8; at < text.size(); at += 8223)
            out += record(0x003C, '\0' + text.mid(at, 8223));
        return out;
    }

} // namespace

std::vector<LargeInput> largeInputs(const QString& folder)
{
    std::vector<LargeInput> inputs;
    const auto add = [&](const char* name, const char* reader, QByteArray bytes) {
        inputs.push_back({ name, reader, std::move(bytes) });
    };

    // Separated text.
    add("csv-commas.csv", "csv", repeated("a", ",", "\r\n"));
    add("csv-quotes.csv", "csv", repeated("", "\"", ""));
    add("csv-doubled-quotes.csv", "csv", repeated("\"", "\"\"", "\"\r\n"));
    add("csv-line-breaks.csv", "csv", repeated("a\r\n", "\n", "b\r\n"));
    add("csv-carriage-returns.csv", "csv", repeated("a", "\r", "b"));
    add("csv-short-fields.csv", "csv", repeated("", "1,", "\r\n"));
    add("csv-separator-lines.csv", "csv", repeated("sep=;\r\n", "sep=;\r\n", ""));
    add("csv-byte-order-marks.csv", "csv",
        repeated("\xEF\xBB\xBF",
            "\xEF\xBB\xBF"
            "a,",
            "\r\n"));
    add("csv-unicode-text-tabs.csv", "csv", utf16LE(repeated("a", "\t", "\r\n")));
    add("csv-marketplace-formulas.csv", "csv", repeated("", "=\"0123\",", "\r\n"));

    // Web pages named .xls.
    add("html-ampersands.xls", "html", repeated(PageHead + "<tr><td>1</td>", "&", "<td>2</td></tr>" + PageTail));
    add("html-entity-run.xls", "html", repeated(PageHead + "<tr><td>", "&amp;", "</td></tr>" + PageTail));
    add("html-nested-tables.xls", "html", nested(PageHead, "<tr><td><table>", "x", "</table></td></tr>", PageTail));
    add("html-open-tags.xls", "html", repeated(PageHead, "<td", PageTail));
    add("html-cells.xls", "html", repeated(PageHead + "<tr>", "<td>1</td>", "</tr>" + PageTail));
    add("html-rows.xls", "html", repeated(PageHead, "<tr><td>1</td></tr>", PageTail));
    add("html-tables.xls", "html", repeated("<html><body>", "<table><tr><td>1</td></tr></table>", "</body></html>"));
    add("html-comments.xls", "html", repeated(PageHead + "<tr><td>", "<!--", "</td></tr>" + PageTail));

    // XML workbooks of the 2003 kind named .xls.
    add("sxml-nested-data.xls", "spreadsheetxml",
        nested(XmlSheetHead + "<Row><Cell><Data ss:Type=\"String\">", "<B>", "x", "</B>",
            "</Data></Cell></Row>" + XmlSheetTail));
    add("sxml-unclosed-data.xls", "spreadsheetxml",
        repeated(XmlSheetHead + "<Row><Cell><Data ss:Type=\"String\">", "<a>", "x"));
    add("sxml-unnamed-worksheets.xls", "spreadsheetxml", repeated(XmlHead, "<Worksheet/>", "</Workbook>"));
    add("sxml-named-worksheets.xls", "spreadsheetxml",
        repeated(XmlHead, "<Worksheet ss:Name=\"S\"><Table/></Worksheet>", "</Workbook>"));
    add("sxml-rows.xls", "spreadsheetxml",
        repeated(XmlSheetHead, "<Row><Cell><Data ss:Type=\"Number\">1</Data></Cell></Row>", XmlSheetTail));
    add("sxml-entity-run.xls", "spreadsheetxml",
        repeated(
            XmlSheetHead + "<Row><Cell><Data ss:Type=\"String\">", "&amp;", "</Data></Cell></Row>" + XmlSheetTail));
    add("sxml-nested-rows.xls", "spreadsheetxml", nested(XmlSheetHead, "<Row>", "", "</Row>", XmlSheetTail));

    // XML workbooks of the 2003 kind past 200 KB, whose cost grows with their size: 200,000 sheets
    // without names (2.4 MB) and elements nested 1,000,000 deep (7 MB) in a cell and in a table.
    add("sxml-200000-unnamed-worksheets.xls", "spreadsheetxml",
        XmlHead + QByteArray("<Worksheet/>").repeated(200000) + "</Workbook>");
    add("sxml-data-nested-1000000-deep.xls", "spreadsheetxml",
        XmlSheetHead + "<Row><Cell><Data ss:Type=\"String\">" + QByteArray("<B>").repeated(1000000) + "x"
            + QByteArray("</B>").repeated(1000000) + "</Data></Cell></Row>" + XmlSheetTail);
    add("sxml-table-nested-1000000-deep.xls", "spreadsheetxml",
        XmlSheetHead + QByteArray("<a>").repeated(1000000) + QByteArray("</a>").repeated(1000000) + XmlSheetTail);

    // A web page of tables nested 100,000 deep (3.3 MB): what each new table does to the tables
    // around it must not grow with their number.
    add("html-tables-nested-100000-deep.xls", "html",
        PageHead + QByteArray("<tr><td><table>").repeated(100000) + "x"
            + QByteArray("</table></td></tr>").repeated(100000) + PageTail);

    // Packages: the parts deflate to a fraction of their size, so each holds megabytes.
    add("xlsx-rows.xlsx", "xlsx", xlsx(folder, QStringLiteral("rows.xlsx"), sheetOf([] {
        QByteArray rows;
        for (int i = 1; i <= 100000; ++i)
            rows += "<row r=\"" + QByteArray::number(i) + "\"><c t=\"inlineStr\"><is><t>x</t></is></c></row>";
        return rows;
    }())));
    add("xlsx-nesting.xlsx", "xlsx",
        xlsx(folder, QStringLiteral("nesting.xlsx"),
            sheetOf("<row r=\"1\"><c t=\"inlineStr\"><is>" + QByteArray("<r>").repeated(1000000) + "<t>x</t>"
                + QByteArray("</r>").repeated(1000000) + "</is></c></row>")));
    add("xlsx-entity-run.xlsx", "xlsx",
        xlsx(folder, QStringLiteral("entities.xlsx"),
            sheetOf("<row r=\"1\"><c t=\"inlineStr\"><is><t>" + QByteArray("&amp;").repeated(1000000)
                + "</t></is></c></row>")));
    add("xlsx-sheets.xlsx", "xlsx",
        xlsx(folder, QStringLiteral("sheets.xlsx"),
            sheetOf("<row r=\"1\"><c t=\"inlineStr\"><is><t>x</t></is></c></row>"), 2000));
    add("xlsx-shared-text-cells.xlsx", "xlsx",
        xlsx(folder, QStringLiteral("shared.xlsx"), sheetOf([] {
            QByteArray rows;
            for (int i = 1; i <= 100000; ++i)
                rows += "<row r=\"" + QByteArray::number(i) + "\"><c t=\"s\"><v>0</v></c></row>";
            return rows;
        }()),
            1, "<sst xmlns=\"" + MainNs + "\"><si><t>" + QByteArray(32767, 'x') + "</t></si></sst>"));

    // Legacy .xls, read by the reader program.
    add("xls-sheets.xls", "xls",
        compoundFile(workbookStream({}, std::vector<QByteArray>(2500, record(0x0203, QByteArray(14, '\0'))))));
    add("xls-shared-text-cells.xls", "xls",
        compoundFile(workbookStream(sharedStringTable(32767), { sharedTextCells(16000) })));
    add("xls-numbers.xls", "xls", compoundFile(workbookStream({}, { [] {
        QByteArray cells;
        for (int i = 0; i < 12000; ++i)
            cells += record(0x0203, u16(quint16(i)) + u16(0) + u16(0) + QByteArray(8, '\0'));
        return cells;
    }() })));
    // Every cell a formula pointing to one shared formula of 8 KB, whose text grows by each of
    // its texts joined on: the formulas' text is bounded for the whole file, not by each cell.
    add("xls-shared-formula-cells.xls", "xls", compoundFile(workbookStream({}, { [] {
        const QByteArray text = QByteArray("\x17\xFF\x00", 3) + QByteArray(255, 'x');
        QByteArray tokens = text;
        while (tokens.size() + text.size() + 1 <= 8200)
            tokens += text + '\x08';
        QByteArray cells = record(0x0006,
            u16(0) + u16(0) + u16(0) + QByteArray(8, '\0') + u16(8) + u32(0) + u16(5) + '\x01' + u16(0) + u16(0));
        cells += record(0x04BC, u16(0) + u16(59) + '\0' + '\xFF' + '\0' + '\0' + u16(quint16(tokens.size())) + tokens);
        for (int i = 1; i < 6000; ++i)
            cells += record(0x0006,
                u16(quint16(i / 100)) + u16(quint16(i % 100)) + u16(0) + QByteArray(8, '\0') + u16(8) + u32(0) + u16(5)
                    + '\x01' + u16(0) + u16(0));
        return cells;
    }() })));
    // Text files at the size of the import's limits: .txt files of one line of a gigabyte, of
    // ASCII and of Chinese, refused as too long for a cell from their first megabytes, before any
    // look at their encoding through the whole file (named as workbooks, since the check takes
    // other .txt files for texts from the site);
    // a web page of 8 MB, one table of order rows, whose rows go into the sheet as they are
    // read; 2 MB of the same rows with a line of text above the grid at the end, which moves
    // every row and has the page read again. (The sanitized fuzz build takes these within its
    // limits at these sizes; the 50 MB page is measured in bench/.)
    inputs.push_back({ "txt-one-line-1GB.workbook.txt", "csv", QByteArray(1 << 20, 'a'), 1024 });
    inputs.push_back({ "txt-one-line-chinese-1GB.workbook.txt", "csv",
        QByteArray("\xE5\xBA\x97\xE9\x93\xBA\xE5\x85\xAC\xE5\x91\x8A").repeated(87381), 1024 });
    {
        QByteArray rows;
        qsizetype twoMegabytes = 0;
        for (int i = 0; rows.size() < (8 << 20); ++i) {
            rows += "<tr><td>S" + QByteArray::number(1000000 + i) + "</td><td>\xE5\xBC\xA0"
                + QByteArray::number(i % 977) + "</td><td>" + QByteArray::number(13800000000LL + i) + "</td><td>"
                + QByteArray::number(10 + i % 500) + ".5</td><td>2026-01-01 10:00:00</td></tr>\n";
            if (twoMegabytes == 0 && rows.size() >= (2 << 20))
                twoMegabytes = rows.size();
        }
        add("html-page-2MB-text-above-grid-at-end.xls", "html",
            PageHead + rows.first(twoMegabytes) + "</tr>合计" + PageTail);
        add("html-page-8MB.xls", "html", PageHead + rows + PageTail);
    }

    return inputs;
}

} // namespace fuzzing
