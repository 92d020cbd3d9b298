// Importing shipping items from a workbook into the items window: numbering, overwrite questions, refusals.
#include "orders/Frm_材料.h"

#include "orders/ItemRepository.h"
#include "orders/OrdersSampleFiles.h"
#include "orders/RecordWindowFixture.h"
#include "orders/RefusingTrigger.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "platform/ui/RecordList.h"
#include "support/AppFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using orders::Frm_材料;
using orders::ItemRepository;
using orders::ShippingItem;

const QString CompletionText = QStringLiteral("读取全部记录，保存完成！");

// Builds the question word for word, because expectMessage is given the whole text. The number
// goes in as it is stored, such as "00003" for a sheet cell "3".
QString overwriteQuestion(const QString& number)
{
    return QStringLiteral("已经存在编号为 ") + number
        + QStringLiteral(
            " 的记录,是否复盖原有记录？1、选择‘是’表示会复盖原有记录，等人工读取；2、选择‘否’表示不保存此记录，"
            "继续读取下一条；3、选择‘取消’表示读取全部数据停止！");
}

// Tests in this fixture click the real buttons of the window and read the results back through the
// repository. Dialog answers and file names are queued before the click that uses them, and the
// messages shown are examined after it.
class ItemsImportTest : public orderstest::RecordWindowFixture<Frm_材料> {
protected:
    // A workbook of one sheet named "items": a header row, then the rows given (cells by comma).
    QString writeSheet(const QStringList& rows)
    {
        const QString path = home() + QStringLiteral("/items.csv");
        QFile file(path);
        // EXPECT is used because ASSERT needs a function that returns void. Truncate lets a test
        // call this twice: the second sheet replaces the first under the same path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QStringLiteral("编号,名称,数量,备注\n").toUtf8());
        for (const QString& row : rows)
            file.write((row + QLatin1Char('\n')).toUtf8());
        return path;
    }

    // The same rows in an .xlsx whose one sheet is "items" (a CSV file answers to every sheet name).
    QString writeWorkbook(const QStringList& rows)
    {
        const QString path = home() + QStringLiteral("/items.xlsx");
        // The header comes first so that data starts at row 2, as in the CSV file. Splitting keeps
        // empty parts, so "1,一,1," gives four cells with an empty last one.
        std::vector<QStringList> cells { QStringLiteral("编号,名称,数量,备注").split(QLatin1Char(',')) };
        for (const QString& row : rows)
            cells.push_back(row.split(QLatin1Char(',')));
        orderstest::writeXlsx(path, QStringLiteral("items"), cells, 0);
        return path;
    }

    // Names the sheet and the start row, picks the file and opens it.
    void openWorkbook(const QString& path, const QString& startRow = QStringLiteral("2"))
    {
        // Sheet name and start row are filled in before the click, since an empty sheet box stops
        // the opening. The Ok answers the warning that comes before the file choice.
        window->XPFrame10->Text_sheet->setText(QStringLiteral("items"));
        window->XPFrame10->Text_qsdu->setText(startRow);
        dialogs.answer(ui::Answer::Ok);
        dialogs.fileName(path);
        window->XPFrame10->But读取Excel->click();
        // Dropping the messages of the opening lets tests count from index 0 the messages of the
        // read alone.
        dialogs.messages.clear();
    }

    // The default name "原" marks an item as untouched: if a test still finds it under that number,
    // the import did not replace the item.
    void store(const QString& number, const QString& name = QStringLiteral("原"))
    {
        ItemRepository(db()).insert({ number, name, QString(), QString() });
    }

    std::vector<ShippingItem> stored() { return ItemRepository(db()).all(); }

    // The numbers come in the repository's order, which the tests expect to be ascending: 00003
    // stored before 00002 still lists as 00002, 00003.
    QStringList storedNumbers()
    {
        QStringList out;
        for (const ShippingItem& item : stored())
            out << item.number;
        return out;
    }

    QString storedName(const QString& number)
    {
        for (const ShippingItem& item : stored()) {
            if (item.number == number)
                return item.name;
        }
        return QStringLiteral("<none>");
    }

