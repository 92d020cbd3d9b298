/*
 * Finds the tables of a worksheet and puts a table's name before the structured references in a
 * formula that lack one. sheetTables() follows the sheet's relationships to its table parts;
 * nameColumnsByHeader() adds header texts, some of which sharedTexts() can supply, to a table's
 * column names. withTableName() tests a bracket against those names, so they must be complete
 * before it runs: a bracket with an unknown name is copied unchanged. The SheetTable passed along
 * is all that links these steps.
 */
#include "platform/office/XlsxTables.h"

#include "platform/office/WorkbookReaders.h"
#include "platform/office/XlsxPackage.h"
#include "platform/office/XmlPullReader.h"

#include <QStringList>
#include <cstring>

namespace office::detail {

namespace {

    // A character of a name a bracket may follow: a table's ("订单[金额]"), a defined name's, or
    // the end of another bracket or a quoted sheet name ("'[1]Sheet'").
    bool continuesName(QChar c)
    {
        return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u']' || c == u'\'';
    }

    // The place after the bracket that opens at `open`, brackets inside it counted and a column
    // name's escapes ("'[") passed over; -1 when it does not close.
    qsizetype bracketEnd(const QString& formula, qsizetype open)
    {
        int depth = 0;
        for (qsizetype i = open; i < formula.size(); ++i) {
            const QChar c = formula.at(i);
            // The apostrophe escapes whatever follows it: in "[a']b]" the first "]" is skipped and
            // the bracket ends after the last one, at 6.
            if (c == u'\'')
                ++i;
            else if (c == u'[')
                ++depth;
            else if (c == u']' && --depth == 0)
                return i + 1;
        }
        // An apostrophe as the last character carries `i` past the end and also leads here.
        return -1;
    }

    // A column name as a formula escapes it ("'[", "']", "'#", "''") read plain.
    QString unescaped(QStringView text)
    {
        QString plain;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // An apostrophe that ends the text escapes nothing and is kept; "a'#b" reads "a#b".
            if (text.at(i) == u'\'' && i + 1 < text.size())
                ++i;
            plain += text.at(i);
        }
        return plain;
    }

    // Whether the bracket's inside refers to the table: a reference of its own or a special item
    // ("[#This Row],[金额]", "#Totals", "@金额"), or one of its columns.
    bool refersToTable(QStringView inside, const SheetTable& table)
    {
        // `inside` comes without its outer brackets, so "[[#This Row],[金额]]" still starts with "["
        // here.
        if (inside.startsWith(u'[') || inside.startsWith(u'#') || inside.startsWith(u'@'))
            return true;
        return table.columns.contains(unescaped(inside), Qt::CaseInsensitive);
    }

    // The cell reference "B12" as row and column; false for anything else.
    bool corner(const QString& text, int& row, int& column)
    {
        return parseCellReference(text.toLatin1().toStdString(), row, column);
    }

} // namespace

std::vector<SheetTable> sheetTables(const ZipReader& zip, const QString& sheetPath, const QString& fileName)
{
    std::vector<SheetTable> tables;
    const QString relsPath = relsPathFor(sheetPath);
    const std::optional<QByteArray> rels = zip.read(relsPath);
    if (!rels)
        return tables;
    pugi::xml_document relations;
    parseXml(relations, *rels, relsPath, fileName);
    for (const pugi::xml_node relation : child(relations, "Relationships").children()) {
        // An external target lies outside the package, so there is no part to read for it.
        if (!typeEndsWith(relation, "/table")
            || std::strcmp(relation.attribute("TargetMode").as_string(), "External") == 0)
            continue;
        const QString part = resolveTarget(sheetPath, QString::fromUtf8(relation.attribute("Target").as_string()));
        const std::optional<QByteArray> bytes = zip.read(part);
        if (!bytes)
            continue;
        pugi::xml_document document;
        parseXml(document, *bytes, part, fileName);
        const pugi::xml_node node = child(document, "table");
        SheetTable table;
        table.name = QString::fromUtf8(attribute(node, "displayName").as_string());
        if (table.name.isEmpty())
            table.name = QString::fromUtf8(attribute(node, "name").as_string());
        // "A3:D9" gives two corners; a range without a colon gives one, and the table is passed
        // over.
        const QStringList corners = QString::fromUtf8(attribute(node, "ref").as_string()).split(u':');
        if (table.name.isEmpty() || corners.size() != 2 || !corner(corners[0], table.firstRow, table.firstColumn)
            || !corner(corners[1], table.lastRow, table.lastColumn))
            continue;
        // A missing attribute counts as one header row.
        table.headerRow = attribute(node, "headerRowCount").as_int(1) != 0;
        for (const pugi::xml_node column : child(node, "tableColumns").children()) {
            if (std::strcmp(localName(column), "tableColumn") == 0)
                table.columns << decodeEscapes(QString::fromUtf8(attribute(column, "name").as_string()));
        }
        tables.push_back(std::move(table));
    }
    return tables;
}

