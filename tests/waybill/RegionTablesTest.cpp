// The region tables: provinces, cities and districts parsed and seeded, the shop's own rows kept.
#include "waybill/RegionTables.h"

#include "platform/ErrorText.h"
#include "platform/db/AppDatabase.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace waybill;

namespace {

// Works on the database the application fixture opens, and reads it with plain SQL so that the
// stored rows and keys are checked directly.
class RegionTablesTest : public testsupport::AppFixture {
protected:
    db::Database& database() { return testsupport::session().database(); }

    // Returns the first column of each row, in the statement's order. SQL parameters count from 1,
    // hence i + 1 when binding.
    QStringList column(const QString& sql, const QVariantList& params = {})
    {
        db::Statement st = database().prepare(sql);
        for (int i = 0; i < params.size(); ++i)
            st.bind(i + 1, params[i]);
        QStringList values;
        while (st.step())
            values << st.columnText(0);
        return values;
    }

    // Goes from the province's name through its provinceID to the cities' father column, so a
    // wrong key shows up as a missing city. Ordering by rowid gives the stored order.
    QStringList citiesOf(const QString& province)
    {
        return column(QStringLiteral("SELECT c.city FROM city c JOIN povince p ON c.father = p.provinceID"
                                     " WHERE p.province = ? ORDER BY c.rowid"),
            { province });
    }

