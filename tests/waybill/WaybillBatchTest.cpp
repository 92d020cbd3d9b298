// The waybill batch: button states, stop, pause and continue, refusals, each row's receiver and goods.
#include "waybill/WaybillBatch.h"

#include "waybill/carriers/Carriers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

using namespace waybill;

namespace {

// A list of rows with ticks, and a print routine the test chooses; by default each print ends at
// once. Notes what the batch does with it.
class ListHost : public BatchHost {
public:
    explicit ListHost(int rows, std::vector<int> ticked = {})
    {
        for (int r = 1; r <= rows; ++r) {
            const QString n = QString::number(r);
            receivers.push_back({ QStringLiteral("客户") + n, QStringLiteral("1390000000") + n,
                QStringLiteral("市") + n, QStringLiteral("地址") + n, QStringLiteral("公司") + n });
            ticks.push_back(false);
        }
        for (int r : ticked)
            tick(r);
    }

    void tick(int row, bool on = true) { ticks.at(row - 1) = on; }
    void tickAll()
    {
        for (int r = 1; r <= int(ticks.size()); ++r)
            tick(r);
    }

    int batchRowCount() const override { return int(receivers.size()); }
    bool batchRowTicked(int row) const override { return ticks.at(row - 1); }
    BatchReceiver batchRow(int row) const override { return receivers.at(row - 1); }
    void printBatchRow(const BatchReceiver& receiver, std::function<void()> done) override
    {
        const int row = rowOf(receiver);
        printed.push_back(row);
        ++printing;
        maxPrinting = std::max(maxPrinting, printing);
        // A print that reports its end twice still ends once.
        const auto ended = std::make_shared<bool>(false);
        const auto end = [this, done, ended] {
            if (!*ended)
                --printing;
            *ended = true;
            done();
        };
        if (duringPrint)
            duringPrint(row);
        if (holdRow == row)
            held = end;
        else
            end();
    }
    void batchStarted() override { events << QStringLiteral("started"); }
    void batchMessage(const QString& text) override { events << text; }
    void batchCompleted() override { events << QStringLiteral("completed"); }
    void batchChanged() override { }

    int rowOf(const BatchReceiver& receiver) const
    {
        for (int r = 0; r < int(receivers.size()); ++r) {
            if (receivers.at(r) == receiver)
                return r + 1;
        }
        return 0;
    }

