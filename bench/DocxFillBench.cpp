// Filling a waybill's word-processor template, LibreOffice excluded: the 32 placeholders of the
// 圆通速递 template replaced with a full waybill and temp.docx written, as a template print or a
// preview does before it hands the file on; and the same placeholders in a template an operator
// has edited, each cut into three runs with spelling marks between, among 500 other paragraphs.

#include "platform/office/DocxFiller.h"
#include "platform/office/ZipWriter.h"
#include "waybill/WaybillDocumentPrint.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/Carriers.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QHash<QString, QString> fullWaybill()
{
    return {
        { "jjbeizhu1", "易碎物品，请小心轻放，勿压勿摔" }, { "jjbeizhu2", "到付" }, { "jjbeizhu3", "加急" },
        { "jjbeizhu4", "请于工作日送达，节假日请电话联系" }, { "JJname", "王小明" }, { "JJshifaDi", "杭州" },
        { "sjname", "张三丰" }, { "sjshi2", "上海" }, { "JJDanwei", "杭州某某电子商务有限公司" }, { "JJShen", "浙江" },
        { "JJShi", "杭州市" }, { "jjqu", "西湖区" }, { "sjdanwei", "上海某某贸易有限公司 & <分部>" }, { "sjshen", "上海" },
        { "sjshi1", "上海市" }, { "sjqu", "浦东新区" },
        { "JJDizhi", "浙江省杭州市西湖区文三路一百二十八号科技大厦十五楼一五零三室（电梯右转）" },
        { "sjdizhi", "上海市浦东新区世纪大道一百号环球金融中心二十八楼东侧前台代收 Room 2801" },
        { "JJTel1", "0571-88886666" }, { "JJTel2", "13800138000" }, { "sjtel1", "13912345678" },
        { "sjtel2", "021-66668888" }, { "JJwuName", "蓝牙耳机 (黑色) x2" }, { "JJnum", "2" },
        { "jjqianname", "王小明" }, { "jjnian", "2026" }, { "jjyue", "12" }, { "jjre", "12" },
    };
}

void BM_FillWaybillTemplate(benchmark::State& state)
{
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("QUORVELLA_HOME");
    qputenv("QUORVELLA_HOME", home.path().toUtf8());
    const waybill::WaybillDocumentPrint print(waybill::carriers::圆通速递());
    const QHash<QString, QString> texts = fullWaybill();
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
    const office::DocxFiller filler(waybill::waybillReplacements(carrier, fullWaybill()));
    const QString target = folder.filePath(QStringLiteral("temp.docx"));
    for (auto _ : state) {
        if (filler.fill(templateFile, target) != 32)
            state.SkipWithError("not every placeholder was found");
    }
}
BENCHMARK(BM_FillEditedTemplate)->Unit(benchmark::kMillisecond);

} // namespace
