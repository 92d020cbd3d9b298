// 顺丰速运's area codes: a direct print, alone or in a batch, needs both the sender's and the receiver's.
#include "waybill/CarrierRows.h"

#include "waybill/WaybillBatch.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace carriertest;

namespace {

class ShunfengAreaCodeTest : public CarrierCase { };

} // namespace

// 顺丰速运 prints directly only with both area codes: the sender's is asked for first, then the
// receiver's, the box gets the focus, and nothing is printed or stored. Blanks pass. Every way a
// direct print starts makes the test.
TEST_F(ShunfengAreaCodeTest, ShunfengDirectPrintNeedsBothAreaCodes)
{
    const QString senderMissing = QStringLiteral("寄件人电话的区号，请您填写！");
    const QString receiverMissing = QStringLiteral("收件人电话的区号，请您填写！");
    const struct {
        const char* name;
        QString senderCode;
        QString receiverCode;
        QString message; // empty: printed
        QString focused;
    } cases[] = {
        { "both empty", "", "", senderMissing, "JJTel1" },
        { "receiver empty", "0571", "", receiverMissing, "sjtel1" },
        { "sender empty", "", "021", senderMissing, "JJTel1" },
        { "blanks pass", " ", "  ", "", "" },
        { "both filled", "0571", "021", "", "" },
    };
    openFor(carriers::顺丰速运());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        window->setBoxText(QStringLiteral("JJTel1"), c.senderCode);
        window->setBoxText(QStringLiteral("sjtel1"), c.receiverCode);
        window->box(QStringLiteral("JJname"))->setFocus();
        dialogs.messages.clear();
        const size_t pages = printers->jobFiles().size();
        const int stored = recordCount();

        QTest::mouseClick(window->XPBut单件打印[1], Qt::LeftButton);

        if (QString(c.message).isEmpty()) {
            EXPECT_TRUE(dialogs.messages.empty());
            EXPECT_EQ(printers->jobFiles().size(), pages + 1);
            EXPECT_EQ(recordCount(), stored + 1);
            continue;
        }
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, c.message);
        EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("提示"));
        EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::None);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::Buttons::Ok);
        EXPECT_EQ(window->focusWidget(), window->box(QString(c.focused)));
        EXPECT_EQ(printers->jobFiles().size(), pages);
        EXPECT_EQ(recordCount(), stored);
        EXPECT_EQ(text(QStringLiteral("sjname")), printedTexts().value(QStringLiteral("sjname")));
    }

    // After a recorded print the receiver's area code is empty: a second print at once is refused,
    // while the quantity and the receiver's number are kept.
    fill();
    dialogs.messages.clear();
    window->direct_print();
    ASSERT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(text(QStringLiteral("JJnum")), printedTexts().value(QStringLiteral("JJnum")));
    EXPECT_EQ(text(QStringLiteral("sjtel2")), printedTexts().value(QStringLiteral("sjtel2")));
    const size_t pages = printers->jobFiles().size();
    window->direct_print();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, receiverMissing);
    EXPECT_EQ(printers->jobFiles().size(), pages);
}

// In a direct-mode batch, 顺丰速运's area-code test runs for every row: a row without the
// receiver's telephone is refused with the message and neither printed nor stored, the batch goes
// on; no row prints the number box the operator had typed before.
TEST_F(ShunfengAreaCodeTest, ShunfengBatchRowWithoutAnAreaCodeIsRefusedAndTheBatchGoesOn)
{
    const auto customer = [this](const char* name, const QVariant& phone) {
        addOrder({ { QStringLiteral("用户姓名1"), QString::fromUtf8(name) }, { QStringLiteral("联系电话1"), phone },
            { QStringLiteral("市"), QStringLiteral("上海") },
            { QStringLiteral("单位地址"), QStringLiteral("世纪大道1号") },
            { QStringLiteral("单位名称"), QString::fromUtf8(name) + QStringLiteral("公司") } });
    };
    customer("张三", QStringLiteral("021"));
    customer("李四", QVariant());
    customer("王五", QStringLiteral("020"));
    openFor(carriers::顺丰速运());
    fill();
    QTest::mouseClick(window->XPBu批量选择, Qt::LeftButton);
    for (int r = 0; r < 3; ++r)
        window->ListView2->topLevelItem(r)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(window->XPBut批量打印, Qt::LeftButton);
    for (int turn = 0; turn < 10000 && window->batch().passRunning(); ++turn)
        QApplication::processEvents();

    EXPECT_EQ(dialogs.texts(),
        QStringList({ QStringLiteral("收件人电话的区号，请您填写！"), QStringLiteral("快递单打印完毕") }));
    EXPECT_EQ(printers->jobFiles().size(), 2u);
    const auto rows = records();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value(QStringLiteral("sjname")), QStringLiteral("张三"));
    EXPECT_EQ(rows[1].value(QStringLiteral("sjname")), QStringLiteral("王五"));
    for (const auto& row : rows) {
        EXPECT_EQ(row.value(QStringLiteral("sjtel2")), QString());
        EXPECT_EQ(row.value(QStringLiteral("JJnum")), printedTexts().value(QStringLiteral("JJnum")));
    }
}
