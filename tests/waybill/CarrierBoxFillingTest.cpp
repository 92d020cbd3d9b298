// What fills every carrier's boxes: a batch row, a chosen sender name, the goods and receiver pickers, a company.
#include "waybill/CarrierRows.h"

#include "waybill/WaybillBatch.h"

#include <QLineEdit>

using namespace carriertest;

namespace {

class CarrierBoxFillingTest : public CarrierRowCase { };

} // namespace

// A batch row brings its receiver's name, telephone, city, address and company and the goods
// texts; every other receiver box the carrier has (a second telephone, a postcode) and a quantity
// box the goods do not fill are emptied, so no row prints the previous receiver's.
TEST_P(CarrierBoxFillingTest, ABatchRowFillsItsReceiverAndEmptiesTheBoxesItDoesNotFill)
{
    const BatchReceiver receiver { QStringLiteral("李四"), QStringLiteral("13700000000"), QStringLiteral("北京"),
        QStringLiteral("长安街1号"), QStringLiteral("乙公司") };
    QHash<QString, QString> byField;
    for (const auto& [field, value] :
        batchRowTexts(carrier(), receiver, { { QStringLiteral("JJwuName"), QStringLiteral("茶杯") } }))
        byField.insert(field, value);
    QHash<QString, QString> expected;
    const QHash<QString, QString> filled = { { "sjname", "李四" }, { "sjtel1", "13700000000" }, { "sjshi2", "北京" },
        { "sjdizhi", "长安街1号" }, { "sjdanwei", "乙公司" }, { "JJwuName", "茶杯" } };
    for (const WaybillField& field : carrier().fields) {
        if (filled.contains(field.name))
            expected.insert(field.name, filled.value(field.name));
    }
    for (const QString& field : GetParam().batchEmptied)
        expected.insert(field, QString());
    EXPECT_EQ(listed(byField), listed(expected));
    EXPECT_EQ(byField.value(QStringLiteral("sjname")), QStringLiteral("李四"));
    EXPECT_EQ(byField.value(QStringLiteral("sjdanwei")), QStringLiteral("乙公司"));
}