    int listRows() { return list()->rowCount(); }
};

TEST_F(ItemsImportTest, AllRowsWithDefaultsNumberAutomatically)
{
    // The sheet numbers run from 200 to 1000, unlike the expected 00001 to 00009, so a number
    // taken from the sheet by mistake would show. One arg() call fills each %1 in the row.
    QStringList rows;
    for (int i = 2; i <= 10; ++i)
        rows << QStringLiteral("%1,物品%1,%1,备注%1").arg(i * 100);
    const QString path = writeSheet(rows);
    open();
    openWorkbook(path);
    EXPECT_TRUE(window->But读取下一条->isEnabled());
    EXPECT_TRUE(window->XPFrame10->XPBut读取全部->isEnabled());

    window->XPFrame10->XPBut读取全部->click();
    QStringList expected;
    // Pads to five digits with zeros: 1 gives "00001" and 9 gives "00009".
    for (int i = 1; i <= 9; ++i)
        expected << QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
    EXPECT_EQ(storedNumbers(), expected);
    EXPECT_EQ(storedName(QStringLiteral("00001")), QStringLiteral("物品200"));
    EXPECT_EQ(storedName(QStringLiteral("00009")), QStringLiteral("物品1000"));
    // The header and nine rows fill rows 1 to 10, so the start row moves on to 11, the first row
    // not yet read.
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), QStringLiteral("11"));
    EXPECT_EQ(listRows(), 9);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectMessage(0, CompletionText, QStringLiteral("系统提示"), ui::Icon::Information);
    // The import leaves the record buttons as the new-item step sets them.
    EXPECT_TRUE(window->XPBut_BaoC->isEnabled());
    EXPECT_FALSE(window->XPBut_XiuGai->isEnabled());
}

TEST_F(ItemsImportTest, AutomaticNumbersFollowTheHighestStoredNumber)
{
    // The highest number is 12 although it is neither the last stored nor alone: "A1" is no plain
    // number and must not disturb the count. The next two items therefore get 00013 and 00014.
    store(QStringLiteral("00012"));
    store(QStringLiteral("A1"));
    store(QStringLiteral("00003"));
    // Both sheet numbers exist in the table, so using them would either raise the overwrite
    // question or replace a stored item.
    const QString path = writeSheet({ QStringLiteral("00012,新甲,1,"), QStringLiteral("00003,新乙,1,") });
    open();
    openWorkbook(path);
    window->XPFrame10->XPBut读取全部->click();
    // No stored item was replaced and no question was asked.
    EXPECT_EQ(dialogs.texts(), QStringList { CompletionText });
    EXPECT_EQ(storedName(QStringLiteral("00012")), QStringLiteral("原"));
    EXPECT_EQ(storedName(QStringLiteral("00013")), QStringLiteral("新甲"));
    EXPECT_EQ(storedName(QStringLiteral("00014")), QStringLiteral("新乙"));

    // The next row and save does the same.
    const QString more = writeSheet({ QStringLiteral("00013,再,1,") });
    openWorkbook(more);
    window->But读取下一条->click();
    EXPECT_TRUE(dialogs.messages.empty());
    // The sheet says 00013, which the first run has given to "新甲"; the new row must take 00015
    // instead of replacing it.
    EXPECT_EQ(storedName(QStringLiteral("00013")), QStringLiteral("新甲"));
    EXPECT_EQ(storedName(QStringLiteral("00015")), QStringLiteral("再"));
    // openWorkbook put the start row back to 2, and reading one row moves it to 3.
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), QStringLiteral("3"));
}

