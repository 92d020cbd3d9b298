// Importing goods from a workbook into the goods page's boxes, read off the window's thread.
#include "orders/OrdersSampleFiles.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"
#include "support/WorkerGate.h"
#include "warehouse/pages/WarehouseWindowFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the goods page's workbook import through its own buttons and boxes. A test opens a small
// file by path and sheet name, reads it row by row into six boxes and compares their texts.
// Answers to the dialogs are queued before a click, and hooks in progress reach into the
// background read to hold or interrupt it. Rows can be read only after an open has succeeded,
// which the tests follow through the enabled state of But读取下一条.
const QString OpenWarning
    = QStringLiteral("因如程序打开Excel文件后，人工就无法再打开了，只有点击“关闭Excel文件”才能人工打开，"
                     "所以请您先人工打开要读取Excel文件");

class GoodsImportTest : public warehousetest::WarehouseWindowFixture {
protected:
    void SetUp() override
    {
        WarehouseWindowFixture::SetUp();
        openWindow(QDate::currentDate());
        window->SSTab1->setCurrentIndex(2);
    }

    QString writeSheet(const std::vector<QStringList>& rows)
    {
        const QString path = home() + QStringLiteral("/goods.xlsx");
        orderstest::writeXlsx(path, QStringLiteral("货物"), rows);
        return path;
    }

    // The answer to the warning and the file name are queued before the click because click() runs
    // the page's handler at once and returns only when it is done.
    void open(const QString& path, const QString& sheetName)
    {
        control<QLineEdit>(window->goodsPage, "Text_sheet")->setText(sheetName);
        dialogs.answer(ui::Answer::Ok);
        dialogs.fileName(path);
        control<QPushButton>(window->goodsPage, "But读取Excel")->click();
    }

    // Rows count from 1 as in the workbook, so with the sheet below row 1 is the heading and row 2
    // is G001.
    void readRow(qint64 row)
    {
        control<QLineEdit>(window->goodsPage, "Text_qsdu")->setText(QString::number(row));
        control<QPushButton>(window->goodsPage, "But读取下一条")->click();
    }

    // The order matches Text_col0 to Text_col5 and the list preset() takes, so index 3 is the
    // specification in all three.
    QStringList boxes() const
    {
        return { control<QLineEdit>(window->goodsPage, "货物编号")->text(),
            control<QLineEdit>(window->goodsPage, "货物类别新货物")->text(),
            control<QLineEdit>(window->goodsPage, "货物名称新货物")->text(),
            control<QLineEdit>(window->goodsPage, "货物规格新货物")->text(),
            control<QLineEdit>(window->goodsPage, "计量单位")->text(),
            control<QPlainTextEdit>(window->goodsPage, "备注")->toPlainText() };
    }

    void preset(const QStringList& texts)
    {
        control<QLineEdit>(window->goodsPage, "货物编号")->setText(texts[0]);
        control<QLineEdit>(window->goodsPage, "货物类别新货物")->setText(texts[1]);
        control<QLineEdit>(window->goodsPage, "货物名称新货物")->setText(texts[2]);
        control<QLineEdit>(window->goodsPage, "货物规格新货物")->setText(texts[3]);
        control<QLineEdit>(window->goodsPage, "计量单位")->setText(texts[4]);
        control<QPlainTextEdit>(window->goodsPage, "备注")->setPlainText(texts[5]);
    }

    const std::vector<QStringList> sheet = {
        { "编号", "类别", "名称", "规格", "单位", "备注" },
        { "G001", "五金", "O'Neil \"大\"螺丝", "M6", "个", "常用" },
    };
    // Six different texts, none of them in the sheet, so a box the read left alone can be told
    // from one it filled or emptied.
    const QStringList before = { "c", "k", "n", "s", "u", "r" };
};

