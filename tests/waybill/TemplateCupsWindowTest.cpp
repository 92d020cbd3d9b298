// The waybill window's template prints on a real CUPS queue that cannot take the template's paper:
// the scheduler the test starts (support/PrivateCups.h) with a queue that has A4 alone.

#include "waybill/WaybillWindowFixture.h"

#include "WaybillTexts.h"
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
        m_cups = std::make_unique<testsupport::PrivateCups>(std::vector<testsupport::PrivateCups::Queue> {
            testsupport::PrivateCups::a4Queue(QStringLiteral("A4Only")) });
        ASSERT_TRUE(m_cups->isRunning()) << m_cups->failure().toStdString();
        report::setPrinterSource(std::make_shared<testsupport::QueuePrinterSource>(QStringLiteral("A4Only")));
    }
    void TearDown() override
    {
        WaybillWindowFixture::TearDown();
        m_cups.reset();
    }

    int officeRuns() const
    {
        return int(std::count_if(desktop.requests.begin(), desktop.requests.end(),
            [](const ui::DesktopRequest& r) { return r.action == ui::DesktopAction::RunOffice; }));
    }

    std::unique_ptr<testsupport::PrivateCups> m_cups;
};

// Refused before LibreOffice gets the document, whichever way the print starts: one message naming
// the paper, no job on the queue, no record, the boxes as they were; a batch stops at its first row.
TEST_P(TemplateCupsWindowTest, AQueueWithoutTheTemplatesPaperGetsNoWaybill)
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
        ASSERT_TRUE(dialogs.messages.empty());
        QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);
        break;
    case Start::Batch:
        QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
        ASSERT_EQ(w.ListView2->topLevelItemCount(), 2);
        for (int r = 0; r < 2; ++r)
            w.ListView2->topLevelItem(r)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(w.XPBut批量打印, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.batch().passRunning(); }, 10000));
        break;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.empty(); }, 10000));
    QApplication::processEvents();

    ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs.messages[0].text,
        QStringLiteral("打印机“A4Only”没有运单模板的纸张（233×120毫米，横向），也不能用自定义纸张，"
                       "运单没有打印。请在打印机设置中添加这种纸张，或换用其他打印机。"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(officeRuns(), 0);
    EXPECT_EQ(recordCount(), 0);
    EXPECT_EQ(m_cups->jobCount(), 0);
    if (GetParam().start != Start::Batch) {
        EXPECT_EQ(text(QStringLiteral("sjname")), QStringLiteral("张三"));
    }
}

const StartCase StartCases[] = {
    { "Single", Start::Single },
    { "AfterPreview", Start::AfterPreview },
    { "Batch", Start::Batch },
};

INSTANTIATE_TEST_SUITE_P(EveryStart, TemplateCupsWindowTest, ::testing::ValuesIn(StartCases),
    [](const ::testing::TestParamInfo<StartCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