TEST_F(ItemsImportTest, SheetNumbersComeToFiveCharacters)
{
    // The number is the last five characters of "00000" plus the cell: "7" gives 00007, "123456"
    // gives 23456 and loses its first digit, "A1" gives 000A1. An empty cell stays empty and does
    // not become 00000.
    const QString path = writeSheet({ QStringLiteral("7,七,1,"), QStringLiteral("123456,长,1,"),
        QStringLiteral(",空,1,"), QStringLiteral("A1,字,1,"), QStringLiteral(" 12 ,空白,1,") });
    open();
    // With the box unticked the numbers come from the sheet; ticked, as the window opens, they are
    // counted on from the table.
    window->XPCheckBox1->setChecked(false);
    openWorkbook(path);
    window->XPFrame10->XPBut读取全部->click();
    EXPECT_EQ(storedName(QStringLiteral("00007")), QStringLiteral("七"));
    EXPECT_EQ(storedName(QStringLiteral("23456")), QStringLiteral("长"));
    EXPECT_EQ(storedName(QString()), QStringLiteral("空"));
    EXPECT_EQ(storedName(QStringLiteral("000A1")), QStringLiteral("字"));
    // All rows trims each cell first.
    EXPECT_EQ(storedName(QStringLiteral("00012")), QStringLiteral("空白"));
    // The five numbers all differ after the cut to five characters, so no overwrite question may
    // appear before the completion message.
    EXPECT_EQ(dialogs.texts(), QStringList { CompletionText });
}

TEST_F(ItemsImportTest, NextRowTakesTheCellUntrimmed)
{
    const QString path = writeSheet({ QStringLiteral(" 12 ,空白,1,") });
    open();
    window->XPCheckBox1->setChecked(false);
    openWorkbook(path);
    window->But读取下一条->click();
    // "00000" + " 12 " keeps its last five characters "0 12 ", stored trimmed.
    EXPECT_EQ(storedNumbers(), QStringList { QStringLiteral("0 12") });
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), QStringLiteral("3"));
    // After the save the four entry fields are empty again, so nothing of the row just stored
    // remains in them.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(window->fieldText(i).isEmpty());
}

TEST_F(ItemsImportTest, NextRowReplacesAStoredItemWithoutAsking)
{
    store(QStringLiteral("00005"), QStringLiteral("旧"));
    // Sheet number "5" becomes 00005 and so hits the stored item. The all-rows read would ask
    // here; the single-row read replaces it straight away.
    const QString path = writeSheet({ QStringLiteral("5,新,2,注") });
    open();
    window->XPCheckBox1->setChecked(false);
    openWorkbook(path);
    window->But读取下一条->click();
    EXPECT_TRUE(dialogs.messages.empty());
    // The size is asserted before stored()[0] is used, and it also shows that the item was
    // replaced and not added a second time.
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].name, QStringLiteral("新"));
    EXPECT_EQ(stored()[0].quantity, QStringLiteral("2"));
    // The list is not reloaded by this read.
    EXPECT_EQ(list()->text(0, 2), QStringLiteral("旧"));
}

TEST_F(ItemsImportTest, OverwriteQuestionAnswers)
{
    // Each case imports rows 2, 3 and 4 over a stored 00003. Yes and No differ only in the name
    // left in 00003; both go on to the last row and leave the start row at 5, one past sheet row
    // 4.
    const struct {
        ui::Answer answer;
        const char* nameOf3; // what item 00003 holds afterwards
        QStringList numbers;
        const char* startRowAfter;
        bool completion;
    } cases[] = {
        { ui::Answer::Yes, "新三", { "00002", "00003", "00004" }, "5", true },
        { ui::Answer::No, "旧三", { "00002", "00003", "00004" }, "5", true },
        // Cancel ends the run; the rows stored before it stay, the start row stays.
        { ui::Answer::Cancel, "旧三", { "00002", "00003" }, "2", false },
    };
    for (const auto& c : cases) {
        // The cases share one database, so the rows of the case before must go first; otherwise
        // 00002 would raise a question of its own.
        db().execute(QStringLiteral("DELETE FROM 物品"));
        store(QStringLiteral("00003"), QStringLiteral("旧三"));
        const QString path
            = writeSheet({ QStringLiteral("2,新二,1,"), QStringLiteral("3,新三,1,"), QStringLiteral("4,新四,1,") });
        open();
        window->XPCheckBox1->setChecked(false);
        openWorkbook(path);
        // Queued after openWorkbook, whose warning uses up an Ok of its own, so this answer goes
        // to the overwrite question.
        dialogs.answer(c.answer);
        window->XPFrame10->XPBut读取全部->click();

        // Yes and No leave two messages, the question and the completion, while Cancel leaves the
        // question alone. Only the first is common to all, hence the lower bound.
        ASSERT_GE(dialogs.messages.size(), 1u);
        expectMessage(0, overwriteQuestion(QStringLiteral("00003")), QStringLiteral("操作提示"), ui::Icon::Information,
            ui::Buttons::YesNoCancel);
        EXPECT_EQ(storedName(QStringLiteral("00003")), QString::fromUtf8(c.nameOf3));
        EXPECT_EQ(storedNumbers(), c.numbers);
        EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), QString::fromUtf8(c.startRowAfter));
        EXPECT_EQ(dialogs.texts().contains(CompletionText), c.completion);
        // The list shows exactly what is stored.
        EXPECT_EQ(listColumn(0), c.numbers);
        if (c.answer == ui::Answer::Cancel) {
            EXPECT_EQ(dialogs.messages.size(), 1u);
        }
    }
}

