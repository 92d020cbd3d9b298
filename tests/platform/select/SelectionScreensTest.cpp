// Pictures of the selection dialog in its full and short forms, with what each must show.
#include "platform/select/SelectionDialog.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Saves a picture of the selection dialog in its full and short forms. It fills the receivers
// table with forty rows, then builds each dialog directly, without selection::pick, and sets
// statement, title and form before loading and showing it. Besides saving the picture, it checks
// only that all the rows arrived.
class SelectionScreensTest : public testsupport::AppFixture { };

TEST_F(SelectionScreensTest, SelectionDialogFullAndShort)
{
    // The counter is padded to four digits, so 7 gives 13900000007 and each number keeps eleven
    // digits.
    for (int i = 1; i <= 40; ++i)
        db::exec(db(), QStringLiteral("INSERT INTO Basic_Khgl (收货人姓名, 联系手机, 收货地址) VALUES (?, ?, ?)"),
            { QStringLiteral("收货人%1").arg(i), QStringLiteral("1390000%1").arg(i, 4, 10, QLatin1Char('0')),
                QStringLiteral("北京市海淀区中关村大街%1号").arg(i) });
    const struct {
        const char* screen;
        const char* sql;
        const char* title;
        bool shortForm;
    } cases[] = {
        { "数据选择", "SELECT  收货人姓名,联系手机,收货地址 FROM Basic_Khgl", "请选择收货人", false },
        { "数据选择_短", "select 用户编号 as 编号, 收货人姓名 from Basic_Khgl", "请选择经办人", true },
    };
    for (const auto& c : cases) {
        selection::SelectionDialog dialog;
        dialog.setStatement(testsupport::session().connectionString(), QString::fromUtf8(c.sql));
        dialog.title = QString::fromUtf8(c.title);
        if (c.shortForm)
            dialog.setShortForm();
        dialog.load();
        dialog.show();
        // Pending layout and paint events have to run before the picture is taken.
        QApplication::processEvents();
        EXPECT_EQ(dialog.DataGrid1->model()->rowCount(), 40);
        testsupport::saveScreen(&dialog, QString::fromUtf8(c.screen));
    }
}

} // namespace
