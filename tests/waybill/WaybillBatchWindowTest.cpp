// The waybill window's batch: the address book list, ticked rows printed and recorded, mode switches.
#include "waybill/WaybillWindowFixture.h"

#include "platform/db/Database.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

using namespace waybill;
using waybilltest::WaybillWindowFixture;

namespace {

// The boxes a batch row fills or empties, and the goods.
const QStringList WatchedFields { "sjname", "sjtel1", "sjshi2", "sjdizhi", "sjdanwei", "JJwuName", "JJnum", "sjtel2",
    "sjshen", "sjshi1", "sjqu" };

// A window whose template print notes what it would print and then empties the boxes a recorded
// print empties, as the real one does.
class TemplateWatchingWindow : public WaybillWindow {
public:
    using WaybillWindow::WaybillWindow;

    struct Print {
        QHash<QString, QString> texts;
        QString caption;
        bool listButton;
        bool printButtons;
    };
    std::vector<Print> prints;
    // Runs inside a print, as clicks handled while it runs.
    std::function<void(int print)> duringPrint;

protected:
    void word_print() override
    {
        Print p;
        for (const QString& field : WatchedFields)
            p.texts.insert(field, boxText(field));
        p.caption = windowTitle();
        p.listButton = XPBu批量选择->isEnabled();
        p.printButtons = XPBut单件打印[0]->isEnabled() || XPBut单件打印[1]->isEnabled() || XPBut打印预览->isEnabled()
            || XPBut位置调整->isEnabled();
        prints.push_back(p);
        if (duringPrint)
            duringPrint(int(prints.size()));
        for (const QString& field : carrier().clearedFields())
            setBoxText(field, QString());
    }
};

class WaybillBatchWindowTest : public WaybillWindowFixture {
protected:
    TemplateWatchingWindow& openWatching()
    {
        window = std::make_unique<TemplateWatchingWindow>(carrier(), session());
        window->show();
        return static_cast<TemplateWatchingWindow&>(*window);
    }

    void addCustomer(const char* name, const char* phone, const char* city, const char* address, const char* company)
    {
        const auto value = [](const char* text) { return text ? QVariant(QString::fromUtf8(text)) : QVariant(); };
        addOrder({ { QStringLiteral("用户姓名1"), value(name) }, { QStringLiteral("联系电话1"), value(phone) },
            { QStringLiteral("市"), value(city) }, { QStringLiteral("单位地址"), value(address) },
            { QStringLiteral("单位名称"), value(company) } });
    }

    void addThreeCustomers()
    {
        addCustomer("张三", "13911111111", "上海", "世纪大道1号", "甲贸易");
        addCustomer("李四", "13922222222", "北京", "长安街2号", "乙商行");
        addCustomer("王五", "13933333333", "广州", "天河路3号", "丙公司");
    }

    QTreeWidgetItem* row(int r) const { return window->ListView2->topLevelItem(r - 1); }
    void tick(int r) const { row(r)->setCheckState(0, Qt::Checked); }

    void fillGoodsAndOtherReceiverBoxes() const
    {
        const QHash<QString, QString> before { { "JJwuName", "蓝牙耳机" }, { "JJnum", "2" },
            { "sjtel2", "021-66668888" }, { "sjshen", "浙江" }, { "sjshi1", "杭州市" }, { "sjqu", "西湖区" } };
        for (auto it = before.constBegin(); it != before.constEnd(); ++it)
            window->setBoxText(it.key(), it.value());
    }

    void runBatch()
    {
        QTest::mouseClick(window->XPBut批量打印, Qt::LeftButton);
        for (int turn = 0; turn < 10000 && window->batch().passRunning(); ++turn)
            QApplication::processEvents();
        QApplication::processEvents();
    }

    QString recorded(int id, const QString& column)
    {
        return db::scalar(database(),
            QStringLiteral("SELECT %1 FROM 圆通速递 ORDER BY rowid LIMIT 1 OFFSET ?").arg(quotedIdentifier(column)),
            { id - 1 })
            ->toString();
    }
};

} // namespace

