#include "platform/office/DocxFiller.h"

#include "platform/office/MemoryWorkbook.h"
#include "platform/office/Workbook.h"
#include "platform/office/XlsxPackage.h"
#include "platform/office/XmlPullReader.h"
#include "platform/office/ZipWriter.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace office {

namespace {

    const char* const MainNamespaces[] = {
        "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
        "http://purl.oclc.org/ooxml/wordprocessingml/main",
    };

    // Parts of the main document that hold text of their own, by the end of their relationship type.
    const char* const TextPartTypes[] = { "/header", "/footer", "/footnotes", "/endnotes" };

    // Elements of a run or paragraph that stand between two pieces of text: a placeholder never
    // continues across one, as it does not in the word processor's own search.
    const char* const Boundaries[] = { "tab", "br", "cr", "drawing", "pict", "object", "sym", "ptab", "noBreakHyphen",
        "softHyphen", "footnoteReference", "endnoteReference", "commentReference", "annotationRef", "fldChar",
        "instrText", "delText", "delInstrText", "separator", "continuationSeparator", "pgNum", "txbxContent" };

    struct StringWriter : pugi::xml_writer {
        QByteArray bytes;
        void write(const void* data, size_t size) override
        {
            bytes.append(static_cast<const char*>(data), qsizetype(size));
        }
    };

    // Walks one part and gathers its text: the text elements of each paragraph, cut into groups
    // at the boundaries, each group being where a placeholder can lie.
    class TextGroups {
    public:
        explicit TextGroups(const pugi::xml_node& root)
        {
            const std::string prefix = mainPrefix(root);
            m_text = prefix + "t";
            m_paragraph = prefix + "p";
            for (const char* name : Boundaries)
                m_boundaries.push_back(prefix + name);
            collect(root);
        }

        const std::vector<std::vector<pugi::xml_node>>& groups() const { return m_groups; }

    private:
        // "w:" for the usual documents; whatever prefix the part binds to the main namespace.
        static std::string mainPrefix(const pugi::xml_node& root)
        {
            for (const pugi::xml_node element : root.children()) {
                if (element.type() != pugi::node_element)
                    continue;
                for (const pugi::xml_attribute attribute : element.attributes()) {
                    for (const char* uri : MainNamespaces) {
                        if (std::strcmp(attribute.value(), uri) != 0)
                            continue;
                        if (std::strcmp(attribute.name(), "xmlns") == 0)
                            return {};
                        if (std::strncmp(attribute.name(), "xmlns:", 6) == 0)
                            return std::string(attribute.name() + 6) + ":";
                    }
                }
            }
            return "w:";
        }

        bool isBoundary(const char* name) const
        {
            return std::any_of(
                m_boundaries.begin(), m_boundaries.end(), [name](const std::string& b) { return b == name; });
        }

        void flush(std::vector<pugi::xml_node>& group)
        {
            if (!group.empty())
                m_groups.push_back(std::move(group));
            group.clear();
        }

        // Walks the elements in document order with a stack of its own: a part may nest as deep
        // as it likes without the walk running out of stack, and nesting no real document has is
        // refused. A paragraph's text forms groups of its own, apart from the text around it (a
        // paragraph in a text box inside another).
        void collect(const pugi::xml_node& root)
        {
            struct Level {
                pugi::xml_node next; // the next child to visit
                size_t group; // index in `open` of the group the level's text joins
                bool paragraph;
            };
            std::vector<std::vector<pugi::xml_node>> open(1);
            std::vector<Level> levels { { root.first_child(), 0, false } };
            while (!levels.empty()) {
                const pugi::xml_node node = levels.back().next;
                if (!node) {
                    if (levels.back().paragraph) {
                        flush(open.back());
                        open.pop_back();
                    }
                    levels.pop_back();
                    continue;
                }
                levels.back().next = node.next_sibling();
                if (node.type() != pugi::node_element)
                    continue;
                const size_t group = levels.back().group;
                const char* name = node.name();
                if (m_text == name) {
                    open[group].push_back(node);
                    continue;
                }
                if (levels.size() >= size_t(detail::MaxElementDepth))
                    throw DocumentError(QStringLiteral("元素嵌套超过%1层").arg(detail::MaxElementDepth));
                if (m_paragraph == name) {
                    flush(open[group]);
                    open.emplace_back();
                    levels.push_back({ node.first_child(), open.size() - 1, true });
                } else {
                    if (isBoundary(name))
                        flush(open[group]);
                    levels.push_back({ node.first_child(), group, false });
                }
            }
            flush(open.front());
        }