    std::vector<BatchReceiver> receivers;
    std::vector<bool> ticks;
    std::vector<int> printed;
    QStringList events;
    int printing = 0;
    int maxPrinting = 0;
    // Runs inside the print of a row, as clicks handled while it prints.
    std::function<void(int row)> duringPrint;
    // The row whose print does not end until the test calls `held`.
    int holdRow = 0;
    std::function<void()> held;
};

// Lets the pass run until it has ended or waits for a held print.
void settle(const WaybillBatch& batch, const ListHost& host)
{
    for (int turn = 0; turn < 10000 && batch.passRunning() && !(host.held && host.printing > 0); ++turn)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The buttons and bStop as the batch shows them.
struct Shown {
    bool start;
    bool pause;
    QString pauseCaption;
    bool stop;
    bool stopAsked;

    friend bool operator==(const Shown&, const Shown&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& s)
    {
        return out << "{start " << s.start << ", pause " << s.pause << ' ' << s.pauseCaption.toStdString() << ", stop "
                   << s.stop << ", bStop " << s.stopAsked << '}';
    }
};

Shown shown(const WaybillBatch& batch)
{
    const WaybillBatch::Controls c = batch.controls();
    return { c.start, c.pause, c.pauseCaption, c.stop, batch.stopAsked() };
}

const QString Pause = QStringLiteral("暂停批打");
const QString Continue = QStringLiteral("继续批打");
const QString Done = QStringLiteral("快递单打印完毕");

} // namespace

TEST(WaybillBatchTest, ButtonsFollowTheStateTable)
{
    ListHost host(4);
    host.tickAll();
    WaybillBatch batch(host);
    std::vector<std::pair<const char*, Shown>> seen;
    const auto note = [&](const char* state) { seen.emplace_back(state, shown(batch)); };

    note("window opened");
    EXPECT_EQ(batch.resumeRow(), 1);
    batch.listToggled();
    note("list button clicked");
    host.duringPrint = [&](int row) {
        if (row == 1)
            note("running");
        if (row == 2) {
            batch.pauseOrContinue();
            note("pause asked, a row still printing");
        }
    };
    batch.start();
    settle(batch, host);
    note("paused");
    EXPECT_EQ(batch.resumeRow(), 3);
    host.duringPrint = [&](int row) {
        if (row == 3)
            note("running again");
    };
    batch.pauseOrContinue();
    settle(batch, host);
    note("finished");

    const std::vector<std::pair<const char*, Shown>> table = {
        { "window opened", { false, false, Pause, false, false } },
        { "list button clicked", { true, false, Pause, false, false } },
        { "running", { false, true, Pause, true, false } },
        { "pause asked, a row still printing", { false, true, Continue, true, true } },
        { "paused", { false, true, Continue, true, true } },
        { "running again", { false, true, Pause, true, false } },
        { "finished", { false, false, Pause, false, true } },
    };
    ASSERT_EQ(seen.size(), table.size());
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(seen[i].second, table[i].second) << table[i].first;
    EXPECT_EQ(host.printed, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(host.events, (QStringList { QStringLiteral("started"), Done, QStringLiteral("completed") }));
    EXPECT_EQ(batch.resumeRow(), 1);
    EXPECT_FALSE(batch.passRunning());
}

// A stop ends the pass before its next row and turns the batch buttons off; the caption of the
// pause button stays, and the next batch, which needs the list button first, starts with one that
// pauses rather than one that continues beside the new pass.
TEST(WaybillBatchTest, StopEndsThePassAndTheNextBatchStartsAfresh)
{
    ListHost host(4);
    host.tickAll();
    WaybillBatch batch(host);
    batch.listToggled();
    host.duringPrint = [&](int row) {
        if (row == 1)
            batch.pauseOrContinue();
    };
    batch.start();
    settle(batch, host);
    EXPECT_EQ(shown(batch), (Shown { false, true, Continue, true, true }));
    batch.stop();
    EXPECT_EQ(shown(batch), (Shown { false, false, Continue, false, true }));
    EXPECT_EQ(batch.resumeRow(), 1);
    batch.start();
    EXPECT_EQ(host.printed, (std::vector<int> { 1 }));
    EXPECT_EQ(host.events, QStringList { QStringLiteral("started") });

    host.duringPrint = [&](int row) {
        if (row == 2)
            batch.stop();
    };
    batch.listToggled();
    batch.start();
    EXPECT_EQ(shown(batch), (Shown { false, true, Pause, true, false }));
    settle(batch, host);
    EXPECT_EQ(host.printed, (std::vector<int> { 1, 1, 2 }));
    EXPECT_EQ(shown(batch), (Shown { false, false, Pause, false, true }));
    EXPECT_FALSE(batch.passRunning());
    EXPECT_FALSE(host.events.contains(Done));
}

TEST(WaybillBatchTest, PauseInRowThreeContinuesAtRowFour)
{
    ListHost host(6);
    host.tickAll();
    WaybillBatch batch(host);
    batch.listToggled();
    host.duringPrint = [&](int row) {
        if (row == 3)
            batch.pauseOrContinue();
    };
    batch.start();
    settle(batch, host);
    EXPECT_FALSE(batch.passRunning());
    EXPECT_EQ(host.printed, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(batch.resumeRow(), 4);

    // Ticks changed while paused count when the pass reaches them.
    host.tick(5, false);
    host.duringPrint = nullptr;
    batch.pauseOrContinue();
    settle(batch, host);
    EXPECT_EQ(host.printed, (std::vector<int> { 1, 2, 3, 4, 6 }));
    EXPECT_EQ(host.events, (QStringList { QStringLiteral("started"), Done, QStringLiteral("completed") }));
}

// Pausing and continuing while a row still prints, whether the print ends within its call or
// later: the one pass goes on, every ticked row prints once, never two at a time.
TEST(WaybillBatchTest, ContinueWhileARowPrintsStartsNoSecondPass)
{
    for (const bool heldPrint : { false, true }) {
        SCOPED_TRACE(heldPrint ? "print ends later" : "print ends within its call");
        ListHost host(5, { 1, 2, 3, 5 });
        WaybillBatch batch(host);
        batch.listToggled();
        if (heldPrint) {
            host.holdRow = 3;
            batch.start();
            settle(batch, host);
            ASSERT_TRUE(host.held);
            batch.pauseOrContinue();
            settle(batch, host);
            batch.pauseOrContinue();
            settle(batch, host);
            EXPECT_EQ(host.printed, (std::vector<int> { 1, 2, 3 }));
            host.held();
            host.held();
            host.held = nullptr;
        } else {
            host.duringPrint = [&](int row) {
                if (row == 3) {
                    batch.pauseOrContinue();
                    batch.pauseOrContinue();
                }
            };
            batch.start();
        }
        settle(batch, host);
        EXPECT_EQ(host.printed, (std::vector<int> { 1, 2, 3, 5 }));
        EXPECT_EQ(host.maxPrinting, 1);
        EXPECT_EQ(host.events.count(Done), 1);
        EXPECT_FALSE(batch.passRunning());
    }
}

TEST(WaybillBatchTest, RefusalsOfAnEmptyListOrNoTick)
{
    struct Case {
        const char* what;
        int rows;
        std::vector<int> ticked;
        QString message;
    };
    const Case cases[] = {
        { "no rows", 0, {}, QStringLiteral("列表记录为空") },
        { "rows without a tick", 3, {}, QStringLiteral("无选择要打印的记录") },
    };
    for (const Case& c : cases) {
        ListHost host(c.rows, c.ticked);
        WaybillBatch batch(host);
        batch.listToggled();
        batch.start();
        EXPECT_EQ(host.events, QStringList { c.message }) << c.what;
        EXPECT_FALSE(batch.passRunning()) << c.what;
        EXPECT_EQ(shown(batch), (Shown { true, false, Pause, false, false })) << c.what;
    }

    // A continue over a list emptied while paused.
    ListHost host(3, { 1, 2, 3 });
    WaybillBatch batch(host);
    batch.listToggled();
    host.duringPrint = [&](int) { batch.pauseOrContinue(); };
    batch.start();
    settle(batch, host);
    host.receivers.clear();
    host.ticks.clear();
    batch.pauseOrContinue();
    EXPECT_EQ(host.events, (QStringList { QStringLiteral("started"), QStringLiteral("列表记录为空") }));
    EXPECT_EQ(shown(batch), (Shown { false, true, Pause, true, true }));
    EXPECT_FALSE(batch.passRunning());
}

// A batch starts only after the list button, once; the list button does nothing during a pass.
TEST(WaybillBatchTest, StartNeedsTheListButtonAndOnlyOnePassRuns)
{
    ListHost host(2, { 1, 2 });
    WaybillBatch batch(host);
    batch.start();
    EXPECT_TRUE(host.printed.empty());
    EXPECT_TRUE(host.events.isEmpty());

    batch.listToggled();
    host.duringPrint = [&](int) {
        batch.listToggled();
        batch.start();
    };
    batch.start();
    settle(batch, host);
    EXPECT_EQ(host.printed, (std::vector<int> { 1, 2 }));
    EXPECT_FALSE(batch.controls().start);
}

TEST(WaybillBatchTest, EachRowGetsItsReceiverTheStartingGoodsAndNoOtherReceiverText)
{
    const CarrierDefinition& carrier = carriers::圆通速递();
    EXPECT_EQ(batchGoodsFields(carrier), (QStringList { QStringLiteral("JJwuName"), QStringLiteral("JJnum") }));
    const BatchReceiver receiver { QStringLiteral("张三"), QStringLiteral("13912345678"), QStringLiteral("上海"),
        QStringLiteral("世纪大道100号"), QStringLiteral("某某贸易") };
    const QHash<QString, QString> goods { { QStringLiteral("JJwuName"), QStringLiteral("蓝牙耳机") },
        { QStringLiteral("JJnum"), QStringLiteral("2") } };
    QHash<QString, QString> texts;
    for (const auto& [field, text] : batchRowTexts(carrier, receiver, goods)) {
        EXPECT_FALSE(texts.contains(field)) << field.toStdString();
        texts.insert(field, text);
    }
    const QHash<QString, QString> expected {
        { "sjname", "张三" },
        { "sjtel1", "13912345678" },
        { "sjshi2", "上海" },
        { "sjdizhi", "世纪大道100号" },
        { "sjdanwei", "某某贸易" },
        { "JJwuName", "蓝牙耳机" },
        { "JJnum", "2" },
        { "sjtel2", "" },
        { "sjshen", "" },
        { "sjshi1", "" },
        { "sjqu", "" },
    };
    EXPECT_EQ(texts, expected);
}

// A ticked row whose receiver's name is empty or blank is passed over like an unticked one: no
// waybill for nobody.
TEST(WaybillBatchTest, ATickedRowWithoutAReceiverIsNeverPrinted)
{
    ListHost host(4);
    host.receivers.at(1).name = QString();
    host.receivers.at(2).name = QStringLiteral("  ");
    host.tickAll();
    WaybillBatch batch(host);
    batch.listToggled();
    batch.start();
    settle(batch, host);

    EXPECT_EQ(host.printed, (std::vector<int> { 1, 4 }));
    EXPECT_EQ(host.events, (QStringList { QStringLiteral("started"), Done, QStringLiteral("completed") }));
}