TEST_F(ItemsImportTest, RefusalsComeBeforeAnyRead)
{
    const QString path = writeSheet({ QStringLiteral("1,一,1,") });
    open();

    // Opening with an empty sheet box: the sheet message comes before the warning about the file.
    window->XPFrame10->But读取Excel->click();
    // No answer or file name was queued, so the click has to stop at the empty sheet box without
    // reaching the warning or the file choice.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectMessage(0, QStringLiteral("请您输入想要读取Excel文件内的表名!"), QString(), ui::Icon::None);

    // A good workbook is open from here on, so each refusal below comes from an empty box and not
    // from a missing file.
    openWorkbook(path);
    // Each case empties one box and presses one of the two read buttons. The start row and the
    // sheet name are tested with both buttons, the number letter with the all-rows button alone.
    const struct {
        const char* startRow;
        const char* sheet;
        const char* numberLetter;
        bool allRows; // 读取全部数据, else 读取下一条并保存
        const char* message;
    } cases[] = {
        { "", "items", "A", false, "请您输入想要读取数据的起始行!" },
        { "", "items", "A", true, "请您输入想要读取数据的起始行!" },
        { "2", "", "A", false, "请您输入想要读取Excel文件内的表名!" },
        { "2", "", "A", true, "请您输入想要读取Excel文件内的表名!" },
        { "2", "items", "", true, "读取的用户编号不能为空,请输入此处的列标号！" },
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        // All three boxes are written in every case, so an empty one left by the case before
        // cannot cause the wrong refusal.
        window->XPFrame10->Text_qsdu->setText(QString::fromUtf8(c.startRow));
        window->XPFrame10->Text_sheet->setText(QString::fromUtf8(c.sheet));
        window->Text_col[0]->setText(QString::fromUtf8(c.numberLetter));
        (c.allRows ? window->XPFrame10->XPBut读取全部 : window->But读取下一条)->click();
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.message;
        expectMessage(0, QString::fromUtf8(c.message), QString(), ui::Icon::None, ui::Buttons::Ok);
        EXPECT_TRUE(stored().empty());
    }
    // The missing number letter puts the cursor into its box.
    EXPECT_EQ(window->focusWidget(), window->Text_col[0]);
}

