// The waybill window's direct print: printed and recorded, failures leaving the boxes, preview, captions.
#include "waybill/WaybillWindowFixture.h"

#include "orders/RefusingTrigger.h"
#include "platform/db/Database.h"
#include "report/ReportTestSupport.h"
#include "waybill/DirectPrint.h"
#include "waybill/PdfWords.h"
#include "waybill/WaybillPreview.h"
#include "waybill/WaybillRecords.h"
#include "waybill/WaybillTexts.h"

#include <QApplication>
#include <QDir>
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

// A waybill with every box filled; the receiver name keeps a blank at its end.
const QHash<QString, QString>& waybillTexts()
{
    static const QHash<QString, QString> texts = waybilltest::waybillTextsWithBlanks();
    return texts;
}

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

// The job is titled by the carrier and the receiver, as the shop's PDF printer names its file; the
// receiver's name without the blank its box keeps at the end.
TEST_F(WaybillDirectPrintTest, TheJobIsTitledByTheCarrierAndTheReceiver)
{
    open();
    fill();
    window->direct_print();
    EXPECT_TRUE(dialogs.messages.empty());
    ASSERT_EQ(printedFiles().size(), 1);
    EXPECT_EQ(
        reporttest::pdfInfo(QDir(m_pdfFolder).filePath(printedFiles().front())).title, QStringLiteral("圆通速递 张三"));
    // Without a receiver, the carrier alone.
    window->setBoxText(QStringLiteral("sjname"), QString());
    window->direct_print();
    ASSERT_EQ(printedFiles().size(), 2);
    EXPECT_EQ(reporttest::pdfInfo(QDir(m_pdfFolder).filePath(printedFiles().back())).title, QStringLiteral("圆通速递"));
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
        // The text is the operator's to shorten: the printer is not to blame.
        { "address too long for the form",
            [this] { window->setBoxText(QStringLiteral("sjdizhi"), QStringLiteral("北京市朝阳区").repeated(34)); },
            QStringLiteral("“收件地址”的内容太长，超出了运单的打印范围，请缩短后再打印"), QStringLiteral("提示"),
            ui::Icon::None },
    };
    for (const Case& c : cases) {
        installPrinters(std::make_shared<report::PdfPrinterSource>(m_pdfFolder, QStringList { QStringLiteral("PDF") }));
        open();
        fill();
        c.arrange();
        const QHash<QString, QString> before = boxTexts();
        dialogs.messages.clear();
        QString captionAtBox;
        dialogs.shown = [&](const ui::MessageRequest&) { captionAtBox = window->windowTitle(); };
        printDirectly();
        dialogs.shown = nullptr;
        // While the box is read, the caption tells of no print going on.
        EXPECT_EQ(captionAtBox, QStringLiteral("圆通速递")) << c.what;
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
    TemplateWatchingWindow w(carrier(), session());
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递"));
    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
    EXPECT_EQ(w.captions, QStringList { QStringLiteral("圆通速递--->>正在后台打印中...") });
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>后台打印完成"));
    EXPECT_TRUE(printedFiles().isEmpty());
    EXPECT_EQ(recordCount(), 0);
}
