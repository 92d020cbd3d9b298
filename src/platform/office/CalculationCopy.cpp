#include "platform/office/CalculationCopy.h"

#include "platform/FolderFiles.h"
#include "platform/office/Workbook.h"
#include "platform/office/ZipWriter.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <memory>

namespace office {

namespace {

    const QByteArray Relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray MainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray Declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                   "\n";

    // The longest sheet name a spreadsheet program gives a sheet.
    constexpr qsizetype MaxSheetName = 31;

    bool holdableNames(const QStringList& names)
    {
        static const QRegularExpression Forbidden(QStringLiteral("[\\[\\]:*?/\\\\\\x00-\\x1f]"));
        QSet<QString> keys;
        for (const QString& name : names) {
            if (name.isEmpty() || name.size() > MaxSheetName || Forbidden.match(name).hasMatch())
                return false;
            const QString key = sheetNameKey(name);
            if (keys.contains(key))
                return false;
            keys.insert(key);
        }
        return !names.isEmpty();
    }

    // An empty workbook of the named sheets, the template the copy is filled into; its styles part
    // comes last, so that the formats the dates need can be added while the sheets are written.
    void writeEmptyWorkbook(const QString& path, const QStringList& names, bool date1904)
    {
        QByteArray types = Declaration
            + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
              R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
              R"(<Default Extension="xml" ContentType="application/xml"/>)"
              R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
              R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)";
        QByteArray sheets;
        QByteArray relations
            = Declaration + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QByteArray n = QByteArray::number(i + 1);
            types += R"(<Override PartName="/xl/worksheets/sheet)" + n
                + R"(.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)";
            sheets += R"(<sheet name=")" + names.at(i).toHtmlEscaped().toUtf8() + R"(" sheetId=")" + n
                + R"(" r:id="rId)" + n + R"("/>)";
            relations += R"(<Relationship Id="rId)" + n + R"(" Type=")" + Relationships
                + R"(/worksheet" Target="worksheets/sheet)" + n + R"(.xml"/>)";
        }
        types += "</Types>";
        relations += R"(<Relationship Id="rIdStyles" Type=")" + Relationships
            + R"(/styles" Target="styles.xml"/></Relationships>)";
        const QByteArray workbook = Declaration + "<workbook xmlns=\"" + MainNamespace + "\" xmlns:r=\"" + Relationships
            + "\">" + (date1904 ? R"(<workbookPr date1904="1"/>)" : "") + "<sheets>" + sheets + "</sheets></workbook>";
        const QByteArray styles = Declaration + "<styleSheet xmlns=\"" + MainNamespace
            + R"("><fonts count="1"><font><sz val="11"/><name val="宋体"/><charset val="134"/></font></fonts>)"
              R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
              R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
              R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
              R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
              R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";
        const QByteArray sheet
            = Declaration + "<worksheet xmlns=\"" + MainNamespace + "\"><sheetData></sheetData></worksheet>";

        ZipWriter package(path);
        package.setBytes(QStringLiteral("[Content_Types].xml"), types);
        package.setBytes(QStringLiteral("_rels/.rels"),
            Declaration
                + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                  R"(<Relationship Id="rId1" Type=")"
                + Relationships + R"(/officeDocument" Target="xl/workbook.xml"/></Relationships>)");
        package.setBytes(QStringLiteral("xl/workbook.xml"), workbook);
        package.setBytes(QStringLiteral("xl/_rels/workbook.xml.rels"), relations);
        for (qsizetype i = 0; i < names.size(); ++i)
            package.setBytes(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheet);
        package.setBytes(QStringLiteral("xl/styles.xml"), styles);
        package.commit();
    }

    // A date cell's value from the text the reading shows ("2024-05-03", "2024-05-03 10:30:00",
    // "10:30:00", hours past a day "255:10:10"); the text itself where it shows a form of its own
    // (a 12-hour clock, a Chinese date), which LibreOffice then reads as text. A time alone stands
    // on the date system's day 0, the 0th of January 1900 ("1900-01-00") as LibreOffice counts it.
    QVariant dateValue(const QString& text, bool date1904)
    {
        const QDate dayZero = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
        static const QRegularExpression Shown(
            QStringLiteral("^(?:(\\d{4})-(\\d{2})-(\\d{2}))? ?(?:(\\d+):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?)?$"));
        const QRegularExpressionMatch match = Shown.match(text);
        if (text.isEmpty() || !match.hasMatch())
            return text;
        QDate date = dayZero;
        if (match.hasCaptured(1)) {
            const int year = match.captured(1).toInt(), month = match.captured(2).toInt();
            const int day = match.captured(3).toInt();
            date = year == 1900 && month == 1 && day == 0 ? QDate(1899, 12, 30) : QDate(year, month, day);
            if (!date.isValid())
                return text;
            if (!match.hasCaptured(4))
                return date;
        }
        const int hours = match.captured(4).toInt();
        const QTime time(hours % 24, match.captured(5).toInt(), match.captured(6).toInt(),
            match.captured(7).leftJustified(3, QLatin1Char('0')).toInt());
        if (!time.isValid() || (match.hasCaptured(1) && hours >= 24))
            return text;
        return QDateTime(date.addDays(hours / 24), time);
    }

    // A cell of the reading as the copy holds it.
    QVariant cellValue(const Sheet& sheet, int row, int column, bool date1904)
    {
        const QString text = sheet.cellText(row, column);
        switch (sheet.cellKind(row, column)) {
        case CellKind::Empty:
            return {};
        case CellKind::Text:
            return text;
        case CellKind::Number: {
            bool ok = false;
            const double number = text.toDouble(&ok);
            return ok ? QVariant(number) : QVariant(text);
        }
        case CellKind::Boolean:
            return text == u"TRUE";
        case CellKind::Error:
            return QVariant::fromValue(CellError { text });
        case CellKind::Date:
            return dateValue(text, date1904);
        }
        return text;
    }

} // namespace

