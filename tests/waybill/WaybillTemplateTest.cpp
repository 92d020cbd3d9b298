// The waybill templates: every placeholder once at its box, the shipped ones generated, address pieces.
#include "waybill/WaybillTemplate.h"

#include "OfficeTestFiles.h"
#include "WaybillTexts.h"
#include "platform/DataFolder.h"
#include "platform/RunFolder.h"
#include "waybill/carriers/Carriers.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace waybill;

namespace {

// Checks the waybill templates from generation to filling. A template is written from a carrier's
// definition into a temporary folder, then its zip entries or document paragraphs are read back
// and compared with the definition, the shipped file or the expected texts. The fixture gives each
// test its own folder and points QUORVELLA_HOME at a path inside it before the test body runs,
// then puts the earlier value back. Tests therefore share no files, and any file name can be
// reused between them.
class WaybillTemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_savedHome = qgetenv("QUORVELLA_HOME");
        qputenv("QUORVELLA_HOME", path(QStringLiteral("home")).toUtf8());
    }
    void TearDown() override { qputenv("QUORVELLA_HOME", m_savedHome); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Removed with its contents when the fixture is destroyed, which comes after TearDown has
    // restored the variable.
    QTemporaryDir m_dir;
    QByteArray m_savedHome;
};

const CarrierDefinition& yuantong() { return carriers::圆通速递(); }

TEST_F(WaybillTemplateTest, EveryPlaceholderStandsOnceInAFrameAtItsBox)
{
    const QString file = path(QStringLiteral("template.docx"));
    writeWaybillTemplate(yuantong(), file);
    const QByteArray xml = officetest::zipEntry(file, QStringLiteral("word/document.xml"));

    QStringList expected;
    for (const Placeholder& p : yuantong().placeholders)
        expected << p.text;
    // One box, one paragraph; an address's three pieces on three lines of one.
    QStringList lines = officetest::docxParagraphs(xml).join(QLatin1Char('\n')).split(QLatin1Char('\n'));
    // An empty paragraph or line would otherwise count as a text no placeholder matches.
    lines.removeAll(QString());
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), QSet<QString>(expected.begin(), expected.end()));
    // The sets above ignore repeats, so a placeholder written twice would pass there; the count
    // catches it.
    EXPECT_EQ(lines.size(), expected.size());
    EXPECT_TRUE(officetest::docxParagraphs(xml).contains(QStringLiteral("#收件地址1#\n#收件地址2#\n#收件地址3#")));

    // A box's top left corner, in twips on the page, which is the waybill picture.
    const struct {
        const char* placeholder;
        int x;
        int y;
    } frames[] = {
        { "#备注1#", 3480, 240 },
        { "#寄件地址1#", 840, 2640 },
        { "#寄件地址2#", 840, 2640 },
        { "#收件人电话2#", 9720, 3120 },
        { "#日#", 2160, 5520 },
    };
    // The pattern lets earlier runs of text or line breaks stand between the frame and the
    // placeholder. #寄件地址2# needs this: it shares the frame at 840, 2640 with #寄件地址1# and comes
    // after it in the same paragraph.
    for (const auto& f : frames) {
        SCOPED_TRACE(f.placeholder);
        const QRegularExpression frame(QStringLiteral(
            R"(<w:framePr [^>]*w:x="%1" w:y="%2"/></w:pPr>(<w:r>(<w:br/>|<w:t[^>]*>[^<]*</w:t>)</w:r>)*<w:r><w:t[^>]*>%3<)")
                                           .arg(f.x)
                                           .arg(f.y)
                                           .arg(QString::fromUtf8(f.placeholder)));
        EXPECT_TRUE(frame.match(QString::fromUtf8(xml)).hasMatch());
    }
    EXPECT_TRUE(xml.contains(R"(<w:pgSz w:w="13215" w:h="6795" w:orient="landscape"/>)"));
}

// A change to a carrier's layout or to the generator fails here until the files under resources
// are generated again.
TEST_F(WaybillTemplateTest, EveryShippedTemplateIsTheGeneratedOne)
{
    for (const CarrierDefinition* carrier : carriers::allCarriers()) {
        SCOPED_TRACE(carrier->name.toStdString());
        const QString shipped = QStringLiteral(QV_SOURCE_DIR "/resources/") + carrier->templateFileName();
        ASSERT_TRUE(QFile::exists(shipped));
        const QString generated = path(QStringLiteral("generated.docx"));
        writeWaybillTemplate(*carrier, generated);
        EXPECT_EQ(officetest::readZip(shipped), officetest::readZip(generated));
    }
}