    // The same walk one level down, from city name to cityID to the districts. An unknown city and
    // a city without districts both give an empty list.
    QStringList districtsOf(const QString& city)
    {
        return column(QStringLiteral("SELECT a.area FROM area a JOIN city c ON a.father = c.cityID"
                                     " WHERE c.city = ? ORDER BY a.rowid"),
            { city });
    }
};

TEST(RegionDataTest, ParsesProvincesCitiesAndDistricts)
{
    // One text covers the variations: a comment, blank lines, a double space between districts, a
    // city without a colon, spaces inside the brackets, a carriage return and a province with
    // nothing under it.
    const std::vector<RegionProvince> provinces = parseRegionData(
        QStringLiteral("# comment\n\n[广东]\n广州市: 荔湾区  越秀区\n韶关市\n[ 北京 ]\n东城区\r\n\n[海南]\n"));
    ASSERT_EQ(provinces.size(), 3u);
    EXPECT_EQ(provinces[0].name, QStringLiteral("广东"));
    ASSERT_EQ(provinces[0].cities.size(), 2u);
    EXPECT_EQ(provinces[0].cities[0].name, QStringLiteral("广州市"));
    // The double space separates two names and must not yield an empty district between them.
    EXPECT_EQ(provinces[0].cities[0].districts, (QStringList { "荔湾区", "越秀区" }));
    EXPECT_EQ(provinces[0].cities[1].name, QStringLiteral("韶关市"));
    // A line without a colon is a complete city with no districts.
    EXPECT_TRUE(provinces[0].cities[1].districts.isEmpty());
    EXPECT_EQ(provinces[1].name, QStringLiteral("北京"));
    ASSERT_EQ(provinces[1].cities.size(), 1u);
    // The name must come out without the carriage return, or it would not match the same name
    // elsewhere.
    EXPECT_EQ(provinces[1].cities[0].name, QStringLiteral("东城区"));
    EXPECT_TRUE(provinces[2].cities.empty());
}

TEST(RegionDataTest, RefusesMalformedLinesNamingThem)
{
    const struct {
        const char* text;
        const char* description;
    } cases[] = {
        { "广州市: 荔湾区\n", "第1行的城市不属于任何省份" },
        { "[广东]\n[]\n", "第2行的省份名为空" },
        { "\n[广东\n", "第2行的省份名缺少“]”" },
        { "[广东]\n: 荔湾区\n", "第2行的城市名为空" },
    };
    for (const auto& c : cases) {
        try {
            parseRegionData(QString::fromUtf8(c.text));
            // Reached only when the parser accepts the malformed text.
            ADD_FAILURE() << c.text;
        } catch (const platform::SourcedError& error) {
            EXPECT_EQ(error.source(), QStringLiteral("行政区划")) << c.text;
            EXPECT_EQ(error.description(), QString::fromUtf8(c.description)) << c.text;
        }
    }
}

TEST(RegionDataTest, MissingFileIsAnErrorNamingIt)
{
    try {
        readRegionData(QStringLiteral("/nonexistent/行政区划.txt"));
        ADD_FAILURE();
    } catch (const platform::SourcedError& error) {
        // Only the path is looked for, since the rest of the wording may depend on the system.
        EXPECT_TRUE(error.description().contains(QStringLiteral("/nonexistent/行政区划.txt")));
    }
}

// Every province the waybills' province lists offer is in the seeded table, and so is 江西, which
// those lists lack: the table holds all of mainland China's 31 provinces, regions and
// municipalities, and 台湾.
TEST_F(RegionTablesTest, NewDatabaseHoldsEveryProvince)
{
    const QStringList waybillProvinces = { "安徽", "北京", "福建", "甘肃", "广东", "广西", "贵州", "海南", "河北",
        "河南", "黑龙江", "湖北", "湖南", "吉林", "江苏", "辽宁", "内蒙古", "宁夏", "山东", "山西", "陕西", "上海",
        "四川", "天津", "新疆", "云南", "浙江", "重庆", "台湾", "西藏", "青海" };
    const QStringList provinces = column(QStringLiteral("SELECT province FROM povince ORDER BY rowid"));
    // The 31 names above plus 江西 make 32, so together with the checks below the table holds
    // exactly these.
    EXPECT_EQ(provinces.size(), 32);
    for (const QString& name : waybillProvinces)
        EXPECT_TRUE(provinces.contains(name)) << name.toStdString();
    EXPECT_TRUE(provinces.contains(QStringLiteral("江西")));
    // A set drops repeats, so equal sizes mean that no province is stored twice.
    EXPECT_EQ(QSet<QString>(provinces.begin(), provinces.end()).size(), provinces.size());
    // Looks the cities up through the keys, so a province whose key matches no city fails here.
    for (const QString& name : provinces)
        EXPECT_FALSE(citiesOf(name).isEmpty()) << name.toStdString();
}

TEST_F(RegionTablesTest, CitiesAndDistrictsHangOnTheirKeys)
{
    // District lists are compared in full and in order, while for cities the number and one name
    // are checked. 北京 keeps its districts at city level, so 海淀区 is itself a city and has none.
    const struct {
        const char* province;
        int cities;
        const char* city;
        QStringList districts;
    } cases[] = {
        { "广东", 21, "广州市",
            { "荔湾区", "越秀区", "海珠区", "天河区", "白云区", "黄埔区", "番禺区", "花都区", "南沙区", "从化区",
                "增城区" } },
        { "广东", 21, "深圳市",
            { "罗湖区", "福田区", "南山区", "宝安区", "龙岗区", "盐田区", "龙华区", "坪山区", "光明区" } },
        { "江苏", 13, "南京市",
            { "玄武区", "秦淮区", "建邺区", "鼓楼区", "浦口区", "栖霞区", "雨花台区", "江宁区", "六合区", "溧水区",
                "高淳区" } },
        { "宁夏", 5, "银川市", { "兴庆区", "西夏区", "金凤区", "永宁县", "贺兰县", "灵武市" } },
        { "北京", 16, "海淀区", {} },
    };
    for (const auto& c : cases) {
        const QStringList cities = citiesOf(QString::fromUtf8(c.province));
        EXPECT_EQ(cities.size(), c.cities) << c.province;
        EXPECT_TRUE(cities.contains(QString::fromUtf8(c.city))) << c.city;
        EXPECT_EQ(districtsOf(QString::fromUtf8(c.city)), c.districts) << c.city;
    }
    // A city's key is unique, and every district hangs on a city.
    EXPECT_EQ(column(QStringLiteral("SELECT cityID FROM city GROUP BY cityID HAVING count(*) > 1")), QStringList());
    EXPECT_EQ(
        column(QStringLiteral("SELECT area FROM area WHERE father NOT IN (SELECT cityID FROM city)")), QStringList());
}

TEST_F(RegionTablesTest, ShopsOwnRowsStayOnTheNextStart)
{
    // Leaves one province and no city or district. The empty city and area tables must not be
    // taken as a reason to seed again.
    database().execute(QStringLiteral("DELETE FROM povince; DELETE FROM city; DELETE FROM area;"
                                      "INSERT INTO povince VALUES ('7', '本地');"));
    // Closing the connection and opening the same file again stands for a restart, which is when
    // seeding would happen.
    testsupport::session().closeConnection();
    testsupport::session().adoptConnection(db::openDatabase(db::databasePath()));
    EXPECT_EQ(column(QStringLiteral("SELECT province FROM povince")), QStringList { QStringLiteral("本地") });
    // Still zero, so existing tables are left alone even when they are empty.
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM city")), QStringList { QStringLiteral("0") });
}

// A file made before the region tables gets them, seeded, on its next start.
TEST_F(RegionTablesTest, OlderFileGetsTheTablesSeeded)
{
    // Dropping the tables, unlike emptying them, puts the file in the state of one that never had
    // them.
    database().execute(QStringLiteral("DROP TABLE povince; DROP TABLE city; DROP TABLE area;"));
    testsupport::session().closeConnection();
    testsupport::session().adoptConnection(db::openDatabase(db::databasePath()));
    EXPECT_EQ(column(QStringLiteral("SELECT count(*) FROM povince")), QStringList { QStringLiteral("32") });
    // Found through the city's key, so this shows that the districts were seeded and linked, not
    // just the provinces.
    EXPECT_EQ(districtsOf(QStringLiteral("武汉市")).size(), 13);
}

} // namespace
