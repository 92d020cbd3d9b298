// The texts of a 圆通速递 waybill, field by field, no one a part of another.
#pragma once

#include <QHash>
#include <QString>

namespace waybilltest {

// The texts of a 圆通速递 waybill, field by field, no one a part of another.
inline QHash<QString, QString> waybillTexts()
{
    return {
        { QStringLiteral("jjbeizhu1"), QStringLiteral("易碎品轻放") },
        { QStringLiteral("jjbeizhu2"), QStringLiteral("到付") },
        { QStringLiteral("jjbeizhu3"), QStringLiteral("加急") },
        { QStringLiteral("jjbeizhu4"), QStringLiteral("请电话联系") },
        { QStringLiteral("JJname"), QStringLiteral("李四") },
        { QStringLiteral("JJshifaDi"), QStringLiteral("萧山") },
        { QStringLiteral("JJDanwei"), QStringLiteral("小店") },
        { QStringLiteral("JJShen"), QStringLiteral("浙江") },
        { QStringLiteral("JJShi"), QStringLiteral("杭州市") },
        { QStringLiteral("jjqu"), QStringLiteral("西湖区") },
        { QStringLiteral("JJDizhi"), QStringLiteral("文三路一号") },
        { QStringLiteral("JJTel1"), QStringLiteral("0571-88888888") },
        { QStringLiteral("JJTel2"), QStringLiteral("13900000000") },
        { QStringLiteral("JJwuName"), QStringLiteral("茶叶") },
        { QStringLiteral("JJnum"), QStringLiteral("2") },
        { QStringLiteral("jjqianname"), QStringLiteral("王五") },
        { QStringLiteral("jjnian"), QStringLiteral("2026") },
        { QStringLiteral("jjyue"), QStringLiteral("12") },
        { QStringLiteral("jjre"), QStringLiteral("09") },
        { QStringLiteral("sjname"), QStringLiteral("张三") },
        { QStringLiteral("sjshi2"), QStringLiteral("宝安") },
        { QStringLiteral("sjdanwei"), QStringLiteral("某公司") },
        { QStringLiteral("sjshen"), QStringLiteral("广东") },
        { QStringLiteral("sjshi1"), QStringLiteral("深圳市") },
        { QStringLiteral("sjqu"), QStringLiteral("南山区") },
        { QStringLiteral("sjdizhi"), QStringLiteral("科技园") },
        { QStringLiteral("sjtel1"), QStringLiteral("13812345678") },
        { QStringLiteral("sjtel2"), QStringLiteral("0755-1234567") },
        { QStringLiteral("jjyoubian"), QStringLiteral("310012") },
        { QStringLiteral("sjyoubian"), QStringLiteral("518057") },
    };
}

} // namespace waybilltest
