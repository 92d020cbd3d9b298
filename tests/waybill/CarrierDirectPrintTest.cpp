// Every carrier's direct print: glyphs in print order, texts at their boxes on paper, the record, emptied boxes.
#include "waybill/CarrierRows.h"

#include "support/Today.h"
#include "waybill/DirectPrint.h"
#include "waybill/PdfWords.h"
#include "waybill/WaybillRecords.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

using namespace carriertest;

namespace {

class CarrierDirectPrintTest : public CarrierRowCase { };

} // namespace

// A direct print walks the carrier's print order: each box holds one letter of its own, so the
// glyphs name their boxes, and they come in that order.
TEST_P(CarrierDirectPrintTest, GlyphsFollowThePrintOrder)
{
    const CarrierDefinition& c = carrier();
    WaybillBoxes boxes;
    QHash<QString, QString> fieldOf;
    for (const WaybillField& f : c.fields) {
        const QString letter(QChar(u'A' + c.position(f.name)));
        boxes.insert(f.name, FieldBox { f.design.left, f.design.top, letter });
        fieldOf.insert(letter, f.name);
    }
    QStringList drawn;
    for (const Glyph& glyph : layOutFromBoxes(c, boxes, QStringLiteral("0"), QStringLiteral("0")))
        drawn << fieldOf.value(glyph.text);
    EXPECT_EQ(drawn.join(QLatin1Char(' ')).toStdString(), c.printOrder.join(QLatin1Char(' ')).toStdString());
}

// A direct print runs under the printing caption and ends with the printed one; every text lands
// at its box (a moved box where it stands now) plus the offsets, a fraction of a millimetre kept,
// on one page of the default printer; one record holds the print time and exactly the carrier's
// own columns with the texts untrimmed; the boxes a next waybill refills are emptied, every other
// box and the lists stay.
TEST_P(CarrierDirectPrintTest, DirectPrintLandsAtTheBoxesRecordsItsColumnsAndEmptiesTheRightBoxes)
{
    const CarrierDefinition& c = carrier();
    auto watched = std::make_shared<WatchedPrinters>(m_pdfFolder, QStringLiteral("Frm_") + c.name);
    installPrinters(watched);
    open();
    for (const WaybillField& field : c.fields)
        window->setBoxText(field.name, printedTexts().value(field.name));
    const BoxGeometry designed = c.field(QStringLiteral("sjname"))->design;
    const BoxGeometry moved { designed.left + 105, designed.top + 45, designed.width, designed.height };
    window->setBoxGeometry(QStringLiteral("sjname"), moved);
    window->Allup->setText(QStringLiteral("2"));
    // The scroll bar stands at the whole number first, so the box keeps its fraction.
    window->HScroll1->setValue(-2);
    window->Allleft->setText(QStringLiteral("-1.5"));
    ASSERT_EQ(window->Allleft->text(), QStringLiteral("-1.5"));
    QHash<QString, int> listSizes;
    for (const WaybillField& field : c.fields) {
        if (QComboBox* list = combo(field.name))
            listSizes.insert(field.name, list->count());
    }
    const QString before = recordTime(QDateTime::currentDateTime());
    QTest::mouseClick(window->XPBut单件打印[1], Qt::LeftButton);
    const QString after = recordTime(QDateTime::currentDateTime());

    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(watched->captions, QStringList { c.printingCaption() });
    EXPECT_EQ(window->windowTitle(), c.printedCaption());

    ASSERT_EQ(watched->jobFiles().size(), 1u);
    // The PDF's text may give an ideograph as its radical's look-alike; compared as the same.
    std::vector<waybilltest::PdfWord> words = waybilltest::pdfWords(watched->jobFiles()[0]);
    for (waybilltest::PdfWord& word : words)
        word.text = word.text.normalized(QString::NormalizationForm_KC);
    // 2 mm down is 96 twips, -1.5 mm is 72 twips to the left; points are twips / 20.
    for (const WaybillField& field : c.fields) {
        const BoxGeometry box = field.name == QStringLiteral("sjname") ? moved : field.design;
        const double x = (box.left - 72) / 20.0;
        const double y = (box.top + 96) / 20.0;
        const QString printed = printedTexts().value(field.name).trimmed();
        const waybilltest::PdfWord* word = waybilltest::wordAt(words, printed, x, y);
        ASSERT_NE(word, nullptr) << field.name.toStdString();
        EXPECT_TRUE(word->text.startsWith(printed.left(2))) << field.name.toStdString();
        EXPECT_NEAR(word->xMin, x, 1.0) << field.name.toStdString();
        EXPECT_NEAR(word->yMin, y, 1.0) << field.name.toStdString();
    }

    db::Statement row = database().prepare(QStringLiteral("SELECT * FROM %1").arg(quotedIdentifier(c.recordTable())));
    ASSERT_TRUE(row.step());
    QStringList columns;
    QHash<QString, QString> recorded;
    for (int col = 0; col < row.columnCount(); ++col) {
        columns << row.columnName(col);
        recorded.insert(row.columnName(col), row.columnText(col));
    }
    EXPECT_FALSE(row.step());
    EXPECT_EQ(columns, QStringList({ QStringLiteral("id"), QStringLiteral("jilutime") }) + c.storedFields());
    EXPECT_GE(recorded.value(QStringLiteral("jilutime")), before);
    EXPECT_LE(recorded.value(QStringLiteral("jilutime")), after);
    for (const QString& field : c.storedFields())
        EXPECT_EQ(recorded.value(field), printedTexts().value(field)) << field.toStdString();

    for (const WaybillField& field : c.fields) {
        const QString expected = field.cleared ? QString() : printedTexts().value(field.name);
        EXPECT_EQ(text(field.name), expected) << field.name.toStdString();
    }
    // The lists stay for the next waybill.
    for (auto it = listSizes.constBegin(); it != listSizes.constEnd(); ++it)
        EXPECT_EQ(combo(it.key())->count(), it.value()) << it.key().toStdString();
    if (QComboBox* provinces = combo(QStringLiteral("JJShen"))) {
        EXPECT_GT(provinces->count(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCarrier, CarrierDirectPrintTest, ::testing::ValuesIn(CarrierRows), carrierRowName);
