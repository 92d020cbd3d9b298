// A picture of the express print settings window, with what it must show.
#include "waybill/SettingsWindowFixture.h"

#include <QLineEdit>

namespace {

class SettingsScreensTest : public waybilltest::SettingsWindowFixture { };

TEST_F(SettingsScreensTest, ExpressPrintSettings)
{
    const std::vector<std::pair<QString, QString>> defaults = { { "jjbeizhu1", "易碎物品，请小心轻放" },
        { "jjbeizhu2", "寄付" }, { "jjbeizhu3", "" }, { "jjbeizhu4", "当日发货" }, { "寄件人姓名", "王小明" },
        { "寄件人电话", "0571-88886666" }, { "手机", "13800138000" }, { "省徵", "浙江" }, { "市", "杭州市" },
        { "区镇", "西湖区" }, { "单位地址", "文三路128号科技大厦15楼" }, { "单位名称", "杭州某某电子商务有限公司" },
        { "邮编", "310012" } };
    for (const auto& [column, value] : defaults)
        setSenderDefault(column, value);
    open();
    window->Text_khtime->setText(QStringLiteral("9:00"));
    QApplication::processEvents();
    testsupport::saveScreen(window.get(), QStringLiteral("Frm_CanShuSZ"));

    // The chain in use: 浙江 chosen, its cities listed, then 杭州市 and its districts.
    chooseProvince(QStringLiteral("浙江"));
    QApplication::processEvents();
    testsupport::saveScreen(window.get(), QStringLiteral("Frm_CanShuSZ-城市"));
    clickEntry(window->List_shenshi, QStringLiteral("杭州市"));
    QApplication::processEvents();
    testsupport::saveScreen(window.get(), QStringLiteral("Frm_CanShuSZ-区县"));
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
