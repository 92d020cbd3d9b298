// Filling .docx templates: placeholders cut across runs, headers, footers, text boxes, deep nesting.
#include "platform/office/DocxFiller.h"
#include "OfficeTestFiles.h"
#include "support/LibreOfficeRun.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using office::DocumentError;
using office::DocxFiller;
using office::DocxReplacement;

namespace {

class DocxFillerTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Fills a document whose body is `body` and returns the filled body's paragraphs.
    QStringList fillBody(
        const QByteArray& body, const std::vector<DocxReplacement>& replacements, int* replaced = nullptr)
    {
        const QString source = path(QStringLiteral("template.docx"));
        const QString target = path(QStringLiteral("filled.docx"));
        officetest::writeZip(source, officetest::minimalDocx(body));
        const int count = DocxFiller(replacements).fill(source, target);
        if (replaced)
            *replaced = count;
        return officetest::docxParagraphs(officetest::zipEntry(target, QStringLiteral("word/document.xml")));
    }

    QTemporaryDir m_dir;
};

QByteArray paragraph(const QByteArray& runs) { return "<w:p>" + runs + "</w:p>"; }
QByteArray run(const QByteArray& text, const QByteArray& format = {})
{
    return "<w:r>" + (format.isEmpty() ? QByteArray() : "<w:rPr>" + format + "</w:rPr>")
        + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

const std::vector<DocxReplacement> Waybill = {
    { QStringLiteral("#备注1#"), QStringLiteral("易碎") },
    { QStringLiteral("#收件人姓名#"), QStringLiteral("张三") },
    { QStringLiteral("#数量#"), QStringLiteral("2") },
    { QStringLiteral("#年#"), QStringLiteral("2026") },
    { QStringLiteral("#月#"), QStringLiteral("12") },
};

TEST_F(DocxFillerTest, ReplacesEachPlaceholderOfAParagraphWhereverItsRunsCutIt)
{
    const struct {
        const char* name;
        QByteArray runs;
        QString expected;
        int replaced;
    } cases[] = {
        { "in one run, with text around it", run("收件人：#收件人姓名#。"), QStringLiteral("收件人：张三。"), 1 },
        { "cut into three runs of different formats, with spelling marks between",
            run("收：#收件") + "<w:proofErr w:type=\"spellStart\"/>" + run("人姓", "<w:b/>")
                + "<w:proofErr w:type=\"spellEnd\"/><w:bookmarkStart w:id=\"0\" w:name=\"m\"/>" + run("名#!", "<w:i/>"),
            QStringLiteral("收：张三!"), 1 },
        { "repeated, once whole and once cut", run("#数量#件，共#数") + run("量#件"), QStringLiteral("2件，共2件"), 2 },
        { "side by side", run("#年##月#"), QStringLiteral("202612"), 2 },
        { "a stray mark before a placeholder", run("##数量#"), QStringLiteral("#2"), 1 },
        { "inside a hyperlink and an insertion",
            "<w:hyperlink r:id=\"rId9\">" + run("#备") + "</w:hyperlink><w:ins w:id=\"1\">" + run("注1#") + "</w:ins>",
            QStringLiteral("易碎"), 1 },
        { "missing from the list", run("#寄件人姓名#"), QStringLiteral("#寄件人姓名#"), 0 },
        { "across a tab, which the word processor's search does not cross",
            run("#数") + "<w:r><w:tab/></w:r>" + run("量#"), QStringLiteral("#数\t量#"), 0 },
        { "in a field's code, which is not text", "<w:r><w:instrText>#数量#</w:instrText></w:r>" + run("件"),
            QStringLiteral("件"), 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int replaced = -1;
        EXPECT_EQ(fillBody(paragraph(c.runs), Waybill, &replaced), QStringList { c.expected });
        EXPECT_EQ(replaced, c.replaced);
    }
}

TEST_F(DocxFillerTest, ValuesGoInAsTextAndAreNeverSearchedAgain)
{
    const std::vector<DocxReplacement> replacements = {
        // A remark that reads like a later placeholder stays as typed.
        { QStringLiteral("#备注1#"), QStringLiteral("请写#数量#") },
        { QStringLiteral("#数量#"), QStringLiteral("3") },
        { QStringLiteral("#收件人姓名#"), QStringLiteral("A&B <公司> \"x\" 'y'") },
        { QStringLiteral("#寄件单位#"), QStringLiteral("第一行\r\n第二行\n第三行\t止") },
        { QStringLiteral("#月#"),
            QString::fromUtf8("a\x01\x0b"
                              "b")
                + QChar(0xFFFF) + QStringLiteral("😀") },
        // A placeholder listed twice keeps its first value.
        { QStringLiteral("#数量#"), QStringLiteral("9") },
    };
    const QStringList paragraphs = fillBody(paragraph(run("#备注1#")) + paragraph(run("#数量#"))
            + paragraph(run("#收件人姓名#")) + paragraph(run("[#寄件单位#]", "<w:b/>")) + paragraph(run("#月#")),
        replacements);
    EXPECT_EQ(paragraphs,
        (QStringList { QStringLiteral("请写#数量#"), QStringLiteral("3"), QStringLiteral("A&B <公司> \"x\" 'y'"),
            QStringLiteral("[第一行\n第二行\n第三行\t止]"), QStringLiteral("ab😀") }));

    const QByteArray xml
        = officetest::zipEntry(path(QStringLiteral("filled.docx")), QStringLiteral("word/document.xml"));
    EXPECT_TRUE(xml.contains("A&amp;B &lt;公司&gt;")) << xml.constData();
    // The lines of a value are the run's own breaks, and keep the run's format.
    EXPECT_TRUE(xml.contains(R"(<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">[第一行</w:t><w:br/>)"
                             R"(<w:t xml:space="preserve">第二行</w:t><w:br/>)"))
        << xml.constData();
}

TEST_F(DocxFillerTest, FillsHeadersFootersAndTextBoxesAndLeavesTheOtherPartsAsTheyWere)
{
    // A text box as word processors write it: the new form and, for older readers, its fallback.
    const QByteArray textBox = "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><a:graphic>"
                               "<a:graphicData><wps:wsp><wps:txbx><w:txbxContent>"
        + paragraph(run("框：#收件") + run("人姓名#"))
        + "</w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
          "<mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>"
        + paragraph(run("框：#收件人姓名#"))
        + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent>";
    const QByteArray body = paragraph(run("前#数") + "<w:r>" + textBox + "</w:r>" + run("量#后"))
        + "<w:tbl><w:tr><w:tc>" + paragraph(run("#年#")) + "</w:tc></w:tr></w:tbl>";
    const QString source = path(QStringLiteral("template.docx"));
    const QString target = path(QStringLiteral("filled.docx"));
    officetest::writeZip(
        source, officetest::minimalDocx(body, paragraph(run("页眉#备注") + run("1#")), paragraph(run("#月#月"))));

    EXPECT_EQ(DocxFiller(Waybill).fill(source, target), 5);

    EXPECT_EQ(officetest::docxParagraphs(officetest::zipEntry(target, QStringLiteral("word/document.xml"))),
        (QStringList { QStringLiteral("前#数量#后"), QStringLiteral("框：张三"), QStringLiteral("框：张三"),
            QStringLiteral("2026") }))
        << "a placeholder does not continue across the text box it holds";
    EXPECT_EQ(officetest::docxParagraphs(officetest::zipEntry(target, QStringLiteral("word/header1.xml"))),
        QStringList { QStringLiteral("页眉易碎") });
    EXPECT_EQ(officetest::docxParagraphs(officetest::zipEntry(target, QStringLiteral("word/footer1.xml"))),
        QStringList { QStringLiteral("12月") });
    const QStringList filledParts = { QStringLiteral("word/document.xml"), QStringLiteral("word/header1.xml"),
        QStringLiteral("word/footer1.xml") };
    const auto before = officetest::readZip(source);
    const auto after = officetest::readZip(target);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].first, before[i].first);
        if (!filledParts.contains(before[i].first)) {
            EXPECT_EQ(after[i].second, before[i].second) << before[i].first.toStdString();
        }
    }
}

