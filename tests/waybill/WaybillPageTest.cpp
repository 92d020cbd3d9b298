// A waybill drawn on a PDF page: each field lands at its box plus the offsets.
#include "waybill/WaybillPage.h"
#include "waybill/carriers/Carriers.h"

#include "report/ReportTestSupport.h"
#include "waybill/PdfWords.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace waybill;

namespace {

// A waybill drawn on an A4 PDF page whose printable area is the whole page.
QString printToPdf(const QString& folder, const std::vector<Glyph>& glyphs)
{
    const QString file = folder + QStringLiteral("/waybill.pdf");
    QPdfWriter writer(file);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    paintGlyphs(painter, glyphs);
    painter.end();
    return file;
}

} // namespace

// Each field's first character lands on paper at its box's Left and Top plus the offsets
// (twips / 20 in points), the top-left corner of its character cell at that point.
TEST(WaybillPage, FieldsLandAtBoxPlusOffsetsOnPaper)
{
    const CarrierDefinition& carrier = carriers::圆通速递();
    struct Field {
        const char* name;
        const char* text;
    };
    const Field fields[] = {
        { "jjbeizhu1", "易碎物品请轻放" },
        { "sjname", "张三" },
        { "JJTel1", "13800138000" },
        { "sjdizhi", "上海市浦东新区" },
        { "jjnian", "2026" },
    };
    WaybillBoxes boxes;
    for (const Field& f : fields) {
        const WaybillField* field = carrier.field(QString::fromUtf8(f.name));
        boxes.insert(field->name, { field->design.left, field->design.top, QString::fromUtf8(f.text) });
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const auto& [up, left] : { std::pair { "0", "0" }, std::pair { "2", "-1.5" } }) {
        const PrintOffsets offsets = printOffsets(QString::fromUtf8(up), QString::fromUtf8(left));
        const QString file = printToPdf(folder.path(), layoutWaybill(carrier, boxes, offsets));
        const std::vector<waybilltest::PdfWord> words = waybilltest::pdfWords(file);
        ASSERT_FALSE(words.empty()) << "pdftotext found no words";
        // 宋体 through the font map, at 10 points: a double-byte character is 198 twips wide.
        EXPECT_TRUE(reporttest::runTool(QStringLiteral("pdffonts"), { file }).contains(QStringLiteral("NotoSerifCJK")));
        for (const Field& f : fields) {
            const QString text = QString::fromUtf8(f.text);
            const WaybillField* field = carrier.field(QString::fromUtf8(f.name));
            const waybilltest::PdfWord* found = nullptr;
            for (const waybilltest::PdfWord& w : words) {
                if (!w.text.isEmpty() && w.text.at(0) == text.at(0)
                    && std::abs(w.xMin - (field->design.left + offsets.rightTwips) / 20.0) < 5) {
                    found = &w;
                    break;
                }
            }
            ASSERT_NE(found, nullptr) << f.name << " at offsets " << up << "/" << left;
            EXPECT_NEAR(found->xMin, (field->design.left + offsets.rightTwips) / 20.0, 1.0) << f.name << " " << up;
            EXPECT_NEAR(found->yMin, (field->design.top + offsets.downTwips) / 20.0, 1.0) << f.name << " " << up;
            if (found->text == text && text.size() > 1 && text.at(0).unicode() > 0x80) {
                EXPECT_NEAR(found->xMax - found->xMin, text.size() * 9.9, 1.0) << f.name;
            }
        }
    }
}
