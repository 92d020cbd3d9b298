/*
 * Generates a small .xlsx workbook from hand-written XML and sees to it that the data folder holds
 * a copy. ensureOrderExportTemplate() keeps a file already there, otherwise tries the shipped one,
 * and has writeOrderExportTemplate() build one only when none is shipped. That function packs six
 * parts into a zip, each returned as bytes by its own helper. The parts refer to one another by
 * part path, relationship id and style index, so a change in one helper often needs a matching
 * change in another.
 */
#include "orders/OrderExportTemplate.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/ShippedFile.h"
#include "platform/office/Workbook.h"
#include "platform/office/ZipWriter.h"

#include <QFileInfo>
#include <vector>

namespace orders {

namespace {

    // Serves twice: as the namespace behind the r: prefix and, with a suffix such as /styles
    // appended, as a relationship's type, so it must not end in a slash.
    const QByteArray Relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray MainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

    // Fits element text and double-quoted attributes, as <, >, & and the double quote become
    // entities. Single quotes stay as they are, so the XML here must not use them around an
    // escaped value.
    QByteArray escaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }

    // Styles of the cells (see styles()).
    constexpr int TitleStyle = 1;
    // These values are zero-based positions among the xf entries of cellXfs. Position 0 is the
    // plain default, and inserting an xf before the end shifts the numbers after it.
    constexpr int HeadingStyle = 2;
    constexpr int TextStyle = 3;
    constexpr int DateTimeStyle = 4;
    constexpr int NumberStyle = 5;

    // A reader looks up the type of a part here. The .rels parts get theirs from their extension;
    // the workbook, sheet and styles need an Override by path, because plain application/xml would
    // not tell what they are.
    QByteArray contentTypes()
    {
        return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               "\n"
               R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
               R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
               R"(<Default Extension="xml" ContentType="application/xml"/>)"
               R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
               R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
               R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
               R"(</Types>)";
    }

    QByteArray rootRelationships()
    {
        return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               "\n"
               R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
               R"(<Relationship Id="rId1" Type=")"
            + Relationships + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)";
    }

    QByteArray workbook()
    {
        // The r:id must equal the Id that workbookRelationships() gives the worksheet; that link,
        // not sheetId, leads to the sheet's XML.
        return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               "\n<workbook xmlns=\""
            + MainNamespace + "\" xmlns:r=\"" + Relationships
            + R"("><bookViews><workbookView/></bookViews><sheets><sheet name=")" + escaped(OrderExportSheetName)
            + R"(" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    }

    QByteArray workbookRelationships()
    {
        // Targets are relative to the xl folder, since this part belongs to xl/workbook.xml. The
        // workbook does not mention rId2: the styles are found by their relationship type.
        return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               "\n"
               R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
               R"(<Relationship Id="rId1" Type=")"
            + Relationships
            + R"(/worksheet" Target="worksheets/sheet1.xml"/>)"
              R"(<Relationship Id="rId2" Type=")"
            + Relationships + R"(/styles" Target="styles.xml"/></Relationships>)";
    }

    // Style 1: the title; style 2: a column heading; styles 3 to 5: a data cell holding text, a
    // date and time, a number.
    QByteArray styles()
    {
        // Fonts, fills and borders are referred to by position. Excel reserves the first two
        // fills, none and gray125, so the heading's colour has to be fill 2; the heading xf
        // combines font 2, fill 2 and border 1. Number format 49 is the built-in text format, and
        // 164 is the first id open to custom formats. A count attribute has to follow when an
        // entry is added to its list.
        return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               "\n<styleSheet xmlns=\""
            + MainNamespace
            + R"("><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd hh:mm:ss"/></numFmts>)"
              R"(<fonts count="3">)"
              R"(<font><sz val="11"/><name val="宋体"/><charset val="134"/></font>)"
              R"(<font><b/><sz val="18"/><name val="黑体"/><charset val="134"/></font>)"
              R"(<font><b/><sz val="11"/><name val="宋体"/><charset val="134"/></font>)"
              R"(</fonts><fills count="3"><fill><patternFill patternType="none"/></fill>)"
              R"(<fill><patternFill patternType="gray125"/></fill>)"
              R"(<fill><patternFill patternType="solid"><fgColor rgb="FFDCE6F1"/><bgColor indexed="64"/></patternFill></fill>)"
              R"(</fills><borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>)"
              R"(<border><left style="thin"><color auto="1"/></left><right style="thin"><color auto="1"/></right>)"
              R"(<top style="thin"><color auto="1"/></top><bottom style="thin"><color auto="1"/></bottom><diagonal/></border>)"
              R"(</borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
              R"(<cellXfs count="6"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
              R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1">)"
              R"(<alignment horizontal="center" vertical="center"/></xf>)"
              R"(<xf numFmtId="0" fontId="2" fillId="2" borderId="1" xfId="0" applyFont="1" applyFill="1" applyBorder="1" applyAlignment="1">)"
              R"(<alignment horizontal="center" vertical="center"/></xf>)"
              R"(<xf numFmtId="49" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
              R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
              R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
              R"(</cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
              R"(</styleSheet>)";
    }

    // Prepares the columns and the heading row first, then sets them into the element order the
    // format prescribes, with cols before sheetData and mergeCells after it. Excel treats a sheet
    // with these out of order as damaged.
    QByteArray sheet()
    {
        // Column widths in characters, A to K.
        const int widths[] = { 20, 12, 10, 12, 10, 36, 16, 22, 15, 15, 48 };
        QByteArray columns = "<cols>";
        // The payment time is a date, amount and postage are numbers that add up; the other
        // columns default to text, so values typed later keep their leading zeros.
        const int columnStyles[] = { DateTimeStyle, TextStyle, NumberStyle, TextStyle, NumberStyle, TextStyle,
            TextStyle, TextStyle, TextStyle, TextStyle, TextStyle };
        // Columns count from 1 here, and %1 fills both min and max, so an entry covers a single
        // column: i = 2 gives column 3 (C) with width 10 and style 5. The bound 11 has to agree
        // with both arrays and with the number of headings. The style applies to cells that have
        // no entry of their own in sheetData.
        for (int i = 0; i < 11; ++i) {
            columns += QStringLiteral(R"(<col min="%1" max="%1" width="%2" style="%3" customWidth="1"/>)")
                           .arg(i + 1)
                           .arg(widths[i])
                           .arg(columnStyles[i])
                           .toUtf8();
        }
        columns += "</cols>";
        const QString lastColumn = office::columnLetters(11);
        QByteArray headings = R"(<row r="8" ht="20" customHeight="1">)";
        const QStringList names = orderExportHeadings();
        for (int i = 0; i < names.size(); ++i) {
            // For i = 0 this is cell A8 with the first heading. An inline string keeps the text in
            // the cell itself, so the package needs no shared string table.
            headings += R"(<c r=")" + (office::columnLetters(i + 1) + QStringLiteral("8")).toLatin1() + R"(" s=")"
                + QByteArray::number(HeadingStyle) + R"(" t="inlineStr"><is><t>)" + escaped(names.at(i))
                + "</t></is></c>";
        }
        headings += "</row>";
        // The title sits in A1, merged across to K7, which leaves row 8 for the headings. The
        // frozen pane ends below row 8 and scrolling starts at A9, so moving the headings means
        // changing the pane, the merge and the dimension together. In the page setup, fitToHeight
        // 0 leaves the number of pages down open while the width is held to one page.
        return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               "\n<worksheet xmlns=\""
            + MainNamespace + "\" xmlns:r=\"" + Relationships
            + R"("><sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><dimension ref="A1:)" + lastColumn.toLatin1()
            + R"(8"/><sheetViews><sheetView tabSelected="1" workbookViewId="0">)"
              R"(<pane ySplit="8" topLeftCell="A9" activePane="bottomLeft" state="frozen"/>)"
              R"(<selection pane="bottomLeft" activeCell="A9" sqref="A9"/></sheetView></sheetViews>)"
              R"(<sheetFormatPr defaultRowHeight="14.25"/>)"
            + columns + R"(<sheetData><row r="1" ht="24" customHeight="1"><c r="A1" s=")"
            + QByteArray::number(TitleStyle) + R"(" t="inlineStr"><is><t>)" + escaped(OrderExportSheetName)
            + "</t></is></c></row>" + headings + R"(</sheetData><mergeCells count="1"><mergeCell ref="A1:)"
            + lastColumn.toLatin1()
            + R"(7"/></mergeCells><pageMargins left="0.5" right="0.5" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
              R"(<pageSetup paperSize="9" orientation="landscape" fitToWidth="1" fitToHeight="0"/></worksheet>)";
    }

} // namespace