TEST_F(DocxFillerTest, AnUnreadableTemplateIsAnErrorAndLeavesTheTargetAlone)
{
    const QString target = path(QStringLiteral("filled.docx"));
    officetest::writeBytes(target, "the last filled copy");
    officetest::writeBytes(path(QStringLiteral("text.docx")), "no zip at all");
    officetest::Parts damaged = officetest::minimalDocx(paragraph(run("#数量#")));
    for (auto& [name, bytes] : damaged) {
        if (name == QStringLiteral("word/document.xml"))
            bytes.chop(20);
    }
    officetest::writeZip(path(QStringLiteral("damaged.docx")), damaged);
    officetest::Parts noDocument = officetest::minimalDocx({});
    std::erase_if(noDocument, [](const auto& part) { return part.first == QStringLiteral("word/document.xml"); });
    officetest::writeZip(path(QStringLiteral("empty.docx")), noDocument);
    // A part no real document reaches in size; a header the filler reads whole.
    officetest::writeZip(path(QStringLiteral("large.docx")),
        officetest::minimalDocx(paragraph(run("#数量#")), paragraph(run("页眉")) + QByteArray(9 << 20, ' ')));
    // One hundred thousand elements, each inside the one before.
    QFile::copy(officetest::fixturePath(QStringLiteral("hostile/docxfiller-stack-overflow-deep-nesting.docx")),
        path(QStringLiteral("deep.docx")));

    const struct {
        const char* file;
        const char* message;
        const char* what;
    } cases[] = {
        { "missing.docx", "文件不存在：", "" },
        { "text.docx", "不是可读取的Word文档：", "" },
        { "damaged.docx", "文件已损坏，无法读取：", "word/document.xml" },
        { "empty.docx", "不是可读取的Word文档：", "" },
        { "large.docx", "文件已损坏，无法读取：", "word/header1.xml：这一部分大于8 MB" },
        { "deep.docx", "文件已损坏，无法读取：", "word/document.xml：元素嵌套超过256层" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            DocxFiller(Waybill).fill(path(QString::fromUtf8(c.file)), target);
            ADD_FAILURE() << "no error";
        } catch (const DocumentError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.file))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.what))) << e.message().toStdString();
        }
        EXPECT_EQ(officetest::readBytes(target), QByteArray("the last filled copy"));
    }
}