// A name chosen from the sender list, one of the defaults or one of the records, goes into the
// carrier's signature boxes and nowhere else; a name typed into the box signs nothing.
TEST_P(CarrierBoxFillingTest, AChosenSenderNameSignsTheWaybillAndATypedOneDoesNot)
{
    setSenderDefault(QStringLiteral("寄件人姓名"), QStringLiteral("王五"));
    insertRow(carrier().recordTable(), { { "jilutime", "2026-01-01 08:00:00" }, { "JJname", "李四" } });
    open();
    // Every box holds a text of its own, so a copy into a wrong box shows.
    for (const WaybillField& field : carrier().fields)
        window->setBoxText(field.name, QStringLiteral("原") + field.name);
    QHash<QString, QString> expected = boxTexts();

    combo(QStringLiteral("JJname"))->setEditText(QStringLiteral("张三"));
    expected.insert(QStringLiteral("JJname"), QStringLiteral("张三"));
    EXPECT_EQ(listed(boxTexts()), listed(expected));

    for (const QString& name : { QStringLiteral("王五"), QStringLiteral("李四") }) {
        chooseEntry(QStringLiteral("JJname"), name);
        expected.insert(QStringLiteral("JJname"), name);
        for (const QString& signature : GetParam().signatures)
            expected.insert(signature, name);
        EXPECT_EQ(listed(boxTexts()), listed(expected)) << name.toStdString();
    }
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// The goods picker lists the items by number and fills the carrier's goods boxes from the chosen
// one; nothing chosen, or a row without a first text, changes no box.
TEST_P(CarrierBoxFillingTest, TheGoodsPickerFillsTheCarriersGoodsBoxes)
{
    const CarrierRow& row = GetParam();
    for (const char* item : { "00002|茶叶|3|罐装", "00001|茶杯|2|易碎" }) {
        const QStringList values = QString::fromUtf8(item).split(QLatin1Char('|'));
        insertRow(QStringLiteral("物品"),
            { { "物品编号", values[0] }, { "物品名称", values[1] }, { "物品数量", values[2] }, { "备注", values[3] } });
    }
    open();
    const auto goods = [this] { return std::pair { text(QStringLiteral("JJwuName")), text(QStringLiteral("JJnum")) }; };
    if (!row.picked) {
        EXPECT_FALSE(carrier().contentsPicker.has_value());
        if (QWidget* box = window->box(QStringLiteral("JJwuName")))
            clickBox(box);
        EXPECT_TRUE(picks.picks.empty());
        return;
    }
    picks.chooseListRow(0);
    clickBox(window->box(QStringLiteral("JJwuName")));
    ASSERT_EQ(picks.picks.size(), 1u);
    EXPECT_EQ(picks.picks[0].request.title, QStringLiteral("请选择寄件物品"));
    EXPECT_EQ(picks.picks[0].databasePath, testsupport::session().connectionString());
    EXPECT_EQ(goods(), *row.picked);

    picks.cancel();
    clickBox(window->box(QStringLiteral("JJwuName")));
    picks.chooseTexts({ QString(), QStringLiteral("无编号"), QStringLiteral("9") });
    clickBox(window->box(QStringLiteral("JJwuName")));
    EXPECT_EQ(picks.picks.size(), 3u);
    EXPECT_EQ(goods(), *row.picked);

    picks.chooseTexts({ QStringLiteral("00003"), QString(), QStringLiteral("5"), QString() });
    clickBox(window->box(QStringLiteral("JJwuName")));
    EXPECT_EQ(goods(), row.pickedNameless);
    EXPECT_EQ(picks.picks.back().request.title, QStringLiteral("请选择寄件物品"));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// The receiver picker, a click into the receiver name, lists the orders' receivers and fills the
// name, the first telephone and the address from the chosen one, and no other box; a box that
// already holds text opens it again on every click.
TEST_P(CarrierBoxFillingTest, TheReceiverPickerFillsNameTelephoneAndAddressOnly)
{
    addOrder({ { "收货人姓名", "张三" }, { "联系手机", "13912345678" }, { "收货地址", "上海市浦东新区世纪大道100号" },
        { "联系电话1", "不取" }, { "单位名称", "不取公司" }, { "市", "不取市" }, { "邮编", "999999" } });
    open();
    // Every box holds a text of its own, so a copy into a wrong box shows.
    for (const WaybillField& field : carrier().fields)
        window->setBoxText(field.name, QStringLiteral("原") + field.name);
    QHash<QString, QString> expected = boxTexts();
    expected.insert(
        { { "sjname", "张三" }, { "sjtel1", "13912345678" }, { "sjdizhi", "上海市浦东新区世纪大道100号" } });

    picks.chooseListRow(0);
    clickBox(window->box(QStringLiteral("sjname")));
    ASSERT_EQ(picks.picks.size(), 1u);
    EXPECT_EQ(picks.picks[0].request.title, QStringLiteral("请选择出库货物"));
    EXPECT_EQ(listed(boxTexts()), listed(expected));

    picks.chooseTexts({ QStringLiteral("李四"), QStringLiteral("13700000000"), QStringLiteral("北京") });
    clickBox(window->box(QStringLiteral("sjname")));
    EXPECT_EQ(picks.picks.size(), 2u);
    expected.insert({ { "sjname", "李四" }, { "sjtel1", "13700000000" }, { "sjdizhi", "北京" } });
    EXPECT_EQ(listed(boxTexts()), listed(expected));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

// Choosing a company looks it up with the name bound as it stands (a quote and a blank at its end
// included): the first of its orders fills exactly the carrier's receiver boxes, Null columns as
// empty texts, and nothing else. Typing a company looks nothing up; a look-up the database refuses
// says so, and the boxes stay.
TEST_P(CarrierBoxFillingTest, TheCompanyLookUpFillsExactlyTheCarriersReceiverBoxes)
{
    const CarrierRow& row = GetParam();
    const QString company = QStringLiteral("O'Neil 贸易 ");
    addOrder({ { "单位名称", company }, { "用户姓名1", "欧尼尔" }, { "联系电话1", "021-1111" },
        { "联系电话2", QVariant() }, { "省徵", "上海" }, { "市", "上海市" }, { "区镇", QVariant() },
        { "单位地址", "南京东路1号" }, { "邮编", "200001" } });
    addOrder({ { "单位名称", company }, { "用户姓名1", "另一人" } });
    addOrder({ { "单位名称", "甲公司" }, { "用户姓名1", "甲" } });
    open();
    for (const WaybillField& field : carrier().fields) {
        if (field.name != QStringLiteral("sjdanwei"))
            window->setBoxText(field.name, QStringLiteral("原有"));
    }
    QHash<QString, QString> expected = boxTexts();
    expected.insert(row.lookedUp);
    expected.insert(QStringLiteral("sjdanwei"), company);
    chooseEntry(QStringLiteral("sjdanwei"), company);
    EXPECT_EQ(listed(boxTexts()), listed(expected));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();

    combo(QStringLiteral("sjdanwei"))->setEditText(QStringLiteral("甲公司"));
    EXPECT_EQ(text(QStringLiteral("sjname")), QStringLiteral("欧尼尔"));

    database().execute(QStringLiteral("ALTER TABLE Basic_Khgl RENAME TO Basic_Khgl_away"));
    chooseEntry(QStringLiteral("sjdanwei"), QStringLiteral("甲公司"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
    const QString& failure = dialogs.messages[0].text;
    if (row.lookUpFailure.isEmpty())
        EXPECT_FALSE(failure.contains(QStringLiteral("_Click："))) << failure.toStdString();
    else
        EXPECT_TRUE(failure.startsWith(row.lookUpFailure)) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("Basic_Khgl"))) << failure.toStdString();
    EXPECT_EQ(text(QStringLiteral("sjname")), QStringLiteral("欧尼尔"));
    database().execute(QStringLiteral("ALTER TABLE Basic_Khgl_away RENAME TO Basic_Khgl"));
}

INSTANTIATE_TEST_SUITE_P(EveryCarrier, CarrierBoxFillingTest, ::testing::ValuesIn(CarrierRows), carrierRowName);
