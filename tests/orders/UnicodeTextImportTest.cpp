// "Unicode text" as a spreadsheet program saves it (.txt, UTF-16 little-endian with its mark,
// tab-separated) is offered by the import's file dialog and imports every order, as the same
// bytes named .csv do.
#include "orders/Frm_khgl.h"

#include "orders/OrdersSampleFiles.h"
#include "orders/OrdersTestHelpers.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class UnicodeTextImportTest : public orderstest::OrdersWindowFixture { };

TEST_F(UnicodeTextImportTest, TheDialogOffersTxtAndItsOrdersImport)
{
    QString text;
    for (const QStringList& row : orderstest::sampleSheet(9))
        text += row.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar ch : text)
        bytes += QByteArray(1, char(ch.unicode() & 0xFF)) + char(ch.unicode() >> 8);
    // A .txt is its own one sheet, named after the file, as a .csv is.
    const QString file = home() + QStringLiteral("/sheet1.txt");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    open();
    dialogs.fileName(file);
    window->XPFrame10->But读取Excel->click();
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.fileDialogs[0].filter.split(QStringLiteral(";;")).last().contains(QStringLiteral("*.txt")))
        << dialogs.fileDialogs[0].filter.toStdString();

    window->XPFrame10->Text_qsdu->setText(QStringLiteral("2"));
    dialogs.messages.clear();
    window->XPFrame10->XPBut读取全部->click();
    EXPECT_EQ(dialogs.texts(), QStringList { QStringLiteral("读取全部记录，保存完成！") });
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows.front().value(1), QStringLiteral("收货人1"));
    EXPECT_EQ(rows.front().value(4), QStringLiteral("北京市海淀区1号"));
    EXPECT_EQ(rows.back().value(1), QStringLiteral("收货人9"));
}

} // namespace