TEST_F(GoodsImportTest, ReadsARowIntoTheBoxesByTheLettersAndMovesOn)
{
    EXPECT_FALSE(control<QPushButton>(window->goodsPage, "But读取下一条")->isEnabled());
    open(writeSheet(sheet), QStringLiteral("货物"));
    EXPECT_EQ(dialogs.messages.at(0).text, OpenWarning);
    EXPECT_TRUE(control<QPushButton>(window->goodsPage, "But读取下一条")->isEnabled());
    struct Case {
        QStringList letters;
        QStringList expected;
    };
    // The letter in Text_colN picks the workbook column for box N. In the second case B, D and F
    // fill boxes 1, 3 and 5 from row 2, while boxes 0, 2 and 4 keep c, n and u.
    const Case cases[] = {
        { { "A", "B", "C", "D", "E", "F" }, { "G001", "五金", "O'Neil \"大\"螺丝", "M6", "个", "常用" } },
        // Lower case and two letters read nothing; a letter used twice goes to the first box only.
        { { "a", "B", "AB", "D", "", "F" }, { "c", "五金", "n", "M6", "u", "常用" } },
        { { "A", "A", "A", "A", "A", "A" }, { "G001", "k", "n", "s", "u", "r" } },
        { { "F", "E", "D", "C", "B", "A" }, { "常用", "个", "M6", "O'Neil \"大\"螺丝", "五金", "G001" } },
    };
    for (const Case& c : cases) {
        preset(before);
        for (int i = 0; i < 6; ++i)
            control<QLineEdit>(window->goodsPage, QStringLiteral("Text_col%1").arg(i))->setText(c.letters[i]);
        readRow(2);
        EXPECT_EQ(boxes(), c.expected) << c.letters.join(',').toStdString();
        EXPECT_EQ(control<QLineEdit>(window->goodsPage, "Text_qsdu")->text(), QStringLiteral("3"));
    }
    // Past the data the mapped boxes are emptied and the row still moves on.
    for (int i = 0; i < 6; ++i)
        control<QLineEdit>(window->goodsPage, QStringLiteral("Text_col%1").arg(i))->setText(QString(QChar(u'A' + i)));
    readRow(3);
    EXPECT_EQ(boxes(), QStringList(6, QString()));
    EXPECT_EQ(control<QLineEdit>(window->goodsPage, "Text_qsdu")->text(), QStringLiteral("4"));
    // The one message is the warning from the open: five reads, the one past the data included,
    // said nothing.
    EXPECT_EQ(dialogs.messages.size(), 1u);

    // The goods read is stored with the category the box shows.
    readRow(2);
    control<QPushButton>(window->goodsPage, "增加新货物新货物")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("保存成功"));
    EXPECT_EQ(db::scalar(db(), QStringLiteral("SELECT 货物类别 FROM 货物信息 WHERE 编号 = 'G001'"))->toString(),
        QStringLiteral("五金"));

    control<QPushButton>(window->goodsPage, "But关闭Excel")->click();
    EXPECT_FALSE(control<QPushButton>(window->goodsPage, "But读取下一条")->isEnabled());
}

TEST_F(GoodsImportTest, AUsedRangeOfFourColumnsLeavesTheOtherBoxes)
{
    // This test leaves the letters alone, and the page's own must map A to D onto the first four
    // boxes. Columns E and F lie outside the used range, so their boxes keep u and r, unlike a row
    // past the data, which empties them.
    open(writeSheet({ { "G9", "五金", "垫片", "M8" } }), QStringLiteral("货物"));
    preset(before);
    readRow(1);
    EXPECT_EQ(boxes(), (QStringList { "G9", "五金", "垫片", "M8", "u", "r" }));
}

TEST_F(GoodsImportTest, GbkCsvAndCommittedXlsRead)
{
    const QString csv = home() + QStringLiteral("/货物.csv");
    orderstest::writeCsv(csv, sheet, orderstest::CsvEncoding::Gbk);
    open(csv, QStringLiteral("货物"));
    readRow(2);
    EXPECT_EQ(boxes(), sheet[1]);

    // No close comes between, so this open must replace the CSV with the new workbook.
    open(QStringLiteral(QV_SOURCE_DIR "/tests/warehouse/masterdata/fixtures/goods_fixture.xls"),
        QStringLiteral("goods_fixture"));
    readRow(3);
    EXPECT_EQ(boxes(), (QStringList { "G002", "电料", "电线", "2.5平方", "卷", "O'Neil" }));
}