        std::string m_text;
        std::string m_paragraph;
        std::vector<std::string> m_boundaries;
        std::vector<std::vector<pugi::xml_node>> m_groups;
    };

    bool startsWithByteOrderMark(const QByteArray& xml)
    {
        return xml.startsWith("\xEF\xBB\xBF") || xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF");
    }

    // Puts `text` into the text element, line breaks and tabs as the run's own break and tab
    // elements between text elements.
    void setRunText(pugi::xml_node element, const QString& text)
    {
        const std::string name = element.name();
        const std::string prefix = name.substr(0, name.size() - 1);
        pugi::xml_node current = element;
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text.at(i) != QLatin1Char('\n') && text.at(i) != QLatin1Char('\t'))
                continue;
            while (pugi::xml_node child = current.first_child())
                current.remove_child(child);
            if (!current.attribute("xml:space"))
                current.append_attribute("xml:space");
            current.attribute("xml:space").set_value("preserve");
            current.append_child(pugi::node_pcdata).set_value(text.mid(start, i - start).toUtf8().constData());
            if (i == text.size())
                break;
            const char* separator = text.at(i) == QLatin1Char('\n') ? "br" : "tab";
            const pugi::xml_node mark = current.parent().insert_child_after((prefix + separator).c_str(), current);
            current = current.parent().insert_child_after(name.c_str(), mark);
            start = i + 1;
        }
    }

    // The package's main document part, as its relationships name it.
    QString mainDocumentPart(const detail::ZipReader& zip, const QString& path)
    {
        if (const auto rootRels = zip.read(QStringLiteral("_rels/.rels"))) {
            pugi::xml_document rels;
            detail::parseXml(rels, *rootRels, QStringLiteral("_rels/.rels"), path);
            for (const pugi::xml_node rel : detail::child(rels, "Relationships").children()) {
                if (detail::typeEndsWith(rel, "/officeDocument"))
                    return detail::resolveTarget(QString(), QString::fromUtf8(rel.attribute("Target").as_string()));
            }
        }
        return QStringLiteral("word/document.xml");
    }

} // namespace

DocxPage docxPage(const QString& path)
{
    const QString unreadable = QStringLiteral("不是可读取的Word文档：%1").arg(path);
    try {
        const detail::ZipReader zip(path);
        const QString mainPart = mainDocumentPart(zip, path);
        const auto bytes = zip.read(mainPart);
        if (!bytes)
            throw DocumentError(unreadable);
        pugi::xml_document document;
        detail::parseXml(document, *bytes, mainPart, path);
        // The body's own section properties close the document and hold its last section's page.
        const pugi::xml_node section
            = detail::child(detail::child(detail::child(document, "document"), "body"), "sectPr");
        const pugi::xml_node pgSz = detail::child(section, "pgSz");
        const DocxPage page { detail::attribute(pgSz, "w").as_int(), detail::attribute(pgSz, "h").as_int() };
        if (page.widthTwips > 0 && page.heightTwips > 0)
            return page;
    } catch (const WorkbookError&) {
        throw DocumentError(unreadable);
    }
    throw DocumentError(QStringLiteral("Word文档没有设定页面大小：%1").arg(path));
}