// The list holds the address book's receivers; a row without a receiver's name (Null, empty or
// blank) is not listed, since it would print a waybill for nobody.
TEST_F(WaybillBatchWindowTest, ListButtonLoadsTheAddressBookAndKeepsTicksUntilReloaded)
{
    addCustomer(nullptr, nullptr, nullptr, nullptr, nullptr);
    addThreeCustomers();
    addCustomer("", "13955555555", "杭州", "文三路5号", "戊公司");
    addCustomer("  ", nullptr, nullptr, nullptr, nullptr);
    addCustomer("钱七", nullptr, nullptr, nullptr, nullptr);
    WaybillWindow& w = open();
    EXPECT_FALSE(w.XPBut批量打印->isEnabled());

    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    EXPECT_TRUE(w.XPFrame3->isVisible());
    EXPECT_EQ(w.XPBu批量选择->text(), QStringLiteral("批量选择<<<"));
    EXPECT_TRUE(w.XPBut批量打印->isEnabled());
    ASSERT_EQ(w.ListView2->topLevelItemCount(), 4);
    const QStringList first { "张三", "张三", "13911111111", "上海", "世纪大道1号", "甲贸易" };
    const QStringList last { "钱七", "钱七", "", "", "", "" };
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(row(1)->text(c), first.at(c)) << c;
        EXPECT_EQ(row(4)->text(c), last.at(c)) << c;
    }
    EXPECT_EQ(row(3)->text(1), QStringLiteral("王五"));
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(row(r)->checkState(0), Qt::Unchecked) << r;

    tick(2);
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    EXPECT_FALSE(w.XPFrame3->isVisible());
    EXPECT_EQ(w.XPBu批量选择->text(), QStringLiteral("批量选择>>>"));
    EXPECT_TRUE(w.XPBut批量打印->isEnabled());
    EXPECT_EQ(row(2)->checkState(0), Qt::Checked);

    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    ASSERT_EQ(w.ListView2->topLevelItemCount(), 4);
    EXPECT_EQ(row(2)->checkState(0), Qt::Unchecked);
    EXPECT_TRUE(dialogs.messages.empty());
}

// An address book without a receiver says so and leaves the list closed, so that the next
// 批量选择 opens it afresh; 批量打印 then answers as for any empty list.
TEST_F(WaybillBatchWindowTest, AnAddressBookWithoutReceiversSaysSo)
{
    addCustomer(nullptr, "13955555555", "杭州", "文三路5号", "戊公司");
    WaybillWindow& w = open();
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    EXPECT_EQ(w.ListView2->topLevelItemCount(), 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("地址簿中没有收件人记录"));
    EXPECT_EQ(dialogs.messages[0].title, QString());
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_FALSE(w.XPFrame3->isVisible());
    EXPECT_EQ(w.XPBu批量选择->text(), QStringLiteral("批量选择>>>"));

    QTest::mouseClick(w.XPBut批量打印, Qt::LeftButton);
    EXPECT_EQ(
        dialogs.texts(), (QStringList { QStringLiteral("地址簿中没有收件人记录"), QStringLiteral("列表记录为空") }));

    // A receiver added meanwhile is listed by the very next click.
    addCustomer("张三", "13911111111", "上海", "世纪大道1号", "甲贸易");
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    EXPECT_TRUE(w.XPFrame3->isVisible());
    EXPECT_EQ(w.XPBu批量选择->text(), QStringLiteral("批量选择<<<"));
    EXPECT_EQ(w.ListView2->topLevelItemCount(), 1);
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

// Over an address book of blank and filled rows, a direct batch of every listed row prints and
// records the filled ones alone.
TEST_F(WaybillBatchWindowTest, ABatchPrintsAndRecordsOnlyRowsWithAReceiver)
{
    addCustomer(nullptr, "13900000000", "上海", "空白路1号", "无名");
    addCustomer("张三", "13911111111", "上海", "世纪大道1号", "甲贸易");
    addCustomer("", nullptr, nullptr, nullptr, nullptr);
    addCustomer("李四", "13922222222", "北京", "长安街2号", "乙商行");
    addCustomer(" ", "13900000001", nullptr, nullptr, nullptr);
    WaybillWindow& w = open();
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    ASSERT_EQ(w.ListView2->topLevelItemCount(), 2);
    tick(1);
    tick(2);
    runBatch();

    ASSERT_EQ(recordCount(), 2);
    EXPECT_EQ(recorded(1, QStringLiteral("sjname")), QStringLiteral("张三"));
    EXPECT_EQ(recorded(2, QStringLiteral("sjname")), QStringLiteral("李四"));
    EXPECT_EQ(printers->jobFiles().size(), 2u);
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("快递单打印完毕") });
}

TEST_F(WaybillBatchWindowTest, AFailingListIsReportedAndTheListStaysOpen)
{
    WaybillWindow& w = open();
    database().execute(QStringLiteral("DROP TABLE Basic_Khgl"));
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("SQLiteComd_ChaX_Click：")))
        << dialogs.messages[0].text.toStdString();
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_TRUE(w.XPFrame3->isVisible());
    EXPECT_EQ(w.XPBu批量选择->text(), QStringLiteral("批量选择<<<"));
    EXPECT_TRUE(w.XPBut批量打印->isEnabled());
    EXPECT_EQ(w.ListView2->topLevelItemCount(), 0);
}

