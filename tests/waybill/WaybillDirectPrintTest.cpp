#include "waybill/WaybillWindowFixture.h"

#include "orders/RefusingTrigger.h"
#include "platform/db/Database.h"
#include "waybill/DirectPrint.h"
#include "waybill/PdfWords.h"
#include "waybill/WaybillPreview.h"
#include "waybill/WaybillRecords.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

using namespace waybill;
using waybilltest::WaybillWindowFixture;

namespace {

// Stand-in printers that note the waybill window's caption whenever a job opens.
class WatchedPrinters : public report::PdfPrinterSource {
public:
    using PdfPrinterSource::PdfPrinterSource;
    std::unique_ptr<QPrinter> openDefaultPrinter() const override
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("Frm_圆通速递") && w->isVisible())
                captions << w->windowTitle();
        }
        return PdfPrinterSource::openDefaultPrinter();
    }
    mutable QStringList captions;
};

// A waybill with every box filled; the receiver name keeps a blank at its end.
const QHash<QString, QString>& waybillTexts()
{
    static const QHash<QString, QString> texts = {
        { "jjbeizhu1", "易碎物品请轻放" },
        { "jjbeizhu2", "到付" },
        { "jjbeizhu3", "加急" },
        { "jjbeizhu4", "工作日送达" },
        { "JJname", "王五" },
        { "JJshifaDi", "杭州" },
        { "sjname", "张三 " },
        { "sjshi2", "上海" },
        { "JJDanwei", "某某电子商务" },
        { "JJShen", "浙江" },
        { "JJShi", "杭州市" },
        { "jjqu", "西湖区" },
        { "sjdanwei", "某某贸易" },
        { "sjshen", "上海" },
        { "sjshi1", "上海市" },
        { "sjqu", "浦东新区" },
        { "JJDizhi", "文三路128号" },
        { "sjdizhi", "世纪大道100号" },
        { "JJTel1", "0571-88886666" },
        { "JJTel2", "13800138000" },
        { "sjtel1", "13912345678" },
        { "sjtel2", "021-66668888" },
        { "JJwuName", "蓝牙耳机" },
        { "JJnum", "2" },
        { "jjqianname", "王五" },
        { "jjnian", "2026" },
        { "jjyue", "12" },
        { "jjre", "12" },
    };
    return texts;
}

QString nowText() { return recordTime(QDateTime::currentDateTime()); }

class WaybillDirectPrintTest : public WaybillWindowFixture {
protected:
    void fill()
    {
        for (auto it = waybillTexts().constBegin(); it != waybillTexts().constEnd(); ++it)
            window->setBoxText(it.key(), it.value());
    }

    void printDirectly() { QTest::mouseClick(window->XPBut单件打印[1], Qt::LeftButton); }
};

} // namespace

