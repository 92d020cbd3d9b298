// The UTF-8 column store of the lists: texts read as Qt reads them, long lists, sorting, ticks kept.
#include "platform/TextColumns.h"
#include "platform/ui/RecordList.h"

#include <QByteArray>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

std::string_view bytesOf(const QByteArray& bytes) { return { bytes.constData(), size_t(bytes.size()) }; }

// Texts the engine may hand back, good and broken: each must read as QString::fromUtf8 reads it.
const std::vector<QByteArray> EngineTexts = {
    "",
    "plain",
    "收货人 张三",
    "\xEF\xBB\xBF"
    "with a byte order mark",
    "a\xEF\xBB\xBF"
    "b",
    "\xF0\x9F\x98\x80 beyond the first plane",
    "\xE4\xB8",
    "\xC0\x80 overlong",
    "\xED\xA0\x80\xED\xB0\x80 encoded surrogates",
    "\x80\x80 stray continuation bytes",
    QByteArray("nul\0inside", 10),
};

TEST(TextColumnsTest, CellsReadAsTheirUtf8BytesOrTheirStringAndUnsetCellsAreEmpty)
{
    platform::TextColumns columns(3);
    for (const QByteArray& text : EngineTexts) {
        columns.appendUtf8(2, bytesOf(text)); // any column order
        columns.appendNumber(0, -5000000001);
        columns.endRow();
    }
    columns.append(1, QStringLiteral("只在第二列"));
    columns.endRow();

    ASSERT_EQ(columns.rowCount(), qsizetype(EngineTexts.size() + 1));
    for (size_t i = 0; i < EngineTexts.size(); ++i) {
        const QByteArray& text = EngineTexts[i];
        EXPECT_EQ(columns.text(qsizetype(i), 2), QString::fromUtf8(text.constData(), text.size())) << i;
        EXPECT_EQ(columns.text(qsizetype(i), 0), QStringLiteral("-5000000001"));
        EXPECT_EQ(columns.text(qsizetype(i), 1), QString());
    }
    const qsizetype last = columns.rowCount() - 1;
    EXPECT_EQ(columns.row(last), (QStringList { QString(), QStringLiteral("只在第二列"), QString() }));
    // Outside the list: nothing.
    EXPECT_EQ(columns.text(last + 1, 1), QString());
    EXPECT_EQ(columns.text(0, 3), QString());
    EXPECT_TRUE(columns.row(-1).isEmpty());
}

TEST(TextColumnsTest, AListLongerThanABlockKeepsEveryCellWhole)
{
    // Far more bytes than one block holds, a cell longer than a block, and empty cells where a
    // block ends and before the first text of a column.
    const auto textOf = [](int row, int column) -> QString {
        if (column == 1 && (row < 100 || row % 3 == 0))
            return {};
        if (row == 7000 && column == 0)
            return QString(100000, QLatin1Char('x'));
        return QStringLiteral("第%1行第%2列").arg(row).arg(column).repeated(1 + row % 4);
    };
    constexpr int Rows = 20000;
    platform::TextColumns columns(2);
    for (int row = 0; row < Rows; ++row) {
        for (int column : { 1, 0 })
            columns.append(column, textOf(row, column));
        columns.endRow();
    }
    ASSERT_EQ(columns.rowCount(), Rows);
    for (int row = 0; row < Rows; ++row) {
        for (int column : { 0, 1 }) {
            const QString expected = textOf(row, column);
            if (columns.text(row, column) != expected) {
                ADD_FAILURE() << "row " << row << " column " << column;
                return;
            }
            ASSERT_EQ(columns.utf8(row, column), bytesOf(expected.toUtf8()));
        }
    }
}

TEST(TextColumnsTest, ACellGivenTwiceOrOutsideTheColumnsIsRefused)
{
    platform::TextColumns columns(2);
    columns.appendUtf8(0, "a");
    EXPECT_THROW(columns.appendUtf8(0, "b"), std::logic_error);
    EXPECT_THROW(columns.append(2, u"c"), std::out_of_range);
    EXPECT_THROW(columns.appendNumber(-1, 1), std::out_of_range);
    columns.endRow();
    EXPECT_EQ(columns.row(0), (QStringList { QStringLiteral("a"), QString() }));
}