QString documentText(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\r')) {
            text += QLatin1Char('\n');
            if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n') || c == QLatin1Char('\t')) {
            text += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
            continue;
        } else if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
            text += c;
            text += value.at(++i);
        } else if (!c.isSurrogate()) {
            text += c;
        }
    }
    return text;
}

DocumentError::DocumentError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

struct DocxFiller::Match {
    qsizetype begin;
    qsizetype end;
    int replacement;
};

DocxFiller::DocxFiller(const std::vector<DocxReplacement>& replacements)
{
    for (const DocxReplacement& r : replacements) {
        if (r.placeholder.isEmpty())
            continue;
        const bool listed = std::any_of(m_replacements.begin(), m_replacements.end(),
            [&r](const DocxReplacement& other) { return other.placeholder == r.placeholder; });
        if (listed)
            continue;
        m_byFirstCharacter[r.placeholder.front()].push_back(int(m_replacements.size()));
        m_replacements.push_back({ r.placeholder, documentText(r.value) });
    }
    for (std::vector<int>& candidates : m_byFirstCharacter) {
        std::stable_sort(candidates.begin(), candidates.end(), [this](int a, int b) {
            return m_replacements[size_t(a)].placeholder.size() > m_replacements[size_t(b)].placeholder.size();
        });
    }
}

void DocxFiller::findMatches(const QString& text, std::vector<Match>& matches) const
{
    const QStringView view(text);
    for (qsizetype at = 0; at < view.size();) {
        const auto candidates = m_byFirstCharacter.constFind(view.at(at));
        std::optional<Match> found;
        if (candidates != m_byFirstCharacter.constEnd()) {
            for (int index : *candidates) {
                const QString& placeholder = m_replacements[size_t(index)].placeholder;
                if (view.mid(at).startsWith(placeholder)) {
                    found = Match { at, at + placeholder.size(), index };
                    break;
                }
            }
        }
        if (found) {
            matches.push_back(*found);
            at = found->end;
        } else {
            ++at;
        }
    }
}

QByteArray DocxFiller::fillPart(const QByteArray& xml, const QString& partName, int& replaced) const
{
    pugi::xml_document document;
    // Whitespace alone in a text element is text ("<w:t xml:space="preserve"> </w:t>").
    const pugi::xml_parse_result parsed = document.load_buffer(xml.constData(), size_t(xml.size()),
        pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single | pugi::parse_comments
            | pugi::parse_pi,
        pugi::encoding_auto);
    if (!parsed)
        throw DocumentError(QStringLiteral("%1：%2").arg(partName, QString::fromUtf8(parsed.description())));

    bool changed = false;
    std::vector<Match> matches;
    std::vector<qsizetype> starts;
    const TextGroups text = [&] {
        try {
            return TextGroups(document);
        } catch (const DocumentError& e) {
            throw DocumentError(QStringLiteral("%1：%2").arg(partName, e.message()));
        }
    }();
    for (const std::vector<pugi::xml_node>& group : text.groups()) {
        QString joined;
        starts.clear();
        for (const pugi::xml_node& element : group) {
            starts.push_back(joined.size());
            joined += QString::fromUtf8(element.text().get());
        }
        matches.clear();
        findMatches(joined, matches);
        if (matches.empty())
            continue;
        // Each element keeps its characters outside the placeholders; a value goes into the
        // element its placeholder starts in, at the placeholder's place.
        std::vector<QString> pieces(group.size());
        std::vector<bool> touched(group.size(), false);
        size_t element = 0;
        auto match = matches.begin();
        for (qsizetype at = 0; at < joined.size();) {
            while (element + 1 < group.size() && starts[element + 1] <= at)
                ++element;
            if (match != matches.end() && match->begin == at) {
                pieces[element] += m_replacements[size_t(match->replacement)].value;
                for (size_t e = element; e < group.size() && starts[e] < match->end; ++e)
                    touched[e] = true;
                at = match->end;
                ++match;
            } else {
                pieces[element] += joined.at(at);
                ++at;
            }
        }
        for (size_t e = 0; e < group.size(); ++e) {
            if (touched[e])
                setRunText(group[e], pieces[e]);
        }
        replaced += int(matches.size());
        changed = true;
    }
    if (!changed)
        return xml;
    // Written back in the encoding it was read in, which is the one its declaration names (a
    // word processor trusts the declaration), with its byte order mark when it had one. Latin-1
    // holds no Chinese value: such a part becomes UTF-8 and says so.
    pugi::xml_encoding encoding = parsed.encoding;
    if (encoding == pugi::encoding_latin1) {
        encoding = pugi::encoding_utf8;
        const pugi::xml_node declaration = document.first_child();
        if (declaration.type() == pugi::node_declaration && declaration.attribute("encoding"))
            declaration.attribute("encoding").set_value("UTF-8");
    }
    StringWriter writer;
    document.save(writer, "", pugi::format_raw | (startsWithByteOrderMark(xml) ? pugi::format_write_bom : 0), encoding);
    return writer.bytes;
}