// The walk over a part keeps its own stack: a document nested as deep as real ones go fills,
// text boxes in text boxes included.
TEST_F(DocxFillerTest, DeeplyNestedDocumentsFillUpToTheBound)
{
    QByteArray body = paragraph(run("#数量#"));
    for (int level = 0; level < 50; ++level)
        body = paragraph("<w:r><w:pict><w:txbxContent>" + body + "</w:txbxContent></w:pict></w:r>");
    int replaced = 0;
    const QStringList paragraphs = fillBody(body, Waybill, &replaced);
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(paragraphs.contains(QStringLiteral("2"))) << paragraphs.join(QLatin1Char('|')).toStdString();
}

} // namespace

namespace {

// The parts of a template, with one of them replaced.
officetest::Parts withPart(officetest::Parts parts, const QString& name, const QByteArray& bytes)
{
    for (auto& [partName, partBytes] : parts) {
        if (partName == name)
            partBytes = bytes;
    }
    return parts;
}

QByteArray partOf(const officetest::Parts& parts, const QString& name)
{
    for (const auto& [partName, bytes] : parts) {
        if (partName == name)
            return bytes;
    }
    return {};
}

// A template whose main part is UTF-16, as some word processors save it, filled into `target`.
void fillUtf16Template(const QString& source, const QString& target)
{
    const officetest::Parts parts = officetest::minimalDocx(paragraph(run("收件人：#收件人姓名#")));
    QByteArray document = partOf(parts, QStringLiteral("word/document.xml"));
    document.replace(R"(encoding="UTF-8")", R"(encoding="UTF-16")");
    const QString text = QString::fromUtf8(document);
    const QByteArray utf16
        = QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    officetest::writeZip(source, withPart(parts, QStringLiteral("word/document.xml"), utf16));
    EXPECT_EQ(DocxFiller(Waybill).fill(source, target), 1);
}

} // namespace