// Each ticked row prints its own receiver with the goods the batch began with; the receiver boxes
// a row does not fill are empty rather than left over from before. During the pass the list and
// print buttons are off; afterwards the batch buttons are, and the rest is on again.
TEST_F(WaybillBatchWindowTest, EveryTickedRowPrintsItsReceiverAndTheGoods)
{
    addThreeCustomers();
    addCustomer("赵六", "13944444444", "深圳", "深南大道4号", "丁工厂");
    TemplateWatchingWindow& w = openWatching();
    QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
    fillGoodsAndOtherReceiverBoxes();
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    tick(1);
    tick(3);
    tick(4);
    runBatch();

    ASSERT_EQ(w.prints.size(), 3u);
    const QStringList receivers[] = {
        { "张三", "13911111111", "上海", "世纪大道1号", "甲贸易" },
        { "王五", "13933333333", "广州", "天河路3号", "丙公司" },
        { "赵六", "13944444444", "深圳", "深南大道4号", "丁工厂" },
    };
    for (int p = 0; p < 3; ++p) {
        const QStringList& r = receivers[p];
        const QHash<QString, QString> expected { { "sjname", r[0] }, { "sjtel1", r[1] }, { "sjshi2", r[2] },
            { "sjdizhi", r[3] }, { "sjdanwei", r[4] }, { "JJwuName", "蓝牙耳机" }, { "JJnum", "2" }, { "sjtel2", "" },
            { "sjshen", "" }, { "sjshi1", "" }, { "sjqu", "" } };
        EXPECT_EQ(w.prints[p].texts, expected) << p;
        EXPECT_EQ(w.prints[p].caption, QStringLiteral("圆通速递--->>正在后台打印中...")) << p;
        EXPECT_FALSE(w.prints[p].listButton) << p;
        EXPECT_FALSE(w.prints[p].printButtons) << p;
    }
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("快递单打印完毕"));
    EXPECT_EQ(dialogs.messages[0].title, QString());
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Information);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>后台打印完成"));
    EXPECT_FALSE(w.XPBut批量打印->isEnabled());
    EXPECT_FALSE(w.XPBut暂停->isEnabled());
    EXPECT_FALSE(w.XPButStop->isEnabled());
    EXPECT_TRUE(w.XPBu批量选择->isEnabled());
    EXPECT_TRUE(w.XPBut单件打印[0]->isEnabled());
    EXPECT_TRUE(w.XPBut单件打印[1]->isEnabled());
    EXPECT_TRUE(w.XPBut打印预览->isEnabled());
    EXPECT_TRUE(w.XPBut位置调整->isEnabled());
}

// The print of each row is chosen by the mode at that moment: after a switch to direct printing in
// the first row, the other rows reach the printer and their records, each with its own receiver
// and the goods.
TEST_F(WaybillBatchWindowTest, ModeSwitchedDuringABatchCountsFromTheNextRow)
{
    addThreeCustomers();
    TemplateWatchingWindow& w = openWatching();
    QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
    fillGoodsAndOtherReceiverBoxes();
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    for (int r = 1; r <= 3; ++r)
        tick(r);
    w.duringPrint = [&](int) { QTest::mouseClick(w.XPRadPrint[1], Qt::LeftButton); };
    runBatch();

    EXPECT_EQ(w.prints.size(), 1u);
    ASSERT_EQ(recordCount(), 2);
    for (const auto& [id, name] : { std::pair { 1, "李四" }, std::pair { 2, "王五" } }) {
        EXPECT_EQ(recorded(id, QStringLiteral("sjname")), QString::fromUtf8(name)) << id;
        EXPECT_EQ(recorded(id, QStringLiteral("JJwuName")), QStringLiteral("蓝牙耳机")) << id;
        EXPECT_EQ(recorded(id, QStringLiteral("JJnum")), QStringLiteral("2")) << id;
        EXPECT_EQ(recorded(id, QStringLiteral("sjqu")), QString()) << id;
    }
    EXPECT_EQ(db::scalar(database(), QStringLiteral("SELECT 圆通速递 FROM Basic_beizhu"))->toString(),
        QStringLiteral("直接打印"));
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("快递单打印完毕") });
}

