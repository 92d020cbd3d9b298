/*
 * Finds, copies or generates the word-processor template a carrier prints with, and pairs its
 * placeholders with the box texts. ensureWaybillTemplate tries the data folder, then the shipped
 * file, and last has writeWaybillTemplate build a package from the carrier definition. That
 * package is a set of XML strings in which document() puts each box's placeholders at the box's
 * place. waybillReplacements walks the same placeholder list, so a generated template holds the
 * texts that are replaced at printing.
 */
#include "waybill/WaybillTemplate.h"

#include "platform/DataFolder.h"
#include "platform/FolderFiles.h"
#include "platform/RunFolder.h"
#include "platform/ShippedFile.h"
#include "platform/office/Workbook.h"
#include "platform/office/ZipWriter.h"
#include "platform/ui/Desktop.h"
#include "waybill/WaybillSources.h"
#include "waybill/carriers/CarrierDefinition.h"
#include "waybill/carriers/Carriers.h"

#include <QFileInfo>
#include <optional>
#include <utility>

namespace waybill {

namespace {

    const QByteArray Declaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    const QByteArray Relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray MainNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    // The dot at the end is needed: contentTypes() appends document.main+xml and styles+xml
    // directly to it.
    const QByteArray DocumentType = "application/vnd.openxmlformats-officedocument.wordprocessingml.";

    // Escapes <, >, & and double quotes, so a placeholder such as <name> stays text and does not
    // become markup.
    QByteArray escaped(const QString& text) { return text.toHtmlEscaped().toUtf8(); }
    // Frame positions are written as whole twips, so a fractional place is rounded: 120.6 becomes
    // 121.
    QByteArray twips(double value) { return QByteArray::number(qRound(value)); }

    QByteArray contentTypes()
    {
        return Declaration
            + R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
              R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
              R"(<Default Extension="xml" ContentType="application/xml"/>)"
              R"(<Override PartName="/word/document.xml" ContentType=")"
            + DocumentType + R"(document.main+xml"/><Override PartName="/word/styles.xml" ContentType=")" + DocumentType
            + R"(styles+xml"/></Types>)";
    }

    QByteArray rootRelationships()
    {
        return Declaration
            + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type=")"
            + Relationships + R"(/officeDocument" Target="word/document.xml"/></Relationships>)";
    }

    // The target is relative to the folder of document.xml, hence styles.xml here and not
    // word/styles.xml.
    QByteArray documentRelationships()
    {
        return Declaration
            + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type=")"
            + Relationships + R"(/styles" Target="styles.xml"/></Relationships>)";
    }

    // 9 points, the size of the waybill window's boxes; no space between lines of a box.
    QByteArray styles()
    {
        return Declaration + "<w:styles xmlns:w=\"" + MainNamespace
            + R"("><w:docDefaults><w:rPrDefault><w:rPr>)"
              R"(<w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:eastAsia="宋体" w:cs="Arial"/>)"
              R"(<w:sz w:val="18"/><w:szCs w:val="18"/><w:lang w:val="en-US" w:eastAsia="zh-CN"/></w:rPr></w:rPrDefault>)"
              R"(<w:pPrDefault><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/></w:pPr>)"
              R"(</w:pPrDefault></w:docDefaults><w:style w:type="paragraph" w:default="1" w:styleId="Normal">)"
              R"(<w:name w:val="Normal"/><w:qFormat/></w:style></w:styles>)";
    }

    // A paragraph in a frame whose top left corner is at the box's place on the page, one line per
    // text; the frame is as wide as its text, so a value is never broken over lines.
    QByteArray framedParagraph(const BoxGeometry& box, const QStringList& lines)
    {
        QByteArray runs;
        for (const QString& line : lines) {
            // Empty runs mean the first line, so breaks stand only between lines: three lines get
            // two breaks.
            if (!runs.isEmpty())
                runs += "<w:r><w:br/></w:r>";
            // Without xml:space="preserve" a reader may drop blanks at the ends of the text, and
            // the placeholder would no longer match.
            runs += R"(<w:r><w:t xml:space="preserve">)" + escaped(line) + "</w:t></w:r>";
        }
        // Leaving out the w:w attribute is what lets the frame take its text's width.
        return R"(<w:p><w:pPr><w:framePr w:wrap="around" w:hAnchor="page" w:vAnchor="page" w:x=")" + twips(box.left)
            + R"(" w:y=")" + twips(box.top) + R"("/></w:pPr>)" + runs + "</w:p>";
    }

    QByteArray document(const CarrierDefinition& carrier)
    {
        QByteArray body;
        // Box by box in layout order, each box's placeholders (the pieces of an address) in the
        // order of replacement.
        for (const WaybillField& field : carrier.fields) {
            QStringList lines;
            for (const Placeholder& placeholder : carrier.placeholders) {
                if (placeholder.field == field.name)
                    lines << placeholder.text;
            }
            if (!lines.isEmpty())
                body += framedParagraph(field.design, lines);
        }
        // A placeholder whose field the carrier does not define has no box to stand in. It goes
        // into an ordinary paragraph after the frames, so it is still in the document to be
        // replaced.
        for (const Placeholder& placeholder : carrier.placeholders) {
            if (!carrier.field(placeholder.field))
                body += "<w:p><w:r><w:t>" + escaped(placeholder.text) + "</w:t></w:r></w:p>";
        }
        // The page is the waybill picture, without margins, so a frame's place is its box's.
        const QSize page = carrier.pictureBoxTwips;
        // Portrait is the format's default, so only a page wider than it is high names its
        // orientation.
        const QByteArray orientation = page.width() > page.height() ? R"( w:orient="landscape")" : "";
        // w:sectPr has to stay the last element of w:body; new content belongs before it.
        return Declaration + "<w:document xmlns:w=\"" + MainNamespace + "\" xmlns:r=\"" + Relationships + "\"><w:body>"
            + body + R"(<w:p/><w:sectPr><w:pgSz w:w=")" + QByteArray::number(page.width()) + R"(" w:h=")"
            + QByteArray::number(page.height()) + "\"" + orientation
            + R"(/><w:pgMar w:top="0" w:right="0" w:bottom="0" w:left="0" w:header="0" w:footer="0" w:gutter="0"/>)"
              R"(</w:sectPr></w:body></w:document>)";
    }

} // namespace