// A part named by several relationships, in any spelling of letter case or with a leading slash,
// is one part: filled once, and its placeholders counted once.
TEST_F(DocxFillerTest, APartNamedManyWaysIsFilledOnce)
{
    officetest::Parts parts
        = officetest::minimalDocx(paragraph(run("#收件人姓名#")), paragraph(run("寄：#收件人姓名#")));
    QByteArray relationships = partOf(parts, QStringLiteral("word/_rels/document.xml.rels"));
    QByteArray more;
    for (const char* target : { "HEADER1.xml", "Header1.XML", "/word/header1.xml", "/WORD/HEADER1.XML" })
        more += QByteArray(R"(<Relationship Id="rId)") + target
            + R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target=")" + target
            + R"("/>)";
    relationships.replace("</Relationships>", more + "</Relationships>");
    const QString source = path(QStringLiteral("template.docx"));
    const QString target = path(QStringLiteral("filled.docx"));
    officetest::writeZip(source, withPart(parts, QStringLiteral("word/_rels/document.xml.rels"), relationships));
    EXPECT_EQ(DocxFiller(Waybill).fill(source, target), 2);
    EXPECT_EQ(officetest::docxParagraphs(officetest::zipEntry(target, QStringLiteral("word/header1.xml"))),
        QStringList { QStringLiteral("寄：张三") });
    EXPECT_EQ(officetest::readZip(target).size(), officetest::readZip(source).size());
}

// Such a part is written back in UTF-16, byte order mark and declaration as they were.
TEST_F(DocxFillerTest, APartInUtf16IsWrittenBackInUtf16)
{
    const QString target = path(QStringLiteral("filled.docx"));
    fillUtf16Template(path(QStringLiteral("template.docx")), target);

    const QByteArray filled = officetest::zipEntry(target, QStringLiteral("word/document.xml"));
    ASSERT_TRUE(filled.startsWith(QByteArray("\xFF\xFE", 2)));
    ASSERT_EQ(filled.size() % 2, 0);
    const QString read
        = QString::fromUtf16(reinterpret_cast<const char16_t*>(filled.constData() + 2), (filled.size() - 2) / 2);
    EXPECT_TRUE(read.startsWith(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-16" standalone="yes"?>)")));
    EXPECT_EQ(officetest::docxParagraphs(read.toUtf8().replace(R"(encoding="UTF-16")", R"(encoding="UTF-8")")),
        QStringList { QStringLiteral("收件人：张三") });
}

// The word processor itself reads the filled copy of a UTF-16 template, value and all.
TEST_F(DocxFillerTest, AFilledUtf16TemplateOpensInLibreOffice)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString target = path(QStringLiteral("filled.docx"));
    fillUtf16Template(path(QStringLiteral("template.docx")), target);
    // A profile of its own, so the conversion neither needs nor touches the user's LibreOffice.
    const testsupport::OfficeRun convert = testsupport::runLibreOffice(path(QStringLiteral("lo-profile")),
        { QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"),
            path(QStringLiteral("converted")), target },
        180000);
    ASSERT_TRUE(convert.finished);
    ASSERT_EQ(convert.exitCode, 0) << convert.output.toStdString();
    QFile text(path(QStringLiteral("converted/filled.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << convert.output.toStdString();
    QString read = QString::fromUtf8(text.readAll());
    read.remove(QChar(0xFEFF));
    EXPECT_EQ(read.trimmed(), QStringLiteral("收件人：张三"));
}

namespace {

// A document whose body's own section properties are `section`, after a paragraph that closes an
// earlier section on A4.
officetest::Parts sectionedDocx(const QByteArray& section)
{
    officetest::Parts parts = officetest::minimalDocx(paragraph(run("第一节"))
        + R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:pPr></w:p>)");
    for (auto& [name, bytes] : parts) {
        if (name == QStringLiteral("word/document.xml"))
            bytes.replace("<w:sectPr></w:sectPr></w:body>", "<w:sectPr>" + section + "</w:sectPr></w:body>");
    }
    return parts;
}

} // namespace

// The page a print must ask for is the last section's, as laid out, width first.
TEST_F(DocxFillerTest, ThePageIsTheLastSectionsAsLaidOut)
{
    const QString file = path(QStringLiteral("page.docx"));
    officetest::writeZip(
        file, sectionedDocx(R"(<w:pgSz w:w="13215" w:h="6795" w:orient="landscape"/><w:pgMar w:top="0" w:left="0"/>)"));
    const office::DocxPage page = office::docxPage(file);
    EXPECT_EQ(page.widthTwips, 13215);
    EXPECT_EQ(page.heightTwips, 6795);

    officetest::writeZip(file, sectionedDocx(R"(<w:pgMar w:top="0" w:left="0"/>)"));
    EXPECT_THROW(office::docxPage(file), DocumentError);
    officetest::writeBytes(file, "no zip");
    EXPECT_THROW(office::docxPage(file), DocumentError);
}
