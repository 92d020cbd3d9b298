// Filling a waybill's word-processor template, LibreOffice excluded: the 32 placeholders of the
// 圆通速递 template replaced with a full waybill and temp.docx written, as a template print or a
// preview does before it hands the file on; and the same placeholders in a template an operator
// has edited, each cut into three runs with spelling marks between, among 500 other paragraphs.

#include "BenchWaybill.h"
#include "platform/office/DocxFiller.h"
#include "platform/office/ZipWriter.h"
#include "waybill/WaybillDocumentPrint.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/Carriers.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void BM_FillWaybillTemplate(benchmark::State& state)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("QUORVELLA_HOME");
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    const waybill::WaybillDocumentPrint print(waybill::carriers::圆通速递());
    const QHash<QString, QString> texts = benchwaybill::fullWaybillTexts();
    for (auto _ : state)
        benchmark::DoNotOptimize(print.fillWorkingCopy(texts));
    qputenv("QUORVELLA_HOME", savedHome);
}
BENCHMARK(BM_FillWaybillTemplate)->Unit(benchmark::kMillisecond);

void BM_FillEditedTemplate(benchmark::State& state)
{
    const waybill::CarrierDefinition& carrier = waybill::carriers::圆通速递();
    QByteArray body;
    for (int i = 0; i < 500; ++i) {
        body += "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>第" + QByteArray::number(i)
            + "行：运单说明文字，不含占位符。</w:t></w:r></w:p>";
    }
    for (const waybill::Placeholder& p : carrier.placeholders) {
        const qsizetype third = p.text.size() / 3;
        body += "<w:p><w:r><w:t>" + p.text.left(third).toUtf8()
            + "</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:i/></w:rPr><w:t>"
            + p.text.mid(third, third).toUtf8() + "</w:t></w:r><w:proofErr w:type=\"spellEnd\"/><w:r><w:t>"
            + p.text.mid(2 * third).toUtf8() + "</w:t></w:r></w:p>";
    }
    QTemporaryDir folder;
    const QString generated = folder.filePath(QStringLiteral("generated.docx"));
    waybill::writeWaybillTemplate(carrier, generated);
    const QString templateFile = folder.filePath(QStringLiteral("edited.docx"));
    office::ZipWriter edited(templateFile, generated);
    edited.setBytes(QStringLiteral("word/document.xml"),
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )"
        R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
            + body + "<w:sectPr/></w:body></w:document>");
    edited.commit();
    const office::DocxFiller filler(waybill::waybillReplacements(carrier, benchwaybill::fullWaybillTexts()));
    const QString target = folder.filePath(QStringLiteral("temp.docx"));
    for (auto _ : state) {
        if (filler.fill(templateFile, target) != 32)
            state.SkipWithError("not every placeholder was found");
    }
}
BENCHMARK(BM_FillEditedTemplate)->Unit(benchmark::kMillisecond);

} // namespace
