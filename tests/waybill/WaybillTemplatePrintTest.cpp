// The waybill window's template print: recorded once, clicks during a run, preview, failures, batches.
#include "waybill/WaybillWindowFixture.h"

#include "OfficeTestFiles.h"
#include "WaybillTexts.h"
#include "platform/DataFolder.h"
#include "platform/RunFolder.h"
#include "platform/ui/Desktop.h"
#include "report/ReportTestSupport.h"
#include "support/DesktopScript.h"
#include "support/LibreOfficeRun.h"
#include "support/OfficeStandIn.h"
#include "support/PlantedNames.h"
#include "waybill/ConvertedPdf.h"
#include "waybill/WaybillTemplate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace std::chrono_literals;
using namespace waybill;
using waybilltest::WaybillWindowFixture;

namespace {

const QStringList ClearedFields { "sjname", "sjshi2", "sjdanwei", "sjdizhi", "sjtel1", "JJwuName", "JJnum" };

// The waybill window of a 圆通速递 whose wait after a template print is the test's (none unless
// set), a LibreOffice stand-in that converts by writing a PDF holding the words of temp.docx, and
// the boxes filled with a whole waybill.
class WaybillTemplatePrintTest : public WaybillWindowFixture {
protected:
    void SetUp() override
    {
        WaybillWindowFixture::SetUp();
        m_carrier = carrier();
        m_carrier.hooks.templateWait = [this](const ExtraTexts&) { return m_wait; };
        desktop = std::make_unique<testsupport::DesktopScript>();
        desktop->office = [this](const testsupport::DesktopRequest& request) {
            const QString document = request.arguments.back();
            documents << officetest::docxParagraphs(officetest::zipEntry(document, QStringLiteral("word/document.xml")))
                             .join(QLatin1Char(' '));
            waybilltest::writeConvertedPdf(request);
            return true;
        };
    }

    void TearDown() override
    {
        window.reset();
        desktop.reset();
        WaybillWindowFixture::TearDown();
    }

    WaybillWindow& openFilled(std::chrono::milliseconds wait = 0ms)
    {
        m_wait = wait;
        window = std::make_unique<WaybillWindow>(m_carrier, session());
        window->show();
        const QHash<QString, QString> texts = waybilltest::waybillTexts();
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
            window->setBoxText(it.key(), it.value());
        return *window;
    }

    // Turns the event loop until the window's run has ended (its caption says so).
    void waitForRun(int ms = 10000)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() != carrier().printingCaption(); }, ms));
    }

    QString recorded(const QString& column, int row = 1)
    {
        return db::scalar(database(),
            QStringLiteral("SELECT %1 FROM 圆通速递 ORDER BY rowid LIMIT 1 OFFSET ?").arg(quotedIdentifier(column)),
            { row - 1 })
            ->toString();
    }

    int officeRuns() const
    {
        return int(std::count_if(desktop->requests.begin(), desktop->requests.end(),
            [](const testsupport::DesktopRequest& r) { return r.action == testsupport::DesktopAction::RunOffice; }));
    }

    std::vector<QString> openedFiles() const
    {
        std::vector<QString> opened;
        for (const testsupport::DesktopRequest& r : desktop->requests)
            if (r.action == testsupport::DesktopAction::OpenUrl)
                opened.push_back(r.target);
        return opened;
    }

    // The one message so far: the text under "提示" with the warning icon and an OK button.
    void expectOneWarning(const QString& text)
    {
        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(dialogs.messages[0].text, text);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
    }

    void expectBoxesKept()
    {
        const QHash<QString, QString> texts = waybilltest::waybillTexts();
        for (const QString& field : ClearedFields)
            EXPECT_EQ(text(field), texts.value(field)) << field.toStdString();
    }

    std::unique_ptr<testsupport::DesktopScript> desktop;
    QStringList documents; // the words of temp.docx, one entry per LibreOffice run
    CarrierDefinition m_carrier;
    std::chrono::milliseconds m_wait = 0ms;
};