QStringList orderExportHeadings()
{
    // orderColumnHeaders() puts the key in front of this list, which moves 总金额 from index 2 to 3,
    // the value of AmountColumn. Reordering the list therefore also changes the query's headers,
    // while sheet() goes on giving widths and styles by position.
    return {
        QStringLiteral("订单付款时间"),
        QStringLiteral("收货人姓名"),
        QStringLiteral("总金额"),
        QStringLiteral("订单状态"),
        QStringLiteral("实付邮费"),
        QStringLiteral("宝贝标题"),
        QStringLiteral("买家会员名"),
        QStringLiteral("支付宝账号"),
        QStringLiteral("联系电话"),
        QStringLiteral("联系手机"),
        QStringLiteral("收货地址"),
    };
}

void writeOrderExportTemplate(const QString& path)
{
    // The styles come after the sheet, so that an export that adds a format to them can still
    // write them in their place (see office::XlsxTemplateWriter).
    const std::vector<std::pair<QString, QByteArray>> parts {
        { QStringLiteral("[Content_Types].xml"), contentTypes() },
        { QStringLiteral("_rels/.rels"), rootRelationships() },
        { QStringLiteral("xl/workbook.xml"), workbook() },
        { QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationships() },
        { QStringLiteral("xl/worksheets/sheet1.xml"), sheet() },
        { QStringLiteral("xl/styles.xml"), styles() },
    };
    office::ZipWriter package(path);
    // A fixed time stamp keeps the generated file the same from one build to the next.
    package.setModificationTime(1796947200); // 2026-12-12 00:00 UTC
    for (const auto& [name, bytes] : parts)
        package.setBytes(name, bytes);
    package.commit();
}

QString ensureOrderExportTemplate()
{
    const QString path = platform::dataPath(OrderExportTemplateName);
    // The operator's copy is read only as the program's own file: a link, pipe or folder put in its
    // place is refused here, before any reader opens it.
    if (platform::FolderFiles::dataFolder().holdsFile(OrderExportTemplateName))
        return path;
    // A failed copy is reported rather than hidden behind a freshly built template; only
    // NotShipped leaves the switch and goes on to the build.
    switch (platform::copyShippedFile(OrderExportTemplateName, path)) {
    case platform::ShippedCopy::Copied:
        return path;
    case platform::ShippedCopy::Failed:
        throw office::WorkbookError(
            QStringLiteral("无法复制模板文件：%1").arg(platform::resourcePath(OrderExportTemplateName)));
    case platform::ShippedCopy::NotShipped:
        break;
    }
    // Built under the same path that was checked above, so the next call finds the file and
    // returns early.
    writeOrderExportTemplate(path);
    return path;
}

} // namespace orders
