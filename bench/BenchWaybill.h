#pragma once

// One waybill with every field of every carrier filled (all 28 of 圆通速递's), both addresses
// longer than 32 characters, for the waybill benchmarks: field name -> box text.

#include <QHash>
#include <QString>

namespace benchwaybill {

inline QHash<QString, QString> fullWaybillTexts()
{
    return {
        { "jjbeizhu1", "易碎物品，请小心轻放，勿压勿摔" },
        { "jjbeizhu2", "到付" },
        { "jjbeizhu3", "加急" },
        { "jjbeizhu4", "请于工作日送达，节假日请电话联系" },
        { "JJname", "王小明" },
        { "JJshifaDi", "杭州" },
        { "sjname", "张三丰" },
        { "sjshi2", "上海" },
        { "JJDanwei", "杭州某某电子商务有限公司" },
        { "JJShen", "浙江" },
        { "JJShi", "杭州市" },
        { "jjqu", "西湖区" },
        { "sjdanwei", "上海某某贸易有限公司" },
        { "sjshen", "上海" },
        { "sjshi1", "上海市" },
        { "sjqu", "浦东新区" },
        { "JJDizhi", "浙江省杭州市西湖区文三路一百二十八号科技大厦十五楼一五零三室（电梯右转）" },
        { "sjdizhi", "上海市浦东新区世纪大道一百号环球金融中心二十八楼东侧前台代收 Room 2801" },
        { "JJTel1", "0571-88886666" },
        { "JJTel2", "13800138000" },
        { "sjtel1", "13912345678" },
        { "sjtel2", "021-66668888" },
        { "JJwuName", "蓝牙耳机 (黑色) x2" },
        { "JJnum", "2" },
        { "jjqianname", "王小明" },
        { "jjnian", "2026" },
        { "jjyue", "12" },
        { "jjre", "12" },
        { "jjyoubian", "310012" },
        { "sjyoubian", "200120" },
    };
}

} // namespace benchwaybill