void writeWaybillTemplate(const CarrierDefinition& carrier, const QString& path)
{
    // These part names are repeated in contentTypes() and in the targets of the two relationship
    // parts. Renaming one here alone would leave a package whose parts cannot be found.
    const std::vector<std::pair<QString, QByteArray>> parts {
        { QStringLiteral("[Content_Types].xml"), contentTypes() },
        { QStringLiteral("_rels/.rels"), rootRelationships() },
        { QStringLiteral("word/document.xml"), document(carrier) },
        { QStringLiteral("word/_rels/document.xml.rels"), documentRelationships() },
        { QStringLiteral("word/styles.xml"), styles() },
    };
    try {
        office::ZipWriter package(path);
        // A fixed time stamp keeps the generated file the same from one build to the next.
        package.setModificationTime(1796947200); // 2026-12-12 00:00 UTC
        for (const auto& [name, bytes] : parts)
            package.setBytes(name, bytes);
        package.commit();
    } catch (const office::WorkbookError& e) {
        // A failed write leaves as office::DocumentError, the type ensureWaybillTemplate also
        // throws for a failed copy, so a caller can handle both alike.
        throw office::DocumentError(e.message());
    }
}

QString waybillTemplatePath(const CarrierDefinition& carrier) { return platform::dataPath(carrier.templateFileName()); }

QString waybillWorkingCopyPath() { return platform::accountPath(WaybillWorkingCopyName); }

QString ensureWaybillTemplate(const CarrierDefinition& carrier)
{
    const QString path = waybillTemplatePath(carrier);
    // The operator's copy is read only as the program's own file: a link, pipe or folder put in its
    // place is refused here, before any reader opens it.
    if (platform::FolderFiles::dataFolder().holdsFile(carrier.templateFileName()))
        return path;
    // Only NotShipped goes on to generating. A failed copy stops with an error, so a shipped
    // template is not silently replaced by a generated one.
    switch (platform::copyShippedFile(carrier.templateFileName(), path)) {
    case platform::ShippedCopy::Copied:
        return path;
    case platform::ShippedCopy::Failed:
        throw office::DocumentError(
            QStringLiteral("无法复制模板文件：%1").arg(platform::resourcePath(carrier.templateFileName())));
    case platform::ShippedCopy::NotShipped:
        break;
    }
    // The generated file goes into the data folder, where later calls find it and return it with
    // any changes the operator has made since.
    writeWaybillTemplate(carrier, path);
    return path;
}

QString templateToLayOutAhead(const CarrierDefinition& carrier)
{
    // The same order as in ensureWaybillTemplate, but nothing is copied or generated; an empty
    // result means that neither file exists yet.
    for (const QString& path : { waybillTemplatePath(carrier), platform::resourcePath(carrier.templateFileName()) }) {
        if (QFileInfo::exists(path))
            return path;
    }
    return {};
}

void startOfficeForTemplatePrints(db::Database& database)
{
    std::optional<SenderDefaults> defaults;
    try {
        defaults = readSenderDefaults(database);
    } catch (const std::exception&) {
        // Starting the engine early is only a head start, so a database error is dropped here and
        // the engine is simply not started.
        return;
    }
    if (!defaults)
        return;
    for (const CarrierDefinition* carrier : carriers::allCarriers()) {
        if (templateModeSelected(*defaults, *carrier)) {
            ui::startOfficeEngine(nullptr, {}, templateToLayOutAhead(*carrier));
            // Stops at the first carrier in template mode: with several of them, only the first
            // one's template is handed over, and with none the engine is not started.
            return;
        }
    }
}

std::vector<office::DocxReplacement> waybillReplacements(
    const CarrierDefinition& carrier, const QHash<QString, QString>& fieldTexts)
{
    std::vector<office::DocxReplacement> replacements;
    replacements.reserve(carrier.placeholders.size());
    // Each placeholder gets an entry, even when its field has no text: value() then passes an
    // empty string to placeholderValue. Placeholders that share a field, such as the pieces of an
    // address, each get the field's whole text to work from.
    for (const Placeholder& placeholder : carrier.placeholders)
        replacements.push_back(
            { placeholder.text, placeholderValue(placeholder, fieldTexts.value(placeholder.field)) });
    return replacements;
}

QHash<QString, QString> documentTexts(const QHash<QString, QString>& fieldTexts)
{
    QHash<QString, QString> texts;
    // Builds a new hash under the same keys, so the caller's texts stay as they were typed.
    for (auto it = fieldTexts.constBegin(); it != fieldTexts.constEnd(); ++it)
        texts.insert(it.key(), office::documentText(it.value()));
    return texts;
}

} // namespace waybill