bool writeCalculationCopy(const Workbook& reading, const QString& path)
{
    const QStringList names = reading.sheetNames();
    if (!holdableNames(names) || !reading.formulas(names.first()))
        return false;
    const QString empty = path + QStringLiteral(".empty");
    writeEmptyWorkbook(empty, names, reading.date1904());
    // The empty workbook is the copy's scratch file beside it, in the calculation's folder of the
    // run's: it goes as every file of the program's folders goes, never through a link, and one
    // that cannot go is left for the run's folder to take with it.
    struct RemoveEmpty {
        QString path;
        ~RemoveEmpty()
        {
            try {
                platform::removeFileAt(path);
            } catch (const platform::PlantedAtName&) {
            } catch (const platform::FolderFileFailure&) {
            }
        }
    } removeEmpty { empty };

    XlsxTemplateWriter copy(empty);
    copy.countDatesAsLibreOffice();
    for (const QString& name : names) {
        const Sheet* sheet = reading.sheet(name);
        const std::vector<SheetFormula>* formulas = reading.formulas(name);
        if (!sheet || !formulas)
            return false;
        // A formula without a result may lie outside the cells the reading holds.
        const CellRange used = sheet->usedRange();
        int firstRow = used.isEmpty() ? 0 : used.firstRow;
        int lastRow = used.isEmpty() ? 0 : used.lastRow;
        int lastColumn = used.isEmpty() ? 0 : used.lastColumn;
        for (const SheetFormula& formula : *formulas) {
            firstRow = firstRow ? std::min(firstRow, formula.row) : formula.row;
            lastRow = std::max(lastRow, formula.row);
            lastColumn = std::max(lastColumn, formula.column);
        }
        if (firstRow == 0)
            continue;
        // The cells are asked for row by row, left to right, as the formulas are listed.
        auto next = std::make_shared<size_t>(0);
        const bool date1904 = reading.date1904();
        copy.setRows(name, firstRow, lastRow - firstRow + 1, lastColumn,
            [sheet, formulas, next, date1904](int row, int column) -> QVariant {
                while (*next < formulas->size()
                    && std::pair((*formulas)[*next].row, (*formulas)[*next].column) < std::pair(row, column))
                    ++*next;
                if (*next < formulas->size() && (*formulas)[*next].row == row && (*formulas)[*next].column == column)
                    return QVariant::fromValue(CellFormula { (*formulas)[*next].text });
                return cellValue(*sheet, row, column, date1904);
            });
    }
    copy.save(path);
    return true;
}

} // namespace office