TEST_F(ItemsImportTest, OpenWarnsFirstAndNamesAMissingSheet)
{
    // The missing sheet can be noticed only with an .xlsx file here, since a CSV file would accept
    // "Sheet9" as well.
    const QString path = writeWorkbook({ QStringLiteral("1,一,1,") });
    open();
    window->XPFrame10->Text_sheet->setText(QStringLiteral("Sheet9"));
    dialogs.answer(ui::Answer::Ok);
    dialogs.fileName(path);
    window->XPFrame10->But读取Excel->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    expectMessage(0,
        QStringLiteral(
            "因如程序打开Excel文件后，人工就无法再打开了，只有点击“关闭Excel文件”才能人工打开，所以请您先人工打开要读取"
            "Excel文件"),
        QStringLiteral("提示"), ui::Icon::Information, ui::Buttons::OkCancel);
    EXPECT_EQ(dialogs.messages[1].text,
        QStringLiteral("读取Excel文件内的工作表名是否为：Sheet9，请检查！如不是，请输入正确的工作表名"));
    EXPECT_EQ(dialogs.messages[1].title, QStringLiteral("提示"));
    EXPECT_FALSE(window->But读取下一条->isEnabled());
    EXPECT_FALSE(window->XPFrame10->XPBut读取全部->isEnabled());

    // A failed open after a good one leaves the reads disabled.
    window->XPFrame10->Text_sheet->setText(QStringLiteral("items"));
    // Every opening shows the warning and the file choice again, so both have to be queued anew
    // before each click.
    dialogs.answer(ui::Answer::Ok);
    dialogs.fileName(path);
    window->XPFrame10->But读取Excel->click();
    EXPECT_TRUE(window->XPFrame10->XPBut读取全部->isEnabled());
    window->XPFrame10->Text_sheet->setText(QStringLiteral("Sheet9"));
    dialogs.answer(ui::Answer::Ok);
    dialogs.fileName(path);
    window->XPFrame10->But读取Excel->click();
    EXPECT_FALSE(window->But读取下一条->isEnabled());
    EXPECT_FALSE(window->XPFrame10->XPBut读取全部->isEnabled());

    // Cancel at the warning opens nothing.
    dialogs.messages.clear();
    window->XPFrame10->Text_sheet->setText(QStringLiteral("items"));
    dialogs.answer(ui::Answer::Cancel);
    window->XPFrame10->But读取Excel->click();
    // The single message is the warning itself. No file name is queued, because Cancel ends the
    // opening before a file is chosen.
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_FALSE(window->XPFrame10->XPBut读取全部->isEnabled());
}

// The database's log picked as the workbook: refused unread, with the error's source before the
// words as every other failure of the read is shown.
TEST_F(ItemsImportTest, TheDatabasesLogPickedIsRefusedWithItsSourceBeforeTheWords)
{
    // The query makes sure the database has been used, so that SQLite's write-ahead log, named
    // after the database with "-wal" added, is on disk. The ASSERT below ends the test early if it
    // is not.
    db::scalar(db(), QStringLiteral("SELECT count(*) FROM 用户管理"));
    const QString log = db::databasePath() + QStringLiteral("-wal");
    ASSERT_TRUE(QFile::exists(log));
    open();
    window->XPFrame10->Text_sheet->setText(QStringLiteral("items"));
    dialogs.answer(ui::Answer::Ok);
    dialogs.fileName(log);
    window->XPFrame10->But读取Excel->click();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    // Message 0 is the usual warning, so the refusal is message 1. It begins with the source and a
    // full-width colon, and the path in it is the one that was picked.
    expectMessage(1,
        QStringLiteral("Excel文件无法读取：%1 是本软件的数据库文件，不能作为要读取的文件打开。请选择其他文件。")
            .arg(log),
        QStringLiteral("提示"), ui::Icon::Information, ui::Buttons::Ok);
    EXPECT_FALSE(window->XPFrame10->XPBut读取全部->isEnabled());
}

TEST_F(ItemsImportTest, AReadFromAMissingSheetNamesItAndKeepsTheStartRow)
{
    const QString path = writeWorkbook({ QStringLiteral("1,一,1,") });
    open();
    openWorkbook(path);
    // The sheet name is changed after the workbook was opened with "items": the read goes by what
    // the box holds at the click, not by the name used for opening.
    window->XPFrame10->Text_sheet->setText(QStringLiteral("Sheet2"));
    window->But读取下一条->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    expectMessage(0, QStringLiteral("读取Excel文件内的工作表名是否为：Sheet2，请检查！如不是，请输入正确的工作表名"),
        QStringLiteral("提示"), ui::Icon::Information);
    // A row that could not be read must not be skipped, so the start row stays at 2 for the next
    // try.
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), QStringLiteral("2"));
    EXPECT_TRUE(stored().empty());
}