TEST_F(WaybillTemplateTest, TheDataFolderCopyIsMadeOnceAndThenKept)
{
    const QString copy = ensureWaybillTemplate(yuantong());
    EXPECT_EQ(copy, platform::dataPath(QStringLiteral("圆通速递模板.docx")));
    EXPECT_EQ(waybillTemplatePath(yuantong()), copy);
    EXPECT_EQ(waybillWorkingCopyPath(), platform::accountPath(QStringLiteral("temp.docx")));
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_TRUE(QFile::permissions(copy) & QFile::WriteOwner);
    EXPECT_EQ(
        officetest::readZip(copy), officetest::readZip(QStringLiteral(QV_SOURCE_DIR "/resources/圆通速递模板.docx")));

    // These bytes are not a docx at all, so the second call must keep whatever file it finds
    // rather than rebuild or replace it.
    officetest::writeBytes(copy, "edited by the operator");
    EXPECT_EQ(ensureWaybillTemplate(yuantong()), copy);
    EXPECT_EQ(officetest::readBytes(copy), QByteArray("edited by the operator"));
}

TEST_F(WaybillTemplateTest, AddressesAreCutIntoPiecesOfSixteenCharacters)
{
    const QString sixteen = QStringLiteral("浙江省杭州市西湖区文三路一二三号");
    const QString more = QStringLiteral("𠀀B路CDEFGHIJKLMNO"); // a character outside the basic plane counts as one
    ASSERT_EQ(sixteen.toUcs4().size(), 16);
    // In UTF-16 this text has 17 units. A cut that counted units would end the second piece of the
    // 32 case at N and push O into the third.
    ASSERT_EQ(more.toUcs4().size(), 16);
    const struct {
        int length;
        QString address;
        QString pieces[3];
    } cases[] = {
        { 16, sixteen, { sixteen, QString(), QString() } },
        { 17, sixteen + QStringLiteral("楼"), { sixteen, QStringLiteral("楼"), QString() } },
        { 32, sixteen + more, { sixteen, more, QString() } },
        { 40, sixteen + more + QStringLiteral("一二三四五六七八"),
            { sixteen, more, QStringLiteral("一二三四五六七八") } },
    };
    const QString templateFile = path(QStringLiteral("template.docx"));
    writeWaybillTemplate(yuantong(), templateFile);
    const QString filled = path(QStringLiteral("filled.docx"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        QHash<QString, QString> texts = waybilltest::waybillTexts();
        texts[QStringLiteral("JJDizhi")] = c.address;
        texts[QStringLiteral("sjdizhi")] = c.address;
        // The remark must come through literally: its #数量# is not to be filled with the quantity,
        // and & and < must survive being stored in XML.
        texts[QStringLiteral("jjbeizhu1")] = QStringLiteral("#数量#件 & <易碎>");
        // The result is the same for every address length, whether or not the later pieces are
        // empty.
        EXPECT_EQ(office::DocxFiller(waybillReplacements(yuantong(), texts)).fill(templateFile, filled), 32);

        const QStringList paragraphs
            = officetest::docxParagraphs(officetest::zipEntry(filled, QStringLiteral("word/document.xml")));
        // The template's paragraphs go box by box in layout order: the sender's address after
        // 收件区镇, then the receiver's, each piece on a line of its own.
        const qsizetype sender = paragraphs.indexOf(texts.value(QStringLiteral("sjqu"))) + 1;
        // indexOf gives -1 when the district is not found, which the added 1 turns into 0.
        ASSERT_GT(sender, 0);
        // Empty pieces keep their line breaks: the 16 character address reads back as its text
        // followed by two breaks.
        const QString address = c.pieces[0] + QLatin1Char('\n') + c.pieces[1] + QLatin1Char('\n') + c.pieces[2];
        EXPECT_EQ(paragraphs.mid(sender, 2), (QStringList { address, address }));
        EXPECT_EQ(paragraphs.first(), QStringLiteral("#数量#件 & <易碎>"));
        // The real quantity placeholder did get its value, while the lookalike in the remark
        // stayed as typed.
        EXPECT_TRUE(paragraphs.contains(QStringLiteral("2")));
    }
}

} // namespace