// 模板打印 sends the filled working copy to the stand-in printer, then stores one record of the
// texts that went into it, empties the seven boxes and says so in the caption. A remark that reads
// like a placeholder prints as typed.
TEST_F(WaybillTemplatePrintTest, TemplatePrintRecordsOnceEmptiesTheBoxesAndSetsTheCaptions)
{
    WaybillWindow& w = openFilled();
    w.setBoxText(QStringLiteral("jjbeizhu1"), QStringLiteral("#数量#"));
    desktop->holdOfficeRuns = true;
    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);

    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>正在后台打印中..."));
    ASSERT_EQ(desktop->runningOfficeRuns(), 1);
    EXPECT_EQ(recordCount(), 0);
    // Changed while LibreOffice works: neither the document nor the record takes it.
    w.setBoxText(QStringLiteral("sjname"), QStringLiteral("后来改的"));
    ASSERT_TRUE(desktop->endOfficeRun());
    waitForRun();

    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>后台打印完成"));
    ASSERT_EQ(printers->jobFiles().size(), 1u);
    EXPECT_EQ(officetest::readBytes(printers->jobFiles().front()), QByteArray("%PDF-1.4"));
    ASSERT_EQ(documents.size(), 1);
    EXPECT_TRUE(documents[0].contains(QStringLiteral("#数量#"))) << documents[0].toStdString();
    EXPECT_TRUE(documents[0].contains(QStringLiteral("张三")));
    ASSERT_EQ(recordCount(), 1);
    EXPECT_EQ(recorded(QStringLiteral("sjname")), QStringLiteral("张三"));
    EXPECT_EQ(recorded(QStringLiteral("jjbeizhu1")), QStringLiteral("#数量#"));
    EXPECT_EQ(recorded(QStringLiteral("JJnum")), QStringLiteral("2"));
    for (const QString& field : ClearedFields)
        EXPECT_EQ(text(field), QString()) << field.toStdString();
    EXPECT_EQ(text(QStringLiteral("sjtel2")), waybilltest::waybillTexts().value(QStringLiteral("sjtel2")));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(openedFiles().empty());
}

// The PDF printer's file is put in place as every file the program writes: beside its name and
// renamed over it. A link someone made at the name while LibreOffice worked is replaced, and the
// file it leads to is never written through.
TEST_F(WaybillTemplatePrintTest, ALinkMadeAtThePrintersFileMeanwhileIsReplacedNotWrittenThrough)
{
    testsupport::OutsideFiles outside;
    WaybillWindow& w = openFilled();
    desktop->holdOfficeRuns = true;
    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
    ASSERT_EQ(desktop->runningOfficeRuns(), 1);
    ASSERT_EQ(printers->jobFiles().size(), 1u);
    const QString file = printers->jobFiles().front();
    ASSERT_FALSE(testsupport::linkedTo(outside.privateFile(), file, true).isEmpty());

    ASSERT_TRUE(desktop->endOfficeRun());
    waitForRun();

    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>后台打印完成"));
    EXPECT_EQ(testsupport::kindAt(file), mode_t(S_IFREG));
    EXPECT_EQ(officetest::readBytes(file), QByteArray("%PDF-1.4"));
    EXPECT_TRUE(outside.unchanged());
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// Whatever a box holds, the record keeps what the document got: a lone half of a surrogate pair
// or a control character pasted into a box is in neither, a character outside the basic plane is
// in both.
TEST_F(WaybillTemplatePrintTest, TheRecordHoldsWhatWasPrintedForEveryCharacterABoxCanHold)
{
    struct Box {
        const char* field;
        QString typed;
        QString printed;
    };
    const Box boxes[] = {
        { "sjname", QStringLiteral("张") + QChar(0xD800) + QStringLiteral("三"), QStringLiteral("张三") },
        { "sjdanwei", QStringLiteral("😀公司") + QChar(0xDC00), QStringLiteral("😀公司") },
        { "sjdizhi", QStringLiteral("𠮷野家") + QChar(0x01) + QStringLiteral("路"), QStringLiteral("𠮷野家路") },
    };
    WaybillWindow& w = openFilled();
    for (const Box& b : boxes)
        w.setBoxText(QString::fromUtf8(b.field), b.typed);
    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
    waitForRun();

    ASSERT_EQ(documents.size(), 1);
    ASSERT_EQ(recordCount(), 1);
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.field);
        EXPECT_TRUE(documents[0].contains(b.printed)) << documents[0].toStdString();
        EXPECT_EQ(recorded(QString::fromUtf8(b.field)), b.printed);
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// While a template print runs, through LibreOffice and the carrier's wait after it, every other
// document action does nothing and closing waits for its end.
TEST_F(WaybillTemplatePrintTest, ClicksDuringARunDoNothingAndClosingWaitsForItsEnd)
{
    WaybillWindow& w = openFilled(1h);
    QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
    desktop->holdOfficeRuns = true;
    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
    const auto clickEverything = [&] {
        for (QPushButton* button : { w.XPBut单件打印[0], w.XPBut单件打印[1], w.XPBut打印预览, w.XPBut位置调整 })
            QTest::mouseClick(button, Qt::LeftButton);
        w.XPBut批量打印->click();
        QApplication::processEvents();
    };
    clickEverything();
    EXPECT_EQ(desktop->requests.size(), 1u);

    // LibreOffice has ended; the wait of an hour still holds the run.
    ASSERT_TRUE(desktop->endOfficeRun());
    QApplication::processEvents();
    clickEverything();
    w.reject();
    QApplication::processEvents();

    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(desktop->requests.size(), 1u);
    EXPECT_EQ(printers->jobFiles().size(), 1u);
    EXPECT_EQ(recordCount(), 0);
    expectBoxesKept();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>正在后台打印中..."));
    EXPECT_TRUE(dialogs.messages.empty());

    // The wait cut short: the print is recorded and the window closes.
    auto* wait = w.findChild<QTimer*>(QStringLiteral("templateWait"));
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isActive());
    wait->start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 10000));
    EXPECT_EQ(recordCount(), 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>后台打印完成"));
    EXPECT_TRUE(dialogs.messages.empty());
}

