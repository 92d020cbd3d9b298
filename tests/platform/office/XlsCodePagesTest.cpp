// Excel 95 workbooks keep their texts in the code page their CODEPAGE record names. Each code page
// such files carry is read whole, to its last character, as Python's codec decodes the same bytes:
// the converters of Vietnamese (1258) and Hebrew (1255) hold a letter back until they know whether
// a combining mark follows, and a text that ends there must not lose it. The converter composes a
// letter and its marks where Python keeps them apart, so the two are compared in the composed form
// (NFC), which shows the same.

#include "OfficeTestFiles.h"
#include "XlsTestFiles.h"
#include "platform/office/Workbook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

namespace biff = officetest::biff;

struct CodePageCase {
    const char* name;
    quint16 page;
    const char* codec; // Python's name of the code page
    // Texts the code page holds, as Python gives them to its codec; each ends in a letter.
    std::vector<const char*> texts;
};

void PrintTo(const CodePageCase& c, std::ostream* out) { *out << c.name; }

const CodePageCase Cases[] = {
    { "CentralEuropean1250", 1250, "cp1250", { "General", "Žluťoučký kůň" } },
    { "Cyrillic1251", 1251, "cp1251", { "General", "Получатель Иван" } },
    { "Western1252", 1252, "cp1252", { "General", "Café Müller" } },
    { "Greek1253", 1253, "cp1253", { "General", "Καλημέρα κόσμε" } },
    { "Turkish1254", 1254, "cp1254", { "General", "Günaydın İstanbul" } },
    // Letters with their points, and a text that ends in a letter with none.
    { "Hebrew1255", 1255, "cp1255", { "General", "שָׁלוֹם", "שלום עולם" } },
    { "Arabic1256", 1256, "cp1256", { "General", "مرحبا بالعالم" } },
    { "Baltic1257", 1257, "cp1257", { "General", "Ąžuolas ėjo" } },
    // Vietnamese writes most tones as combining marks after the letter.
    { "Vietnamese1258", 1258, "cp1258", { "General", "Tiê\u0301ng Viê\u0323t", "Ha\u0300 Nô\u0323i" } },
    { "Thai874", 874, "cp874", { "General", "สวัสดีครับ" } },
    { "Japanese932", 932, "cp932", { "General", "日本語のテキスト" } },
    { "SimplifiedChinese936", 936, "gbk", { "General", "收货人张三" } },
    { "Korean949", 949, "cp949", { "General", "안녕하세요" } },
    { "TraditionalChinese950", 950, "cp950", { "General", "繁體中文收貨人" } },
};

// Each text's bytes in the code page and Python's reading of them, composed.
std::vector<std::pair<QByteArray, QString>> pythonCodec(const CodePageCase& c)
{
    QJsonArray texts;
    for (const char* text : c.texts)
        texts.append(QString::fromUtf8(text));
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral("-c"),
            QStringLiteral("import json, sys, unicodedata\n"
                           "out = []\n"
                           "for text in json.loads(sys.argv[2]):\n"
                           "    data = text.encode(sys.argv[1])\n"
                           "    out.append([data.hex(), unicodedata.normalize('NFC', data.decode(sys.argv[1]))])\n"
                           "print(json.dumps(out))\n"),
            QString::fromLatin1(c.codec), QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)) });
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python3 failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    std::vector<std::pair<QByteArray, QString>> out;
    for (const QJsonValue pair : QJsonDocument::fromJson(python.readAllStandardOutput()).array())
        out.emplace_back(QByteArray::fromHex(pair[0].toString().toLatin1()), pair[1].toString());
    return out;
}

class XlsCodePagesTest : public ::testing::TestWithParam<CodePageCase> { };

TEST_P(XlsCodePagesTest, TextsReadWholeAsPythonsCodecReadsThem)
{
    const CodePageCase& c = GetParam();
    const auto expected = pythonCodec(c);
    ASSERT_EQ(expected.size(), c.texts.size());
    QByteArray cells;
    for (size_t i = 0; i < expected.size(); ++i)
        cells += biff::label5(int(i), 0, expected[i].first);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("excel95.xls"));
    officetest::writeBytes(file,
        biff::compoundFile(biff::workbookStream(
                               biff::codePage(c.page), { { QStringLiteral("S"), 0, cells } }, 0, biff::Version::Biff5),
            false, biff::Version::Biff5));
    const auto workbook = office::Workbook::open(file);
    const office::Sheet* sheet = workbook->sheet(QStringLiteral("S"));
    ASSERT_NE(sheet, nullptr);
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(c.texts[i]);
        EXPECT_EQ(sheet->cellText(int(i) + 1, 1).normalized(QString::NormalizationForm_C), expected[i].second);
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, XlsCodePagesTest, ::testing::ValuesIn(Cases),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