TEST_F(WaybillBatchWindowTest, RadiosStoreThePrintModeAndReportAFailure)
{
    struct Case {
        int radio;
        QString stored;
        bool templateButtons;
    };
    const Case cases[] = {
        { 0, QStringLiteral("模板打印"), true },
        { 1, QStringLiteral("直接打印"), false },
        { 0, QStringLiteral("模板打印"), true },
    };
    WaybillWindow& w = open();
    for (const Case& c : cases) {
        QTest::mouseClick(w.XPRadPrint[c.radio], Qt::LeftButton);
        EXPECT_EQ(db::scalar(database(), QStringLiteral("SELECT 圆通速递 FROM Basic_beizhu"))->toString(), c.stored);
        EXPECT_EQ(w.XPBut打印预览->isEnabled(), c.templateButtons) << c.radio;
        EXPECT_EQ(w.XPBut位置调整->isEnabled(), c.templateButtons) << c.radio;
        // The mode chooses nothing else: both single prints stay usable.
        EXPECT_TRUE(w.XPBut单件打印[0]->isEnabled());
        EXPECT_TRUE(w.XPBut单件打印[1]->isEnabled());
    }
    EXPECT_TRUE(dialogs.messages.empty());

    database().execute(QStringLiteral("CREATE TRIGGER refuse_mode BEFORE UPDATE ON Basic_beizhu "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QTest::mouseClick(w.XPRadPrint[1], Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("SQLiteXPRadPrint_Click：refused"));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_FALSE(w.XPBut打印预览->isEnabled());
    EXPECT_EQ(db::scalar(database(), QStringLiteral("SELECT 圆通速递 FROM Basic_beizhu"))->toString(),
        QStringLiteral("模板打印"));
}

// While a print runs, a second click on a print or batch button does nothing, and closing the
// window waits until the print has ended.
TEST_F(WaybillBatchWindowTest, ClicksDuringAPrintDoNothingAndClosingWaits)
{
    addThreeCustomers();
    TemplateWatchingWindow& w = openWatching();
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    tick(1);
    bool visibleAfterClose = false;
    w.duringPrint = [&](int) {
        w.XPBut单件打印[0]->click();
        w.XPBut单件打印[1]->click();
        w.XPBut批量打印->click();
        w.reject();
        QApplication::processEvents();
        visibleAfterClose = w.isVisible();
    };
    QTest::mouseClick(w.XPBut单件打印[0], Qt::LeftButton);

    EXPECT_TRUE(visibleAfterClose);
    EXPECT_EQ(w.prints.size(), 1u);
    EXPECT_EQ(recordCount(), 0);
    EXPECT_FALSE(w.batch().passRunning());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("圆通速递--->>后台打印完成"));
    QApplication::processEvents();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

// Closing the window during a batch stops it: the row being printed ends, no other row prints,
// and the window closes.
TEST_F(WaybillBatchWindowTest, ClosingDuringABatchStopsItAfterTheRowBeingPrinted)
{
    addThreeCustomers();
    TemplateWatchingWindow& w = openWatching();
    QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    for (int r = 1; r <= 3; ++r)
        tick(r);
    w.duringPrint = [&](int) { w.reject(); };
    runBatch();

    EXPECT_EQ(w.prints.size(), 1u);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
}

namespace {

// A receiver's name in the address book and whether it names anybody.
struct BlankNameCase {
    const char* label;
    const char* name;
    bool receiver;
};

class BatchBlankNameTest : public WaybillBatchWindowTest, public ::testing::WithParamInterface<BlankNameCase> { };

// The list and the print judge a name alike: a row is listed exactly when its ticked row prints,
// whatever white space the name holds.
TEST_P(BatchBlankNameTest, ARowIsListedExactlyWhenItPrints)
{
    const BlankNameCase& c = GetParam();
    addCustomer("张三", "13911111111", "上海", "世纪大道1号", "甲贸易");
    addCustomer(c.name, "13922222222", "北京", "长安街2号", "乙商行");
    TemplateWatchingWindow& w = openWatching();
    QTest::mouseClick(w.XPRadPrint[0], Qt::LeftButton);
    QTest::mouseClick(w.XPBu批量选择, Qt::LeftButton);
    const int listed = w.ListView2->topLevelItemCount();
    ASSERT_EQ(listed, c.receiver ? 2 : 1);
    for (int r = 1; r <= listed; ++r)
        tick(r);
    runBatch();

    QStringList printed;
    for (const TemplateWatchingWindow::Print& p : w.prints)
        printed << p.texts.value(QStringLiteral("sjname"));
    QStringList expected { QStringLiteral("张三") };
    if (c.receiver)
        expected << QString::fromUtf8(c.name);
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("快递单打印完毕") });
}

INSTANTIATE_TEST_SUITE_P(Names, BatchBlankNameTest,
    ::testing::Values(BlankNameCase { "Empty", "", false }, BlankNameCase { "Spaces", "  ", false },
        BlankNameCase { "Tab", "\t", false }, BlankNameCase { "IdeographicSpace", "\u3000", false },
        BlankNameCase { "NoBreakSpace", "\u00a0", false }, BlankNameCase { "LineBreak", "\n", false },
        BlankNameCase { "CarriageReturnLineFeed", "\r\n", false },
        BlankNameCase { "MixedBlanks", " \t\u3000\u00a0\r\n", false },
        // A name with blanks around or inside it names its receiver and is printed as stored.
        BlankNameCase { "PaddedName", "\u3000李四 ", true }, BlankNameCase { "TabInside", "李\t四", true }),
    [](const ::testing::TestParamInfo<BlankNameCase>& paramInfo) { return std::string(paramInfo.param.label); });

} // namespace