// 打印预览 fills temp.docx and opens it in the word processor: nothing is printed or stored, the
// boxes and the caption stay. The next 模板打印 prints, also after a preview that failed.
TEST_F(WaybillTemplatePrintTest, APreviewOpensTheFilledCopyAndStoresNothing)
{
    WaybillWindow& w = openFilled();
    QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
    const QString workingCopy = platform::accountPath(QStringLiteral("temp.docx"));

    QTest::mouseClick(w.XPBut打印预览, Qt::LeftButton);
    EXPECT_EQ(openedFiles(), std::vector<QString> { workingCopy });
    EXPECT_TRUE(officetest::docxParagraphs(officetest::zipEntry(workingCopy, QStringLiteral("word/document.xml")))
                    .join(QLatin1Char(' '))
                    .contains(QStringLiteral("张三")));
    // No word processor to show it.
    desktop->answer(false);
    QTest::mouseClick(w.XPBut打印预览, Qt::LeftButton);
    expectOneWarning(QStringLiteral("没有能打开“%1”的字处理程序").arg(QDir::toNativeSeparators(workingCopy)));

    EXPECT_EQ(officeRuns(), 0);
    EXPECT_EQ(recordCount(), 0);
    EXPECT_TRUE(printers->jobFiles().empty());
    expectBoxesKept();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递"));

    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
    waitForRun();
    EXPECT_EQ(officeRuns(), 1);
    EXPECT_EQ(openedFiles().size(), 2u);
    EXPECT_EQ(recordCount(), 1);
}

