// Any bytes as one part of an otherwise sound .xlsx package: the first byte chooses the part
// (workbook, its relationships, styles, shared strings or the sheet), the rest is its XML. The
// package is stored uncompressed, so the fuzzer works on the XML, not on the compression.

#include "FuzzInput.h"
#include "platform/office/MemoryWorkbook.h"

namespace {

const QByteArray RootRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
const QByteArray Workbook
    = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const QByteArray WorkbookRels
    = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";
const QByteArray Styles
    = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164"/></cellXfs></styleSheet>)";
const QByteArray Strings
    = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2" uniqueCount="2"><si><t>订单</t></si><si><r><t>a</t></r><r><t>b</t></r></si></sst>)";
const QByteArray Sheet
    = R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:C2"/><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" s="1"><v>46000</v></c></row><row r="2"><c r="C2" t="inlineStr"><is><t>x</t></is></c></row></sheetData></worksheet>)";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    fuzzing::startQt();
    QByteArray parts[] = { Workbook, WorkbookRels, Styles, Strings, Sheet };
    parts[data[0] % 5] = fuzzing::bytesOf(data + 1, size - 1);
    const QByteArray bytes = fuzzing::package({ { "_rels/.rels", RootRels }, { "xl/workbook.xml", parts[0] },
        { "xl/_rels/workbook.xml.rels", parts[1] }, { "xl/styles.xml", parts[2] }, { "xl/sharedStrings.xml", parts[3] },
        { "xl/worksheets/sheet1.xml", parts[4] } });
    const QString path = fuzzing::inputFile(bytes, "xlsx");
    try {
        fuzzing::readAllCells(*office::detail::readXlsx(path, size_t(256) << 20));
    } catch (const office::WorkbookError&) {
    }
    return 0;
}