std::map<quint32, QString> sharedTexts(
    const ZipReader& zip, const QString& path, const std::set<quint32>& wanted, const QString& fileName)
{
    std::map<quint32, QString> texts;
    // An empty `wanted` ends here, which the look at its last element further down relies on.
    const auto stream = wanted.empty() ? nullptr : zip.stream(path);
    if (!stream)
        return texts;
    quint32 item = 0;
    try {
        XmlPullReader xml(*stream);
        std::string text;
        bool inItem = false, inRun = false, collecting = false;
        for (XmlPullReader::Token token; (token = xml.next()) != XmlPullReader::Token::EndOfDocument;) {
            const int depth = xml.depth();
            if (token == XmlPullReader::Token::Text) {
                // The length is tested before a piece is added, so the text may pass the bound by
                // one piece. Four bytes are the most UTF-8 needs for a character.
                if (collecting && text.size() <= size_t(4 * MaxCellCharacters))
                    xml.appendText(text);
            } else if (token == XmlPullReader::Token::StartElement) {
                const std::string_view name = xml.name();
                if (depth == 2 && sameName(name, "si")) {
                    inItem = true;
                    text.clear();
                } else if (inItem && depth == 3 && sameName(name, "r")) {
                    inRun = true;
                } else if (inItem && sameName(name, "t") && (depth == 3 || (depth == 4 && inRun))) {
                    // An item's own text is at depth 3, a run's at depth 4 inside "r". A phonetic
                    // run's text is at depth 4 too, but `inRun` is false there, so it is left out.
                    collecting = wanted.count(item) > 0;
                }
            } else if (collecting && sameName(xml.name(), "t")) {
                collecting = false;
            } else if (depth == 3 && inRun) {
                inRun = false;
            } else if (depth == 2 && inItem) {
                inItem = false;
                if (wanted.count(item) > 0)
                    texts.emplace(item, decodeEscapes(QString::fromUtf8(text)));
                // The set is ordered, so its last element is the highest number: for items 2 and
                // 5, reading stops after the sixth item.
                if (item++ == *wanted.rbegin())
                    break;
            }
        }
    } catch (const XmlSyntaxError& error) {
        // Items count from 0, the message from 1.
        throw WorkbookError(
            damagedMessage(fileName, QStringLiteral("%1 第%2条").arg(path).arg(item + 1), error.description()));
    }
    return texts;
}

void nameColumnsByHeader(SheetTable& table, const QStringList& headerTexts)
{
    // The list grows as it is searched, so a header text repeated in another case is added once.
    for (const QString& text : headerTexts) {
        if (!text.isEmpty() && !table.columns.contains(text, Qt::CaseInsensitive))
            table.columns << text;
    }
}

QString withTableName(const QString& formula, const SheetTable& table)
{
    QString named;
    qsizetype i = 0;
    while (i < formula.size()) {
        const QChar c = formula.at(i);
        // A text or a quoted sheet name, whatever it holds, to its closing quote (doubled inside).
        if (c == u'"' || c == u'\'') {
            // In "a""b" the doubled quote is stepped over as a pair, so the text ends at the last
            // quote. A text that never closes runs to the end of the formula.
            qsizetype end = i + 1;
            while (end < formula.size()) {
                if (formula.at(end) == c && (end + 1 >= formula.size() || formula.at(end + 1) != c))
                    break;
                end += formula.at(end) == c ? 2 : 1;
            }
            end = std::min(end + 1, formula.size());
            named += QStringView(formula).mid(i, end - i);
            i = end;
            continue;
        }
        if (c != u'[') {
            named += c;
            ++i;
            continue;
        }
        const qsizetype end = bracketEnd(formula, i);
        // A bracket that never closes cannot be judged; the rest is copied as it stands.
        if (end < 0) {
            named += QStringView(formula).mid(i);
            break;
        }
        // Another workbook's number goes before a sheet's or a name's ("[1]Sheet1!A1", "[1]!Name").
        const bool afterName = i > 0 && continuesName(formula.at(i - 1));
        const bool beforeName = end < formula.size() && (continuesName(formula.at(end)) || formula.at(end) == u'!');
        // The length leaves out both outer brackets: "[金额]" at 0 ends at 4, so two characters from
        // 1 are looked up. "SUM([金额])" thus gets the name between "(" and "[".
        if (!afterName && !beforeName && refersToTable(QStringView(formula).mid(i + 1, end - i - 2), table))
            named += table.name;
        // The bracket is copied whole, so brackets nested in it never get a name of their own.
        named += QStringView(formula).mid(i, end - i);
        i = end;
    }
    return named;
}

} // namespace office::detail