// A print that fails says why under "提示" and stores nothing; the boxes keep their texts and the
// caption says the print has ended.
TEST_F(WaybillTemplatePrintTest, AFailedPrintShowsWhyAndKeepsTheBoxes)
{
    testsupport::OfficeStandIn office;
    const struct {
        const char* name;
        std::function<void()> arrange;
        QString message;
    } cases[] = {
        { "LibreOffice exits with an error",
            [&] {
                desktop.reset();
                office.install("echo 'Error: source file could not be loaded'\nexit 1\n");
            },
            QStringLiteral("Error: source file could not be loaded") },
        { "LibreOffice never ends",
            [&] {
                desktop.reset();
                office.install("sleep 600\n");
                window->officeTimeLimit = 500ms;
            },
            QStringLiteral("LibreOffice 没有在规定时间内结束") },
        { "no printer",
            [&] { installPrinters(std::make_shared<report::PdfPrinterSource>(m_pdfFolder, QStringList {})); },
            QStringLiteral("没有安装打印机，无法打印运单。") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        WaybillWindow& w = openFilled();
        c.arrange();
        QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
        waitForRun(20000);

        expectOneWarning(c.message);
        EXPECT_EQ(recordCount(), 0);
        expectBoxesKept();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递")); // nothing printed
        if (!printers->jobFiles().empty()) {
            EXPECT_FALSE(QFile::exists(printers->jobFiles().back()));
        }
    }
}

// A preview left open in the word processor keeps a second preview out (it would overwrite what
// the operator looks at), but never a print: each print fills a working copy of its own.
TEST_F(WaybillTemplatePrintTest, APreviewLeftOpenNeverBlocksAPrint)
{
    const QString workingCopy = platform::accountPath(QStringLiteral("temp.docx"));
    WaybillWindow& w = openFilled();
    QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
    QTest::mouseClick(w.XPBut打印预览, Qt::LeftButton);
    EXPECT_EQ(openedFiles(), std::vector<QString> { workingCopy });
    // The word processor has it open.
    officetest::writeBytes(platform::accountPath(QStringLiteral(".~lock.temp.docx#")),
        ",operator,another-host,12.12.2026 10:00,file:///profile;\n");
    const QByteArray shown = officetest::readBytes(workingCopy);

    w.setBoxText(QStringLiteral("sjname"), QStringLiteral("李四"));
    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
    waitForRun();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(recordCount(), 1);
    EXPECT_EQ(recorded(QStringLiteral("sjname")), QStringLiteral("李四"));
    ASSERT_EQ(documents.size(), 1);
    EXPECT_TRUE(documents[0].contains(QStringLiteral("李四")));
    EXPECT_NE(desktop->requests.back().arguments.back(), workingCopy);
    EXPECT_EQ(officetest::readBytes(workingCopy), shown) << "the copy on the operator's screen is left alone";

    QTest::mouseClick(w.XPBut打印预览, Qt::LeftButton);
    expectOneWarning(
        QStringLiteral("文件正在被字处理程序使用：%1，请您在字处理程序 LibreOffice 中关闭 temp.docx 后再试")
            .arg(QDir::toNativeSeparators(workingCopy)));
}

// A batch in template mode whose first row is refused stops there with that one message: no
// record, no other row tried.
TEST_F(WaybillTemplatePrintTest, ABatchWhoseRowIsRefusedStopsWithOneMessage)
{
    for (const char* name : { "赵一", "钱二", "孙三" })
        addOrder({ { QStringLiteral("用户姓名1"), QString::fromUtf8(name) } });
    installPrinters(std::make_shared<report::PdfPrinterSource>(m_pdfFolder, QStringList {}));
    WaybillWindow& w = openFilled();
    QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    ASSERT_EQ(w.ListView2->topLevelItemCount(), 3);
    for (int r = 0; r < 3; ++r)
        w.ListView2->topLevelItem(r)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(w.XPBut批量打印, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.batch().passRunning(); }, 10000));

    expectOneWarning(QStringLiteral("没有安装打印机，无法打印运单。"));
    EXPECT_EQ(recordCount(), 0);
    EXPECT_EQ(officeRuns(), 0);
    EXPECT_FALSE(w.XPButStop->isEnabled());
    EXPECT_FALSE(w.XPBut暂停->isEnabled());
}

// 模板位置调整 opens the operator's copy of the template itself, made on first use; nothing closes
// it, and a print afterwards reads it without changing it.
TEST_F(WaybillTemplatePrintTest, TheTemplateOpensForEditingAndPrintsLeaveItAlone)
{
    WaybillWindow& w = openFilled();
    QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
    const QString templatePath = platform::dataPath(QStringLiteral("圆通速递模板.docx"));

    QTest::mouseClick(w.XPBut位置调整, Qt::LeftButton);
    EXPECT_EQ(openedFiles(), std::vector<QString> { templatePath });
    const QByteArray edited = officetest::readBytes(templatePath);
    ASSERT_FALSE(edited.isEmpty());
    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
    waitForRun();
    EXPECT_EQ(recordCount(), 1);
    EXPECT_EQ(officetest::readBytes(templatePath), edited);
    EXPECT_EQ(officeRuns(), 1);
    EXPECT_EQ(desktop->requests.size(), 2u);

    desktop->answer(false);
    QTest::mouseClick(w.XPBut位置调整, Qt::LeftButton);
    expectOneWarning(QStringLiteral("Quorvella没有能打开“%1”的字处理程序").arg(QDir::toNativeSeparators(templatePath)));
}

