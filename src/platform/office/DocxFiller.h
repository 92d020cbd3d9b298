#pragma once

// Fills a word-processor template (.docx): every placeholder ("#收件人姓名#") in the document's body,
// its tables and text boxes, its headers, footers and notes is replaced by its value, also where
// the word processor has cut the placeholder into several runs (a spelling mark, a change of
// format halfway through). The template's text is read once, from start to end, and each
// placeholder found there is replaced; a value goes in as plain text and is never searched again,
// so a value that reads like a placeholder ("#数量#" typed into a remark) stays as typed.
// The value takes the format of the run the placeholder starts in. Line breaks and tabs in a value
// become the document's own; characters a document cannot hold are dropped. Every other part of
// the package keeps its bytes.

#include <QHash>
#include <QString>
#include <stdexcept>
#include <vector>

namespace office {

// A template that cannot be read as a .docx, or a filled copy that cannot be written.
class DocumentError : public std::runtime_error {
public:
    explicit DocumentError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

struct DocxReplacement {
    QString placeholder;
    QString value;
};

// A text as a document holds it, and as everything that says what a document holds must keep it:
// line breaks as "\n", tabs kept, and what XML 1.0 cannot carry dropped (control characters, the
// non-characters U+FFFE and U+FFFF, and a lone half of a UTF-16 surrogate pair).
QString documentText(const QString& value);

// The page of a document's last section (the body's w:sectPr/w:pgSz) as it is laid out, width
// first, in twips.
struct DocxPage {
    int widthTwips = 0;
    int heightTwips = 0;
};

// Throws DocumentError when the file is no readable .docx or its body sets no page size.
DocxPage docxPage(const QString& path);

class DocxFiller {
public:
    // Where two placeholders could start at the same place the longer one is taken; a placeholder
    // listed twice takes its first value. Empty placeholders are ignored.
    explicit DocxFiller(const std::vector<DocxReplacement>& replacements);

    // Writes the filled copy of `templatePath` to `targetPath` (replacing a file there only once
    // it is complete) and returns how many placeholders were replaced; a placeholder the template
    // lacks is no failure. Throws DocumentError; the target is then as it was.
    int fill(const QString& templatePath, const QString& targetPath) const;

    // The same for the XML of one part (document, header, footer, notes); `replaced` counts up.
    // Throws DocumentError when the bytes are not well-formed XML.
    QByteArray fillPart(const QByteArray& xml, const QString& partName, int& replaced) const;

private:
    struct Match;
    void findMatches(const QString& text, std::vector<Match>& matches) const;

    std::vector<DocxReplacement> m_replacements;
    // The replacements whose placeholder starts with a character, longest first.
    QHash<QChar, std::vector<int>> m_byFirstCharacter;
};

} // namespace office