TEST_F(ItemsImportTest, CloseDisablesOnlyTheNextRowButton)
{
    const QString path = writeSheet({ QStringLiteral("1,一,1,") });
    open();
    openWorkbook(path);
    window->XPFrame10->But关闭Excel->click();
    EXPECT_FALSE(window->But读取下一条->isEnabled());
    // Since this button stays enabled after closing, its click still starts a read, and that read
    // has to deal with the missing workbook itself.
    EXPECT_TRUE(window->XPFrame10->XPBut读取全部->isEnabled());
    EXPECT_TRUE(window->XPFrame10->But读取Excel->isEnabled());
    // A read without a workbook says so and stores nothing.
    window->XPFrame10->XPBut读取全部->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Only the source in front of the colon is compared; the wording after it is left open.
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(QStringLiteral("ExcelXPBut_BaoC_Click：")));
    EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Exclamation);
    EXPECT_TRUE(stored().empty());
}

TEST_F(ItemsImportTest, TwoFieldsWithOneLetterFillOnlyTheFirst)
{
    const QString path = writeSheet({ QStringLiteral("1,名一,5,注一") });
    open();
    window->XPCheckBox1->setChecked(false);
    // Field 2 is the quantity, and B is the column the name already uses. Column C with its "5" is
    // then read by no field.
    window->Text_col[2]->setText(QStringLiteral("b"));
    // Setting the text does not move the focus, so the event is sent by hand; leaving the box is
    // what turns "b" into "B".
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(window->Text_col[2], &leave);
    EXPECT_EQ(window->Text_col[2]->text(), QStringLiteral("B"));
    openWorkbook(path);
    window->XPFrame10->XPBut读取全部->click();
    ASSERT_EQ(stored().size(), 1u);
    EXPECT_EQ(stored()[0].name, QStringLiteral("名一"));
    // The earlier field wins: the name gets "名一", and the quantity stays empty instead of
    // repeating it or falling back to column C.
    EXPECT_EQ(stored()[0].quantity, QString());
    EXPECT_EQ(stored()[0].remark, QStringLiteral("注一"));
}

TEST_F(ItemsImportTest, StartRowAtOrBeyondTheEnd)
{
    const QString path = writeSheet({ QStringLiteral("1,一,1,"), QStringLiteral("2,二,1,") });
    open();
    // Used rows: the header and two rows.
    openWorkbook(path, QStringLiteral("4"));
    // Row 4 is the first after the three used rows. That counts as a finished run with nothing to
    // store: the completion message appears and the start row stays at 4.
    window->XPFrame10->XPBut读取全部->click();
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(dialogs.texts(), QStringList { CompletionText });
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), QStringLiteral("4"));

    // Without clearing, the completion message of the first run would fail the check for an empty
    // list below.
    dialogs.messages.clear();
    // Row 6 lies further past the end than row 4, and here the run ends without a completion
    // message. Start row and table stay as they were.
    window->XPFrame10->Text_qsdu->setText(QStringLiteral("6"));
    window->XPFrame10->XPBut读取全部->click();
    EXPECT_TRUE(stored().empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), QStringLiteral("6"));
}

TEST_F(ItemsImportTest, QuotesInCellsAreStoredAsRead)
{
    store(QStringLiteral("00009"), QStringLiteral("别动"));
    // The outer double quotes belong to the CSV format and are dropped. The cells read are ' or
    // '1'='1 then it's then a single quote and last ');-- so each field holds characters that have
    // a meaning in SQL.
    const QString path = writeSheet({ QStringLiteral("\"' or '1'='1\",it's,',\"');--\"") });
    open();
    window->XPCheckBox1->setChecked(false);
    openWorkbook(path);
    window->XPFrame10->XPBut读取全部->click();
    // Exactly one item is added and 00009 keeps its name, so the quotes acted as plain text and
    // not as part of a statement.
    ASSERT_EQ(stored().size(), 2u);
    // The number is cut to its last five characters as usual, which leaves 1'='1 of the first
    // cell.
    EXPECT_EQ(storedName(QStringLiteral("1'='1")), QStringLiteral("it's"));
    EXPECT_EQ(storedName(QStringLiteral("00009")), QStringLiteral("别动"));
    for (const ShippingItem& item : stored()) {
        if (item.number == QStringLiteral("1'='1")) {
            EXPECT_EQ(item.quantity, QStringLiteral("'"));
            EXPECT_EQ(item.remark, QStringLiteral("');--"));
        }
    }
}