// A batch in template mode prints each row through the template in turn, the next row waiting for
// the print before it, and records each with its own receiver and the goods.
TEST_F(WaybillTemplatePrintTest, ABatchInTemplateModePrintsAndRecordsEveryRow)
{
    for (const auto& [name, phone] : { std::pair { "赵一", "13911111111" }, std::pair { "钱二", "13922222222" } })
        addOrder({ { QStringLiteral("用户姓名1"), QString::fromUtf8(name) },
            { QStringLiteral("联系电话1"), QString::fromUtf8(phone) } });
    WaybillWindow& w = openFilled();
    QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    ASSERT_EQ(w.ListView2->topLevelItemCount(), 2);
    for (int r = 0; r < 2; ++r)
        w.ListView2->topLevelItem(r)->setCheckState(0, Qt::Checked);
    desktop->holdOfficeRuns = true;
    QTest::mouseClick(w.XPBut批量打印, Qt::LeftButton);

    for (int row = 1; row <= 2; ++row) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return desktop->runningOfficeRuns() == 1; }, 10000)) << row;
        QApplication::processEvents();
        EXPECT_EQ(desktop->runningOfficeRuns(), 1) << "one row at a time";
        EXPECT_EQ(recordCount(), row - 1);
        ASSERT_TRUE(desktop->endOfficeRun());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.batch().passRunning(); }, 10000));

    ASSERT_EQ(recordCount(), 2);
    ASSERT_EQ(documents.size(), 2);
    for (const auto& [row, name] : { std::pair { 1, "赵一" }, std::pair { 2, "钱二" } }) {
        EXPECT_EQ(recorded(QStringLiteral("sjname"), row), QString::fromUtf8(name)) << row;
        EXPECT_EQ(
            recorded(QStringLiteral("JJwuName"), row), waybilltest::waybillTexts().value(QStringLiteral("JJwuName")))
            << row;
        EXPECT_TRUE(documents[row - 1].contains(QString::fromUtf8(name))) << row;
    }
    EXPECT_EQ(printers->jobFiles().size(), 2u);
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("快递单打印完毕") });
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>后台打印完成"));
}

// The whole way with LibreOffice itself: the shipped template filled from the window's boxes and
// converted for the stand-in printer holds every value and no placeholder.
TEST_F(WaybillTemplatePrintTest, LibreOfficePrintsTheWindowsWaybillThroughTheShippedTemplate)
{
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "soffice is not installed";
    // The program's LibreOffice starts in a copy of the run's warm profile, not a cold one.
    testsupport::seedDataFolderOfficeProfile();
    desktop.reset();
    WaybillWindow& w = openFilled();
    w.setBoxText(QStringLiteral("sjdanwei"), QStringLiteral("A&B<公司>"));
    QHash<QString, QString> texts;
    for (const WaybillField& field : carrier().fields)
        texts.insert(field.name, w.boxText(field.name));

    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.windowTitle() == carrier().printedCaption(); }, 200000));

    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(recordCount(), 1);
    ASSERT_EQ(printers->jobFiles().size(), 1u);
    QString printed = reporttest::runTool(
        QStringLiteral("pdftotext"), { QStringLiteral("-raw"), printers->jobFiles().front(), QStringLiteral("-") });
    printed.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const office::DocxReplacement& r : waybillReplacements(carrier(), texts))
        EXPECT_TRUE(printed.contains(r.value)) << r.placeholder.toStdString() << " " << r.value.toStdString();
    EXPECT_FALSE(printed.contains(QRegularExpression(QStringLiteral("#[^#]+#")))) << printed.toStdString();
}

} // namespace
