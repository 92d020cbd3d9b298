// A fresh database with the district lists, and helpers that work the express print settings window.
#pragma once

// A fresh database, the five district lists of the express menu filled, and helpers that open the
// express print settings window and work its controls as the operator does.

#include "platform/db/Database.h"
#include "support/AppFixture.h"
#include "waybill/ExpressPrintSettings.h"
#include "waybill/Frm_CanShuSZ.h"
#include "waybill/WaybillSchema.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <memory>

namespace waybilltest {

class SettingsWindowFixture : public testsupport::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        districts.beijing = { "东城区", "西城区", "朝阳区", "丰台区", "石景山区", "海淀区", "门头沟区", "房山区",
            "通州区", "顺义区", "昌平区", "大兴区", "怀柔区", "平谷区", "密云区", "延庆区", "宣武区", "崇文区" };
        districts.chongqing = { "渝中区", "大渡口区", "江北区", "沙坪坝区", "九龙坡区", "南岸区", "北碚区", "渝北区",
            "巴南区", "万州区" };
        districts.shenzhen = { "罗湖区", "福田区", "南山区", "宝安区", "龙岗区", "盐田区", "光明新区", "坪山新区" };
        districts.tianjin = { "和平区", "河东区", "河西区", "南开区", "河北区", "红桥区", "塘沽区", "汉沽区", "大港区",
            "东丽区", "西青区", "津南区", "北辰区" };
        districts.shanghai = { "黄浦区", "卢湾区", "徐汇区", "长宁区", "静安区", "普陀区", "闸北区", "虹口区", "杨浦区",
            "闵行区", "宝山区", "嘉定区", "浦东新区", "金山区", "松江区", "青浦区", "南汇区", "奉贤区", "崇明县" };
        waybill::saveInputColor(testsupport::session().database(), waybill::InputSide::Sender, 16706535);
        waybill::saveInputColor(testsupport::session().database(), waybill::InputSide::Receiver, 0xD8F0FF);
    }

    void TearDown() override
    {
        window.reset();
        AppFixture::TearDown();
    }

    db::Database& database() { return db(); }

    // The lists the express menu would hand the window, in the spelling of the region tables.
    waybill::MunicipalityDistricts districts;

    waybill::Frm_CanShuSZ& open()
    {
        window = std::make_unique<waybill::Frm_CanShuSZ>(session(), districts);
        window->show();
        QApplication::processEvents();
        return *window;
    }

    void setSenderDefault(const QString& column, const QVariant& value)
    {
        db::exec(database(), QStringLiteral("UPDATE Basic_beizhu SET %1 = ?").arg(waybill::quotedIdentifier(column)),
            { value });
    }

    // The region tables hold only these provinces, each with its cities, each city with its districts.
    using Cities = std::vector<std::pair<QString, QStringList>>;
    void regions(const std::vector<std::pair<QString, Cities>>& provinces)
    {
        database().execute(QStringLiteral("DELETE FROM povince; DELETE FROM city; DELETE FROM area;"));
        int cityKey = 100;
        for (size_t p = 0; p < provinces.size(); ++p) {
            const QString provinceID = QStringLiteral("P%1").arg(p);
            db::exec(database(), QStringLiteral("INSERT INTO povince (provinceID, province) VALUES (?, ?)"),
                { provinceID, provinces[p].first });
            for (const auto& [city, cityDistricts] : provinces[p].second) {
                const QString cityID = QString::number(++cityKey);
                db::exec(database(), QStringLiteral("INSERT INTO city (cityID, city, father) VALUES (?, ?, ?)"),
                    { cityID, city, provinceID });
                for (const QString& district : cityDistricts)
                    db::exec(database(), QStringLiteral("INSERT INTO area (area, father) VALUES (?, ?)"),
                        { district, cityID });
            }
        }
    }

    // Chooses the occurrence-th entry of that text in the province list, which runs its click;
    // typing into the box does not.
    void chooseProvince(const QString& entry, int occurrence = 0)
    {
        QList<int> indexes;
        for (int i = 0; i < window->Combo1->count(); ++i) {
            if (window->Combo1->itemText(i) == entry)
                indexes << i;
        }
        ASSERT_GT(indexes.size(), occurrence) << entry.toStdString();
        const int index = indexes[occurrence];
        window->Combo1->setCurrentIndex(index);
        emit window->Combo1->activated(index);
    }

    // Clicks a name of a shown pick list with the mouse.
    void clickEntry(QListWidget* list, const QString& name)
    {
        ASSERT_TRUE(list->isVisible()) << name.toStdString();
        const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty()) << name.toStdString();
        list->scrollToItem(items.first());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
    }

    static QStringList entries(const QListWidget* list)
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }

    std::unique_ptr<waybill::Frm_CanShuSZ> window;
};

} // namespace waybilltest