TEST_F(ItemsImportTest, AFailingRowStoresNothingOfTheRun)
{
    store(QStringLiteral("00009"), QStringLiteral("别动"));
    // The second sheet row has the name "refuse" and is the one that fails. The row before it has
    // already gone in by then, so the test shows that it is taken back too.
    orderstest::refuseInsertsOf(db(), QStringLiteral("物品"), QStringLiteral("物品名称"));
    const QString path
        = writeSheet({ QStringLiteral("1,一,1,"), QStringLiteral("2,refuse,1,"), QStringLiteral("3,三,1,") });
    open();
    openWorkbook(path);
    window->XPFrame10->XPBut读取全部->click();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // The source stands before the colon and the database's own word "refused" after it. This is
    // the only message: a failed run reports no completion.
    expectMessage(0, QStringLiteral("SQLiteXPBut_BaoC_Click：refused"), QStringLiteral("提示"), ui::Icon::Exclamation);
    EXPECT_EQ(storedNumbers(), QStringList { QStringLiteral("00009") });
    // The list is compared as well as the table, since a row shown during the run must not stay
    // visible once it has been taken back.
    EXPECT_EQ(listColumn(0), QStringList { QStringLiteral("00009") });
    // The start row is still 2, so a second click would begin the whole run again and not in the
    // middle.
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), QStringLiteral("2"));
}

// "All rows" lets the window's events through between rows under a progress dialog; its 取消 keeps
// none of the run, unlike the overwrite question's Cancel, which keeps the rows stored before it.
TEST_F(ItemsImportTest, ACancelledReadAllStoresNothingAndTheListShowsTheTable)
{
    store(QStringLiteral("00009"), QStringLiteral("别动"));
    QStringList rows;
    for (int i = 1; i <= 6; ++i)
        rows << QStringLiteral("%1,物品%1,1,").arg(i);
    open();
    openWorkbook(writeSheet(rows));
    // The hook is called while the read is running, which lets the test look at the list and
    // cancel in the middle of a run.
    progress.whileRunning = [this](ui::Progress& run) {
        // With four rows done the list shows five: the stored 00009 and the four new ones. Two of
        // the six rows are still to come when the run is cancelled.
        if (progress.runs.back().lastDone == 4) {
            EXPECT_EQ(listRows(), 5); // the rows stored so far are shown as they come
            run.cancel();
        }
    };
    window->XPFrame10->XPBut读取全部->click();
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(" | ").toStdString();
    // The four rows that were already visible are gone from the table and from the list, and 00009
    // is left alone.
    EXPECT_EQ(storedNumbers(), QStringList { QStringLiteral("00009") });
    EXPECT_EQ(listColumn(0), QStringList { QStringLiteral("00009") });
    EXPECT_EQ(window->XPFrame10->Text_qsdu->text(), QStringLiteral("2"));
    // The frame must be free again after a cancel, because the same button is clicked a second
    // time below.
    EXPECT_FALSE(window->XPFrame10->busy());

    // The hook has to go, or the second run would be cancelled at its fourth row too.
    progress.whileRunning = nullptr;
    window->XPFrame10->XPBut读取全部->click();
    expectMessage(0, CompletionText, QStringLiteral("系统提示"), ui::Icon::Information);
    // The start row was kept at 2, so the second run reads all six rows: with 00009 that makes 7.
    EXPECT_EQ(stored().size(), 7u);
}

} // namespace
