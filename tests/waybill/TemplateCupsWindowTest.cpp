// The waybill window's template prints on real CUPS queues without the template's paper: the
// scheduler the test starts (support/PrivateCups.h) with a queue that has A4 alone, which holds the
// waybill whole, and one with A5 and the DL envelope, which hold nothing that large. LibreOffice is
// scripted: what the queue's papers decide happens before it gets the document.

#include "waybill/WaybillWindowFixture.h"

#include "WaybillTexts.h"
#include "support/DesktopScript.h"
#include "support/PrivateCups.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <ostream>

using namespace waybill;
using waybilltest::WaybillWindowFixture;

namespace {

// How the operator starts the print.
enum class Start { Single, AfterPreview, Batch };

struct StartCase {
    const char* name;
    Start start;
};

std::ostream& operator<<(std::ostream& out, const StartCase& c) { return out << c.name; }

class TemplateCupsWindowTest : public WaybillWindowFixture, public ::testing::WithParamInterface<StartCase> {
protected:
    void SetUp() override
    {
        WaybillWindowFixture::SetUp();
        m_cups = std::make_unique<testsupport::PrivateCups>(
            std::vector<testsupport::PrivateCups::Queue> { testsupport::PrivateCups::a4Queue(QStringLiteral("A4Only")),
                testsupport::PrivateCups::smallQueue(QStringLiteral("Small")) });
        ASSERT_TRUE(m_cups->isRunning()) << m_cups->failure().toStdString();
    }
    void useQueue(const QString& queue)
    {
        report::setPrinterSource(std::make_shared<testsupport::QueuePrinterSource>(queue));
    }
    // Fills the window, chooses template mode and starts the print the row names.
    WaybillWindow& startPrint()
    {
        for (const char* name : { "赵一", "钱二" })
            addOrder({ { QStringLiteral("用户姓名1"), QString::fromUtf8(name) } });
        WaybillWindow& w = open();
        const QHash<QString, QString> texts = waybilltest::waybillTexts();
        for (auto it = texts.constBegin(); it != texts.constEnd(); ++it)
            w.setBoxText(it.key(), it.value());
        QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
        switch (GetParam().start) {
        case Start::Single:
            QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
            break;
        case Start::AfterPreview:
            QTest::mouseClick(w.XPBut打印预览, Qt::LeftButton);
            EXPECT_TRUE(dialogs.messages.empty());
            QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
            break;
        case Start::Batch:
            QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
            EXPECT_EQ(w.ListView2->topLevelItemCount(), 2);
            for (int r = 0; r < w.ListView2->topLevelItemCount(); ++r)
                w.ListView2->topLevelItem(r)->setCheckState(0, Qt::Checked);
            QTest::mouseClick(w.XPBut批量打印, Qt::LeftButton);
            break;
        }
        return w;
    }
    void TearDown() override
    {
        WaybillWindowFixture::TearDown();
        m_cups.reset();
    }

    int officeRuns() const
    {
        return int(std::count_if(desktop.requests.begin(), desktop.requests.end(),
            [](const testsupport::DesktopRequest& r) { return r.action == testsupport::DesktopAction::RunOffice; }));
    }

    std::unique_ptr<testsupport::PrivateCups> m_cups;
};

// Refused before LibreOffice gets the document, whichever way the print starts: one message naming
// the template's size, no job on the queue, no record, the boxes as they were; a batch stops at its
// first row.
TEST_P(TemplateCupsWindowTest, AQueueWithNoPaperThatHoldsTheWaybillGetsNone)
{
    useQueue(QStringLiteral("Small"));
    WaybillWindow& w = startPrint();
    if (GetParam().start == Start::Batch) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.batch().passRunning(); }, 10000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.empty(); }, 10000));
    QApplication::processEvents();

    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs.messages[0].text,
        QStringLiteral(
            "打印机“Small”没有能放下整张运单的纸张（运单模板233×120毫米），运单没有打印。请换用其他打印机。"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(officeRuns(), 0);
    EXPECT_EQ(recordCount(), 0);
    EXPECT_EQ(m_cups->jobCount(), 0);
    if (GetParam().start != Start::Batch) {
        EXPECT_EQ(text(QStringLiteral("sjname")), QStringLiteral("张三"));
    }
}

// A queue with A4 alone holds the waybill whole: the print goes to LibreOffice, and while it prints
// (and after a single print) the caption names the paper the waybill lies on.
TEST_P(TemplateCupsWindowTest, AQueueWithALargerPaperPrintsAndTheCaptionNamesIt)
{
    useQueue(QStringLiteral("A4Only"));
    desktop.holdOfficeRuns = true;
    WaybillWindow& w = startPrint();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.runningOfficeRuns() == 1; }, 10000));

    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>正在后台打印中...（运单用A4纸横向打印）"));
    if (GetParam().start == Start::Batch) {
        QTest::mouseClick(w.XPButStop, Qt::LeftButton);
        ASSERT_TRUE(desktop.endOfficeRun());
        return;
    }
    ASSERT_TRUE(desktop.endOfficeRun());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return w.windowTitle() == QStringLiteral("圆通速递--->>后台打印完成（运单用A4纸横向打印）"); }, 20000))
        << w.windowTitle().toStdString();
    EXPECT_EQ(recordCount(), 1);
}

const StartCase StartCases[] = {
    { "Single", Start::Single },
    { "AfterPreview", Start::AfterPreview },
    { "Batch", Start::Batch },
};

INSTANTIATE_TEST_SUITE_P(EveryStart, TemplateCupsWindowTest, ::testing::ValuesIn(StartCases),
    [](const ::testing::TestParamInfo<StartCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