int DocxFiller::fill(const QString& templatePath, const QString& targetPath) const
{
    if (!QFileInfo(templatePath).isFile())
        throw DocumentError(QStringLiteral("文件不存在：%1").arg(templatePath));
    std::optional<detail::ZipReader> zip;
    try {
        zip.emplace(templatePath);
    } catch (const WorkbookError&) {
        throw DocumentError(QStringLiteral("不是可读取的Word文档：%1").arg(templatePath));
    }

    int replaced = 0;
    try {
        // The main document, found through the package's relationships, and the parts it names
        // that hold text of their own.
        const QString mainPart = mainDocumentPart(*zip, templatePath);
        // Each part once, however many relationships name it and however they spell it: the
        // names are matched as the package's reader matches them, letter case aside, so parts are
        // told apart by the entry they find.
        QStringList parts { mainPart };
        QSet<qint64> entries { zip->entryIndex(mainPart) };
        const QString mainRelsPath = detail::relsPathFor(mainPart);
        if (const auto mainRels = zip->read(mainRelsPath)) {
            pugi::xml_document rels;
            detail::parseXml(rels, *mainRels, mainRelsPath, templatePath);
            for (const pugi::xml_node rel : detail::child(rels, "Relationships").children()) {
                const bool external = std::strcmp(rel.attribute("TargetMode").as_string(), "External") == 0;
                const bool holdsText = std::any_of(std::begin(TextPartTypes), std::end(TextPartTypes),
                    [&rel](const char* type) { return detail::typeEndsWith(rel, type); });
                if (holdsText && !external) {
                    const QString part
                        = detail::resolveTarget(mainPart, QString::fromUtf8(rel.attribute("Target").as_string()));
                    const qint64 entry = zip->entryIndex(part);
                    if (entry >= 0 && !entries.contains(entry)) {
                        entries.insert(entry);
                        parts << part;
                    }
                }
            }
        }

        ZipWriter package(targetPath, templatePath);
        for (const QString& part : parts) {
            const auto bytes = zip->read(part);
            if (!bytes) {
                if (part == mainPart)
                    throw DocumentError(QStringLiteral("不是可读取的Word文档：%1").arg(templatePath));
                continue;
            }
            const int before = replaced;
            QByteArray filled;
            try {
                filled = fillPart(*bytes, part, replaced);
            } catch (const DocumentError& e) {
                // e names the part and what is wrong in it.
                throw DocumentError(QStringLiteral("%1（%2）").arg(detail::damagedMessage(templatePath), e.message()));
            }
            if (replaced != before)
                package.setBytes(part, filled);
        }
        zip.reset();
        package.commit();
    } catch (const WorkbookError& e) {
        throw DocumentError(e.message());
    }
    return replaced;
}

} // namespace office
