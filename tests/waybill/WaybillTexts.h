// The one waybill the waybill tests type: a text for every box any carrier has, and its variant with blanks.
#pragma once

#include <QHash>
#include <QString>

namespace waybilltest {

// A text for every box of any carrier, none the start of another's, none starting with a character
// that pdftotext reads back as a radical. The telephones are short: 顺丰速运 takes the area code and
// the number in two boxes side by side.
inline QHash<QString, QString> waybillTexts()
{
    return {
        { QStringLiteral("jjbeizhu1"), QStringLiteral("易碎轻放") },
        { QStringLiteral("jjbeizhu2"), QStringLiteral("到付") },
        { QStringLiteral("jjbeizhu3"), QStringLiteral("加急") },
        { QStringLiteral("jjbeizhu4"), QStringLiteral("请电话联系") },
        { QStringLiteral("JJname"), QStringLiteral("王五") },
        { QStringLiteral("JJshifaDi"), QStringLiteral("杭州") },
        { QStringLiteral("sjname"), QStringLiteral("张三") },
        { QStringLiteral("sjshi2"), QStringLiteral("上海") },
        { QStringLiteral("JJDanwei"), QStringLiteral("某某电商") },
        { QStringLiteral("JJShen"), QStringLiteral("浙江") },
        { QStringLiteral("JJShi"), QStringLiteral("温州市") },
        { QStringLiteral("jjqu"), QStringLiteral("西湖区") },
        { QStringLiteral("sjdanwei"), QStringLiteral("某某贸易") },
        { QStringLiteral("sjshen"), QStringLiteral("江苏") },
        { QStringLiteral("sjshi1"), QStringLiteral("南京市") },
        { QStringLiteral("sjqu"), QStringLiteral("浦东新区") },
        { QStringLiteral("JJDizhi"), QStringLiteral("文三路128号") },
        { QStringLiteral("sjdizhi"), QStringLiteral("世纪大道100号") },
        { QStringLiteral("JJTel1"), QStringLiteral("0571") },
        { QStringLiteral("JJTel2"), QStringLiteral("88886666") },
        { QStringLiteral("sjtel1"), QStringLiteral("021") },
        { QStringLiteral("sjtel2"), QStringLiteral("66668888") },
        { QStringLiteral("JJwuName"), QStringLiteral("蓝牙耳机") },
        { QStringLiteral("JJnum"), QStringLiteral("2") },
        { QStringLiteral("jjqianname"), QStringLiteral("签名人") },
        { QStringLiteral("jjnian"), QStringLiteral("2026") },
        { QStringLiteral("jjyue"), QStringLiteral("12") },
        { QStringLiteral("jjre"), QStringLiteral("09") },
        { QStringLiteral("jjyonghucode"), QStringLiteral("K88") },
        { QStringLiteral("jjyoubian"), QStringLiteral("310000") },
        { QStringLiteral("sjyoubian"), QStringLiteral("200120") },
        { QStringLiteral("jjjingbanren"), QStringLiteral("经办人甲") },
    };
}

// The same waybill with a blank at the end of the receiver name and one at the start of the sender
// address: the record keeps them as typed, the print leaves them out.
inline QHash<QString, QString> waybillTextsWithBlanks()
{
    QHash<QString, QString> texts = waybillTexts();
    texts.insert(QStringLiteral("sjname"), QStringLiteral("张三 "));
    texts.insert(QStringLiteral("JJDizhi"), QStringLiteral(" 文三路128号"));
    return texts;
}

} // namespace waybilltest