TEST(TextColumnsTest, WideningAndWholeRowsKeepTheRowsThereAre)
{
    platform::TextColumns columns(1);
    columns.appendRow({ QStringLiteral("一"), QStringLiteral("dropped") });
    columns.widen(3);
    columns.appendRow({ QStringLiteral("二"), QStringLiteral("贰") });
    EXPECT_EQ(columns.columnCount(), 3);
    EXPECT_EQ(columns.row(0), (QStringList { QStringLiteral("一"), QString(), QString() }));
    EXPECT_EQ(columns.row(1), (QStringList { QStringLiteral("二"), QStringLiteral("贰"), QString() }));

    // Moving hands the texts on whole.
    platform::TextColumns moved = std::move(columns);
    EXPECT_EQ(moved.text(1, 1), QStringLiteral("贰"));
}

TEST(TextColumnsTest, SortingOrdersAsQStringCompareAndKeepsTiesInTheGivenOrder)
{
    // U+E000 and U+FFFD sort after the characters beyond the first plane in UTF-16, before them
    // in UTF-8: the order must be the strings' one.
    const QStringList texts { QStringLiteral("b"), QString::fromUtf8("\uE000"), QString::fromUtf8("\U0001F600"),
        QString(), QStringLiteral("a"), QString::fromUtf8("\uFFFD"), QStringLiteral("b"), QStringLiteral("张"),
        QStringLiteral("A"), QString::fromUtf8("\xED\xA0\x80"), QStringLiteral("a") };
    platform::TextColumns columns(2);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        columns.append(1, texts.at(i));
        columns.appendNumber(0, i);
        columns.endRow();
    }
    std::vector<qsizetype> rows(size_t(texts.size()));
    std::iota(rows.begin(), rows.end(), qsizetype { 0 });
    // Rows given back to front: ties keep that order.
    std::reverse(rows.begin(), rows.end());
    std::vector<qsizetype> expected = rows;
    std::stable_sort(expected.begin(), expected.end(),
        [&](qsizetype a, qsizetype b) { return QString::compare(texts.at(a), texts.at(b)) < 0; });
    EXPECT_EQ(columns.sortedByText(1, rows), expected);
    // A subset of the rows and a column outside the list (every text empty: the order as given).
    EXPECT_EQ(columns.sortedByText(1, { 6, 0, 4 }), (std::vector<qsizetype> { 4, 6, 0 }));
    EXPECT_EQ(columns.sortedByText(5, { 3, 1, 2 }), (std::vector<qsizetype> { 3, 1, 2 }));
}

TEST(RecordListModelTest, TicksStayWithTheirRowsThroughSortsAndAppends)
{
    ui::RecordListModel model;
    model.setHeaders({ QStringLiteral("名") });
    model.setRows(std::vector<QStringList> { { QStringLiteral("丙"), QStringLiteral("k3") },
        { QStringLiteral("甲"), QStringLiteral("k1") }, { QStringLiteral("乙") } });
    model.setChecked(0, true);
    model.setChecked(2, true);
    EXPECT_EQ(model.checkedKeys(), (QStringList { QStringLiteral("k3"), QString() }));

    model.sortByText(0);
    EXPECT_EQ(model.text(0, 0), QStringLiteral("丙"));
    EXPECT_EQ(model.text(1, 0), QStringLiteral("乙"));
    EXPECT_EQ(model.key(2), QStringLiteral("k1"));
    EXPECT_TRUE(model.isChecked(0));
    EXPECT_TRUE(model.isChecked(1));
    EXPECT_FALSE(model.isChecked(2));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole), QVariant(Qt::Checked));

    model.appendRow({ QStringLiteral("丁"), QStringLiteral("k4"), QStringLiteral("extra") });
    EXPECT_EQ(model.row(3), (QStringList { QStringLiteral("丁"), QStringLiteral("k4"), QStringLiteral("extra") }));
    model.setChecked(3, true);
    model.sortByText(1);
    EXPECT_EQ(model.checkedKeys(), (QStringList { QString(), QStringLiteral("k3"), QStringLiteral("k4") }));
    EXPECT_THROW(model.row(4), std::out_of_range);
    EXPECT_THROW(model.isChecked(-1), std::out_of_range);
}

} // namespace