// The window's path: offsets and places from the boxes, one page on the default printer, one record
// row with the print time and every box's text, then the receiver and goods boxes emptied.
TEST_F(WaybillDirectPrintTest, PrintLandsOnPaperIsRecordedAndEmptiesTheClearedBoxes)
{
    auto watched = std::make_shared<WatchedPrinters>(m_pdfFolder, QStringList { QStringLiteral("PDF") });
    installPrinters(watched);
    open();
    fill();
    window->setBoxGeometry(QStringLiteral("sjname"), { 7005, 1590, 900, 270 });
    window->Allup->setText(QStringLiteral("2"));
    // A fraction stays in the box while the scroll bar already stands at its whole number.
    window->HScroll1->setValue(-2);
    window->Allleft->setText(QStringLiteral("-1.5"));
    ASSERT_EQ(window->Allleft->text(), QStringLiteral("-1.5"));
    const QString before = nowText();
    printDirectly();
    const QString after = nowText();

    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(watched->captions, QStringList { QStringLiteral("圆通速递--->>正在后台打印中...") });
    EXPECT_EQ(window->windowTitle(), QStringLiteral("圆通速递--->>后台打印完成"));

    ASSERT_EQ(watched->jobFiles().size(), 1u);
    const std::vector<waybilltest::PdfWord> words = waybilltest::pdfWords(watched->jobFiles()[0]);
    ASSERT_FALSE(words.empty());
    // 2 mm down is 96 twips, -1.5 mm is 72 twips to the left; points are twips / 20.
    for (const char* name : { "jjbeizhu1", "JJname", "sjname", "JJTel1", "sjdizhi", "sjdanwei", "JJShen", "jjnian" }) {
        const QString field = QString::fromUtf8(name);
        const BoxGeometry box
            = field == QStringLiteral("sjname") ? BoxGeometry { 7005, 1590, 900, 270 } : carrier().field(field)->design;
        const double x = (box.left - 72) / 20.0;
        const double y = (box.top + 96) / 20.0;
        const waybilltest::PdfWord* word = waybilltest::wordAt(words, waybillTexts().value(field), x, y);
        ASSERT_NE(word, nullptr) << name;
        EXPECT_NEAR(word->xMin, x, 1.0) << name;
        EXPECT_NEAR(word->yMin, y, 1.0) << name;
    }

    ASSERT_EQ(recordCount(), 1);
    db::Statement row = database().prepare(QStringLiteral("SELECT * FROM 圆通速递"));
    ASSERT_TRUE(row.step());
    QHash<QString, QString> recorded;
    for (int c = 0; c < row.columnCount(); ++c)
        recorded.insert(row.columnName(c), row.columnText(c));
    EXPECT_GE(recorded.value(QStringLiteral("jilutime")), before);
    EXPECT_LE(recorded.value(QStringLiteral("jilutime")), after);
    for (const WaybillField& field : carrier().fields)
        EXPECT_EQ(recorded.value(field.name), waybillTexts().value(field.name)) << field.name.toStdString();

    for (const WaybillField& field : carrier().fields) {
        const QString expected = field.cleared ? QString() : waybillTexts().value(field.name);
        EXPECT_EQ(window->boxText(field.name), expected) << field.name.toStdString();
    }
    // The company list stays for the next waybill.
    EXPECT_GT(combo(QStringLiteral("JJShen"))->count(), 0);
}

TEST_F(WaybillDirectPrintTest, EmptyWaybillIsPrintedAndRecordedWithEmptyTexts)
{
    open();
    for (const WaybillField& field : carrier().fields)
        window->setBoxText(field.name, QString());
    window->direct_print();
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(printedFiles().size(), 1);
    ASSERT_EQ(recordCount(), 1);
    EXPECT_EQ(db::scalar(database(), QStringLiteral("SELECT count(*) FROM 圆通速递 WHERE sjname = '' AND jjre = ''"))
                  ->toInt(),
        1);
}

// A print that cannot be made leaves no page, no record and every box as it was, and says why.
TEST_F(WaybillDirectPrintTest, FailedPrintLeavesNoPageNoRecordAndTheBoxes)
{
    const QString printerText = QStringLiteral("打印机未准备好或有故障!");
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString text;
        QString title;
        ui::Icon icon;
    };
    const Case cases[] = {
        { "no printer installed",
            [this] { installPrinters(std::make_shared<report::PdfPrinterSource>(m_pdfFolder, QStringList())); },
            printerText, QStringLiteral("错误"), ui::Icon::Critical },
        { "printer that cannot print",
            [this] {
                installPrinters(std::make_shared<report::PdfPrinterSource>(
                    m_pdfFolder + QStringLiteral("/gone/away"), QStringList { QStringLiteral("PDF") }));
            },
            printerText, QStringLiteral("错误"), ui::Icon::Critical },
        { "position beyond 16 bits", [this] { window->Allup->setText(QStringLiteral("680")); }, printerText,
            QStringLiteral("错误"), ui::Icon::Critical },
        { "box far out to the right",
            [this] {
                window->setBoxGeometry(QStringLiteral("jjre"), { 32000, 5520, 255, 270 });
            },
            printerText, QStringLiteral("错误"), ui::Icon::Critical },
        { "offset that is no number", [this] { window->Allleft->setText(QStringLiteral("abc")); },
            QStringLiteral("左右调整的值“abc”不是毫米数，请输入数字。"), QStringLiteral("操作无效报告"),
            ui::Icon::Exclamation },
        { "offset beyond the print range", [this] { window->Allup->setText(QStringLiteral("-700")); },
            QStringLiteral("上下调整的值“-700”超出打印范围（约 ±682 毫米）。"), QStringLiteral("操作无效报告"),
            ui::Icon::Exclamation },
    };
    for (const Case& c : cases) {
        installPrinters(std::make_shared<report::PdfPrinterSource>(m_pdfFolder, QStringList { QStringLiteral("PDF") }));
        open();
        fill();
        c.arrange();
        const QHash<QString, QString> before = boxTexts();
        dialogs.messages.clear();
        printDirectly();
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.what;
        EXPECT_EQ(dialogs.messages[0].text, c.text) << c.what;
        EXPECT_EQ(dialogs.messages[0].title, c.title) << c.what;
        EXPECT_EQ(dialogs.messages[0].icon, c.icon) << c.what;
        EXPECT_TRUE(printedFiles().isEmpty()) << c.what;
        EXPECT_EQ(recordCount(), 0) << c.what;
        EXPECT_EQ(boxTexts(), before) << c.what;
        EXPECT_EQ(window->windowTitle(), QStringLiteral("圆通速递")) << c.what; // nothing printed
    }
}

