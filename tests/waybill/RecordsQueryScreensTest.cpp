// A picture of the waybill records query with a record ticked, with what it must show.
#include "waybill/Frm_CXdata.h"

#include "platform/ui/RecordList.h"
#include "waybill/RecordsQueryFixture.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace waybilltest;

namespace {

class RecordsQueryScreensTest : public RecordsQueryFixture { };

TEST_F(RecordsQueryScreensTest, YuantongRecordsWithOneTicked)
{
    // Taken before any record is added, so the backup holds none of the four rows below.
    makeBackup("VezAZ2026030209.db");
    // The date boxes are left as the window opens with them, so the records carry today's date to
    // fall within that period.
    const QString day = QDate::currentDate().toString("yyyy-MM-dd ");
    const QStringList names { "张三丰", "李小龙", "王五", "赵六" };
    for (int i = 0; i < names.size(); ++i) {
        // The hour is padded to two digits, so the times run from 09:15:08 for i = 0 to 12:15:08
        // for i = 3 and sort correctly as text.
        addRecord(圆通速递, day + QStringLiteral("%1:15:08").arg(9 + i, 2, 10, QLatin1Char('0')),
            { { "JJname", "王小明" }, { "JJwuName", "蓝牙耳机" }, { "JJnum", QString::number(i + 1) },
                { "sjname", names[i] }, { "sjshi2", "上海" }, { "sjdanwei", "上海某某贸易有限公司" },
                { "sjshen", "上海" }, { "sjshi1", "上海市" }, { "sjqu", "浦东新区" },
                { "sjdizhi", "世纪大道100号28楼" }, { "sjtel1", "1391234567" + QString::number(i) } });
    }
    waybill::Frm_CXdata window(session());
    window.show();
    window.XPRadioButton1[圆通速递]->click();
    window.XPRadioButton2->click();
    window.Comd_CXData->click();
    // Rows count from 0, so this ticks the second one listed.
    window.ListView1->records()->setChecked(1, true);
    // Handles pending repaints so that the tick is drawn before the picture is taken.
    QApplication::processEvents();
    testsupport::saveScreen(&window, QStringLiteral("Frm_CXdata"));
    EXPECT_EQ(window.ListView1->records()->rowCount(), 4);
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
