// Pictures of the carriers' waybill windows, their preview and a batch under way, with what each must show.
#include "waybill/WaybillWindowFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// Drives waybill windows into the states worth seeing and saves a picture of each. Each test
// stores its colours, sender defaults or orders first, then opens the window, fills or clicks it,
// lets pending events run and saves the screen. The pictures are not compared with anything here;
// the checks are that no message was raised and, for the batch, that the pause button changed its
// text. The last test goes through several carriers with one fixture by changing what carrier()
// returns between windows.
class WaybillScreensTest : public waybilltest::WaybillWindowFixture { };

TEST_F(WaybillScreensTest, YuantongWaybillAndItsPreview)
{
    waybill::saveInputColor(testsupport::session().database(), waybill::InputSide::Sender, 16706535);
    waybill::saveInputColor(testsupport::session().database(), waybill::InputSide::Receiver, 0xD8F0FF);
    setSenderDefault(QStringLiteral("jjbeizhu1"), QStringLiteral("易碎物品，请小心轻放"));
    setSenderDefault(QStringLiteral("jjbeizhu2"), QStringLiteral("寄付"));
    setSenderDefault(QStringLiteral("寄件人姓名"), QStringLiteral("王小明"));
    setSenderDefault(QStringLiteral("寄件人电话"), QStringLiteral("0571-88886666"));
    setSenderDefault(QStringLiteral("手机"), QStringLiteral("13800138000"));
    setSenderDefault(QStringLiteral("省徵"), QStringLiteral("浙江"));
    setSenderDefault(QStringLiteral("市"), QStringLiteral("杭州"));
    setSenderDefault(QStringLiteral("区镇"), QStringLiteral("西湖区"));
    setSenderDefault(QStringLiteral("单位地址"), QStringLiteral("浙江省杭州市西湖区文三路128号科技大厦15楼"));
    setSenderDefault(QStringLiteral("单位名称"), QStringLiteral("杭州某某电子商务有限公司"));
    open();
    // Keyed by the field names that setBoxText expects. QHash has no fixed order, so the boxes may
    // be filled in a different order on each run.
    const QHash<QString, QString> receiver = {
        { "sjname", "张三丰" },
        { "sjshi2", "上海" },
        { "sjdanwei", "上海某某贸易有限公司" },
        { "sjshen", "上海" },
        { "sjshi1", "上海市" },
        { "sjqu", "浦东新区" },
        { "sjdizhi", "上海市浦东新区世纪大道100号28楼" },
        { "sjtel1", "13912345678" },
        { "sjtel2", "021-66668888" },
        { "JJwuName", "蓝牙耳机" },
        { "JJnum", "2" },
    };
    for (auto it = receiver.constBegin(); it != receiver.constEnd(); ++it)
        window->setBoxText(it.key(), it.value());
    // Runs the pending layout and paint events, so the picture shows the texts just set.
    QApplication::processEvents();
    testsupport::saveScreen(window.get(), QStringLiteral("Frm_圆通速递"));
    // Calibrating: the offset frame, the proxies in place of the combo boxes, the handles.
    window->XPButton_WeiTiao->click();
    window->Allup->setText(QStringLiteral("2"));
    QApplication::processEvents();
    testsupport::saveScreen(window.get(), QStringLiteral("Frm_圆通速递-微调"));
    // The same button ends the calibration, so the preview is taken in the normal state.
    window->XPButton_WeiTiao->click();
    // Tab 1 is the preview of the direct print.
    window->SSTab1->setCurrentIndex(1);
    QApplication::processEvents();
    testsupport::saveScreen(window.get(), QStringLiteral("Frm_圆通速递-直接打印预览"));
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace

namespace {

TEST_F(WaybillScreensTest, YuantongBatchListDuringAPass)
{
    // Each row gives name, phone, city, street address and company; the loop below assigns them to
    // the order columns by index.
    const char* const customers[][5] = {
        { "张三", "13911111111", "上海", "浦东新区世纪大道1号", "上海甲贸易有限公司" },
        { "李四", "13922222222", "北京", "东城区长安街2号", "北京乙商行" },
        { "王五", "13933333333", "广州", "天河区天河路3号", "广州丙电子有限公司" },
        { "赵六", "13944444444", "深圳", "南山区深南大道4号", "深圳丁工厂" },
    };
    for (const auto& c : customers)
        addOrder({ { QStringLiteral("用户姓名1"), QString::fromUtf8(c[0]) },
            { QStringLiteral("联系电话1"), QString::fromUtf8(c[1]) }, { QStringLiteral("市"), QString::fromUtf8(c[2]) },
            { QStringLiteral("单位地址"), QString::fromUtf8(c[3]) },
            { QStringLiteral("单位名称"), QString::fromUtf8(c[4]) } });
    open();
    window->XPBu批量选择->click();
    // Row 1 stays unticked, so the picture shows ticked and unticked orders side by side.
    for (int r : { 0, 2, 3 })
        window->ListView2->topLevelItem(r)->setCheckState(0, Qt::Checked);
    // Paused in the middle of the batch: the pause button offers to continue.
    window->XPRadPrint[0]->click();
    // No events are processed between this click and the pause, so the pause arrives before the
    // event loop can carry the batch further.
    window->XPBut批量打印->click();
    window->XPBut暂停->click();
    // The pause does not cut off a pass under way, so events are run until it ends. The limit of
    // 1000 turns keeps a pass that never ends from hanging the test.
    for (int turn = 0; turn < 1000 && window->batch().passRunning(); ++turn)
        QApplication::processEvents();
    testsupport::saveScreen(window.get(), QStringLiteral("Frm_圆通速递-批量选择"));
    // This text shows that the pause took hold and the batch can be resumed.
    EXPECT_EQ(window->XPBut暂停->text(), QStringLiteral("继续批打"));
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace

namespace {

// The other carriers' windows over their own pictures, with a waybill filled in.
class CarrierScreensTest : public waybilltest::WaybillWindowFixture {
protected:
    const waybill::CarrierDefinition& carrier() const override { return *m_carrier; }
    // Null until the test picks a carrier. carrier() dereferences it, so it must be set before
    // open().
    const waybill::CarrierDefinition* m_carrier = nullptr;
};

TEST_F(CarrierScreensTest, ShentongTaobaoShunfengAndYundaWaybills)
{
    // The colours and sender defaults are stored once, ahead of the loop, and serve all three
    // windows.
    waybill::saveInputColor(testsupport::session().database(), waybill::InputSide::Sender, 16706535);
    waybill::saveInputColor(testsupport::session().database(), waybill::InputSide::Receiver, 0xD8F0FF);
    setSenderDefault(QStringLiteral("jjbeizhu1"), QStringLiteral("易碎物品，请小心轻放"));
    setSenderDefault(QStringLiteral("寄件人姓名"), QStringLiteral("王小明"));
    setSenderDefault(QStringLiteral("寄件人电话"), QStringLiteral("0571-88886666"));
    setSenderDefault(QStringLiteral("市"), QStringLiteral("杭州"));
    setSenderDefault(QStringLiteral("邮编"), QStringLiteral("310012"));
    setSenderDefault(QStringLiteral("单位地址"), QStringLiteral("浙江省杭州市西湖区文三路128号科技大厦15楼"));
    setSenderDefault(QStringLiteral("单位名称"), QStringLiteral("杭州某某电子商务有限公司"));
    // A common set for the three carriers; a field that a carrier lacks is skipped when its window
    // is filled.
    const QHash<QString, QString> receiver
        = { { "sjname", "张三丰" }, { "sjshi2", "上海" }, { "sjdanwei", "上海某某贸易有限公司" },
              { "sjdizhi", "上海市浦东新区世纪大道100号28楼" }, { "sjtel1", "13912345678" }, { "sjtel2", "66668888" },
              { "sjyoubian", "200120" }, { "JJwuName", "蓝牙耳机" }, { "JJnum", "2" } };
    for (const waybill::CarrierDefinition* c :
        { &waybill::carriers::申通淘宝(), &waybill::carriers::顺丰速运(), &waybill::carriers::韵达快运() }) {
        // The old window goes before m_carrier changes, so carrier() names the same carrier for as
        // long as a window lives. On the first turn there is none to destroy.
        window.reset();
        m_carrier = c;
        open();
        for (auto it = receiver.constBegin(); it != receiver.constEnd(); ++it) {
            // field() yields null for a name the carrier does not have, which keeps such names
            // away from setBoxText.
            if (c->field(it.key()))
                window->setBoxText(it.key(), it.value());
        }
        // 顺丰速运 keeps the area code in a box of its own. This must follow the loop above, because
        // it replaces the mobile number 13912345678 in sjtel1 with 021, while sjtel2 keeps
        // 66668888.
        if (c->name == QStringLiteral("顺丰速运")) {
            window->setBoxText(QStringLiteral("JJTel1"), QStringLiteral("0571"));
            window->setBoxText(QStringLiteral("JJTel2"), QStringLiteral("88886666"));
            window->setBoxText(QStringLiteral("sjtel1"), QStringLiteral("021"));
        }
        QApplication::processEvents();
        testsupport::saveScreen(window.get(), QStringLiteral("Frm_") + c->name);
        // Calibration is left switched on, since the window is discarded on the next turn or at
        // the end of the test.
        window->XPButton_WeiTiao->click();
        QApplication::processEvents();
        testsupport::saveScreen(window.get(), QStringLiteral("Frm_") + c->name + QStringLiteral("-微调"));
    }
    // Checked once after the loop, so a message from any of the three windows fails the test.
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