TEST_F(GoodsImportTest, MissingSheetsAndUnreadableFilesAreSaidAndFillNothing)
{
    // No answer is queued here: with no sheet name the page stops before the warning and the file
    // dialog.
    control<QPushButton>(window->goodsPage, "But读取Excel")->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("请您输入想要读取Excel文件内的工作表名!"));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::None);

    const QString path = writeSheet(sheet);
    open(path, QStringLiteral("没有"));
    EXPECT_EQ(
        dialogs.messages.back().text, QStringLiteral("您输入的工作表名不存在，或者打开时选择的Excel文件不正确！"));
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("提示"));
    EXPECT_FALSE(control<QPushButton>(window->goodsPage, "But读取下一条")->isEnabled());

    // The open succeeds, and only then is the sheet name changed: a read checks the name in the
    // box again, and on a mismatch fills nothing and stays at row 2.
    open(path, QStringLiteral("货物"));
    control<QLineEdit>(window->goodsPage, "Text_sheet")->setText(QStringLiteral("别的表"));
    preset(before);
    readRow(2);
    EXPECT_EQ(dialogs.messages.back().text,
        QStringLiteral("读取Excel文件内的工作表名是否为：别的表，请检查！如不是，请输入正确的工作表名"));
    EXPECT_EQ(boxes(), before);
    EXPECT_EQ(control<QLineEdit>(window->goodsPage, "Text_qsdu")->text(), QStringLiteral("2"));

    control<QLineEdit>(window->goodsPage, "Text_qsdu")->clear();
    control<QPushButton>(window->goodsPage, "But读取下一条")->click();
    EXPECT_EQ(dialogs.messages.back().text, QStringLiteral("请您输入想要读取数据的起始行!"));

    const QString broken = home() + QStringLiteral("/broken.xlsx");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a workbook");
    file.close();
    const size_t shown = dialogs.messages.size();
    open(broken, QStringLiteral("货物"));
    ASSERT_EQ(dialogs.messages.size(), shown + 2);
    EXPECT_EQ(dialogs.messages.back().title, QStringLiteral("提示"));
    EXPECT_EQ(boxes(), before);
}

TEST_F(GoodsImportTest, RowsBeyondSixteenBitsAreRead)
{
    open(writeSheet(sheet), QStringLiteral("货物"));
    preset(before);
    // 40000 is above 32767, the largest signed 16-bit number. The row lies past the data, so the
    // boxes empty and the number goes on to 40001.
    readRow(40000);
    EXPECT_EQ(boxes(), QStringList(6, QString()));
    EXPECT_EQ(control<QLineEdit>(window->goodsPage, "Text_qsdu")->text(), QStringLiteral("40001"));
}

// The workbook is read off the window's thread: while the worker is held the window answers, a second
// click starts nothing, and 取消 leaves the page as it was, ready for the next open.
TEST_F(GoodsImportTest, ACancelledOpenFillsNothingAndTheNextOpenReads)
{
    const QString path = writeSheet(sheet);
    testsupport::WorkerGate gate;
    // Holds the worker at its start until gate.open(), so the cancel comes before any reading.
    progress.atWorkerStart = gate.holder();
    bool eventSeen = false;
    progress.whileRunning = [&](ui::Progress& run) {
        // A zero timer fires only when the event loop runs, so eventSeen proves that the window
        // still handles events while the worker is held.
        QTimer::singleShot(0, window->goodsPage, [&] {
            eventSeen = true;
            control<QPushButton>(window->goodsPage, "But读取Excel")->click();
            control<QPushButton>(window->goodsPage, "But关闭Excel")->click();
            run.cancel();
        });
    };
    preset(before);
    open(path, QStringLiteral("货物"));
    EXPECT_TRUE(eventSeen);
    // A second open would have shown the warning again, so one message proves the click during the
    // run was ignored.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, OpenWarning);
    EXPECT_FALSE(control<QPushButton>(window->goodsPage, "But读取下一条")->isEnabled());
    // The cancelled worker is now let go and waited for, so that a late result would have its
    // chance to show up in the read below.
    gate.open();
    ui::Progress::waitForWorkers();
    readRow(2);
    EXPECT_EQ(boxes(), before);

    // Both hooks must go, or this open would be held and cancelled like the first.
    progress.atWorkerStart = nullptr;
    progress.whileRunning = nullptr;
    open(path, QStringLiteral("货物"));
    EXPECT_TRUE(control<QPushButton>(window->goodsPage, "But读取下一条")->isEnabled());
    readRow(2);
    EXPECT_EQ(boxes(), sheet[1]);
}

TEST_F(GoodsImportTest, ClosingTheWarehouseWindowDuringTheReadCancelsTheReadFirst)
{
    // Starts true, so false can only come from close() having run and been refused.
    bool closed = true;
    progress.whileRunning = [&](ui::Progress&) { closed = window->close(); };
    open(writeSheet(sheet), QStringLiteral("货物"));
    EXPECT_FALSE(closed);
    // Neither the question before leaving nor a workbook: only the warning before the open.
    EXPECT_EQ(dialogs.texts(), QStringList { OpenWarning });
    EXPECT_FALSE(control<QPushButton>(window->goodsPage, "But读取下一条")->isEnabled());
}

} // namespace