// The page has gone out but its record is refused: the operator is told, and the boxes stay so
// that the waybill can be recorded again.
TEST_F(WaybillDirectPrintTest, RecordRefusedAfterThePrintSaysSoAndKeepsTheBoxes)
{
    orderstest::refuseInsertsOf(database(), QStringLiteral("圆通速递"), QStringLiteral("sjname"));
    open();
    fill();
    window->setBoxText(QStringLiteral("sjname"), QStringLiteral("refuse"));
    const QHash<QString, QString> before = boxTexts();
    printDirectly();
    EXPECT_EQ(printedFiles().size(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("运单已经打印，但打印记录未能保存：refused"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(recordCount(), 0);
    EXPECT_EQ(boxTexts(), before);
}

// Turning to the preview tab draws the glyphs of the print on Picture2, which keeps them through
// repaints, draws anew on every turn, and never records or empties anything.
TEST_F(WaybillDirectPrintTest, PreviewDrawsThePrintAndSurvivesRepaints)
{
    open();
    fill();
    window->Allup->setText(QStringLiteral("2"));
    const auto glyphTexts = [](const std::vector<Glyph>& glyphs) {
        QStringList texts;
        for (const Glyph& g : glyphs)
            texts << QStringLiteral("%1@%2,%3").arg(g.text).arg(g.x).arg(g.y);
        return texts;
    };
    const QStringList expected
        = glyphTexts(layOutFromBoxes(carrier(), window->currentBoxes(), QStringLiteral("2"), QStringLiteral("")));
    window->SSTab1->setCurrentIndex(1);
    EXPECT_EQ(glyphTexts(window->Picture2->glyphs()), expected);

    const auto inked = [this] {
        const QImage image = window->Picture2->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    const int first = inked();
    EXPECT_GT(first, 200);
    window->SSTab1->setCurrentIndex(0);
    window->SSTab1->setCurrentIndex(1);
    window->Picture2->repaint();
    EXPECT_EQ(inked(), first);

    window->setBoxText(QStringLiteral("sjname"), QStringLiteral("李四"));
    window->SSTab1->setCurrentIndex(0);
    window->SSTab1->setCurrentIndex(1);
    EXPECT_NE(glyphTexts(window->Picture2->glyphs()), expected);
    EXPECT_EQ(recordCount(), 0);
    EXPECT_EQ(window->boxText(QStringLiteral("JJwuName")), QStringLiteral("蓝牙耳机"));
    EXPECT_TRUE(dialogs.messages.empty());

    // A preview that cannot be drawn says why and shows nothing.
    window->Allup->setText(QStringLiteral("abc"));
    window->SSTab1->setCurrentIndex(0);
    window->SSTab1->setCurrentIndex(1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("上下调整的值“abc”不是毫米数，请输入数字。"));
    EXPECT_TRUE(window->Picture2->glyphs().empty());
    EXPECT_TRUE(printedFiles().isEmpty());
}

namespace {

// A window whose template print notes the caption it runs under.
class TemplateWatchingWindow : public WaybillWindow {
public:
    using WaybillWindow::WaybillWindow;
    QStringList captions;

protected:
    void word_print() override { captions << windowTitle(); }
};

} // namespace

TEST_F(WaybillDirectPrintTest, SinglePrintButtonsRunBetweenTheStatusCaptions)
{
    TemplateWatchingWindow w(carrier());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递"));
    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
    EXPECT_EQ(w.captions, QStringList { QStringLiteral("圆通速递--->>正在后台打印中...") });
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>后台打印完成"));
    EXPECT_TRUE(printedFiles().isEmpty());
    EXPECT_EQ(recordCount(), 0);
}
