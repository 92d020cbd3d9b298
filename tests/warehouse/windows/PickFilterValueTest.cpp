// The filter pickers: each offers its list and copies its column; cancel and typing drop the key.
#include "warehouse/windows/PickFilterValue.h"
#include "support/AppFixture.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using warehouse::FilterPicker;

// Runs PickFilterValue against answers queued in picks: a test queues the columns of a chosen row
// or a cancel, passes in a line edit and a key string, then reads both back. The recorded request
// shows which query, title and form were asked for. Old contents are put in first where an answer
// must leave them standing. The last test joins a pick with dropKeyOnHandEdit, which watches the
// same box and key.
class PickFilterValueTest : public testsupport::AppFixture { };

TEST_F(PickFilterValueTest, EachPickerOffersItsListAndCopiesItsColumn)
{
    struct Case {
        FilterPicker picker;
        const char* sql;
        const char* title;
        selection::PickForm form;
        QStringList answer;
        const char* box;
        const char* key;
    };
    using selection::PickForm;
    // The box takes the second column, except for the two category pickers, where the name comes
    // first: 工具 goes in and 备注 is ignored. BalanceGoods and DocumentWarehouse also copy the first
    // column into the key; for the others the key stays empty.
    const Case cases[] = {
        { FilterPicker::BalanceGoods, "select 编号,货物名称,货物类别,货物规格 from 货物信息", "请选择货物名称",
            PickForm::Full, { "A001", "螺丝刀" }, "螺丝刀", "A001" },
        { FilterPicker::CountSpecification, "select 编号,货物规格 from 货物信息", "请选择货物规格", PickForm::Full,
            { "A001", "10mm" }, "10mm", "" },
        { FilterPicker::CountCategory, "select 类别名称,备注 from 货物类别", "请选择货物类别", PickForm::Full,
            { "工具", "备注" }, "工具", "" },
        { FilterPicker::CountGoodsName, "select 编号,货物名称 from 货物信息", "请选择货物名称", PickForm::Full,
            { "A001", "螺丝刀" }, "螺丝刀", "" },
        { FilterPicker::Counter, "select 编号,联系人 from 经办人", "请选择经办人", PickForm::Short, { "H1", "张三" },
            "张三", "" },
        { FilterPicker::DocumentWarehouse, "select 编号,仓库名称 from 仓库", "请选择查询仓库", PickForm::Short,
            { "2", "二号库" }, "二号库", "2" },
        { FilterPicker::StockSpecification, "select 编号,货物规格 from 货物信息", "请选择货物规格", PickForm::Full,
            { "A001", "10mm" }, "10mm", "" },
        { FilterPicker::StockCategory, "select 类别名称,备注 from 货物类别", "请选择货物类别", PickForm::Full,
            { "工具", "备注" }, "工具", "" },
        { FilterPicker::StockGoodsName, "select 编号,货物名称 from 货物信息", "请选择货物名称", PickForm::Full,
            { "A001", "螺丝刀" }, "螺丝刀", "" },
    };
    for (const Case& c : cases) {
        QLineEdit box;
        QString key;
        picks.chooseTexts(c.answer);
        warehouse::PickFilterValue(db().path(), c.picker, &box, &key);
        // Stops the test before back() would read an empty list.
        ASSERT_FALSE(picks.picks.empty());
        const selection::PickRequest& request = picks.picks.back().request;
        EXPECT_EQ(request.sql, QString::fromUtf8(c.sql));
        EXPECT_EQ(request.title, QString::fromUtf8(c.title));
        EXPECT_EQ(request.form, c.form) << c.title;
        EXPECT_EQ(box.text(), QString::fromUtf8(c.box)) << c.title;
        EXPECT_EQ(key, QString::fromUtf8(c.key)) << c.title;
    }
}

TEST_F(PickFilterValueTest, EmptyAnswersAndCancelLeaveBoxAndKey)
{
    struct Case {
        FilterPicker picker;
        QStringList answer; // empty: cancelled
        const char* box;
        const char* key;
    };
    // A blank name never clears the box. BalanceGoods also holds back the key then, so A009 is
    // dropped and OLD stays, while DocumentWarehouse copies the two columns independently and 5
    // replaces OLD under the unchanged 旧货.
    const Case cases[] = {
        { FilterPicker::BalanceGoods, {}, "旧货", "OLD" },
        { FilterPicker::BalanceGoods, { "A009", "" }, "旧货", "OLD" },
        { FilterPicker::DocumentWarehouse, {}, "旧货", "OLD" },
        { FilterPicker::DocumentWarehouse, { "5", "" }, "旧货", "5" }, // the key without a name
        { FilterPicker::StockSpecification, { "A002", "" }, "旧货", "OLD" },
    };
    for (const Case& c : cases) {
        QLineEdit box(QStringLiteral("旧货"));
        QString key = QStringLiteral("OLD");
        if (c.answer.isEmpty())
            picks.cancel();
        else
            picks.chooseTexts(c.answer);
        warehouse::PickFilterValue(db().path(), c.picker, &box, &key);
        EXPECT_EQ(box.text(), QString::fromUtf8(c.box));
        EXPECT_EQ(key, QString::fromUtf8(c.key));
    }
}

TEST_F(PickFilterValueTest, TypingIntoAKeyedBoxDropsTheKey)
{
    QLineEdit box;
    QString key;
    // Attached before the pick, so the pick writes into a box that is already watched; the key
    // must come out of that write as 2.
    warehouse::dropKeyOnHandEdit(&box, &key);
    picks.chooseTexts({ "2", "二号库" });
    warehouse::PickFilterValue(db().path(), FilterPicker::DocumentWarehouse, &box, &key);
    EXPECT_EQ(key, QStringLiteral("2"));
    // Real key events count as a hand edit, unlike text set by code. The x lands behind the picked
    // name, and the key 2 no longer fits what the box says.
    QTest::keyClicks(&box, QStringLiteral("x"));
    EXPECT_EQ(box.text(), QStringLiteral("二号库x"));
    EXPECT_EQ(key, QString());
}

} // namespace
