// The carriers 申通淘宝, 顺丰速运 and 韵达快运 on the one waybill window: their layout tables, what a
// template print records, and 顺丰速运's area codes.

#include "waybill/WaybillWindowFixture.h"

#include "OfficeTestFiles.h"
#include "platform/Geometry.h"
#include "platform/db/Database.h"
#include "support/Today.h"
#include "waybill/ConvertedPdf.h"
#include "waybill/DirectPrint.h"
#include "waybill/PdfWords.h"
#include "waybill/WaybillBatch.h"
#include "waybill/carriers/CarrierBuilding.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace waybill;
using waybilltest::WaybillWindowFixture;

namespace {

const CarrierDefinition& shentongTaobao() { return carriers::申通淘宝(); }
const CarrierDefinition& shunfeng() { return carriers::顺丰速运(); }
const CarrierDefinition& yunda() { return carriers::韵达快运(); }

std::vector<const CarrierDefinition*> threeCarriers() { return { &shentongTaobao(), &shunfeng(), &yunda() }; }

// A text for every box a carrier may have; the receiver name and the sender address keep blanks
// at their ends, which the record keeps.
const QHash<QString, QString>& waybillTexts()
{
    static const QHash<QString, QString> texts = {
        { "jjbeizhu1", "易碎物品请轻放" },
        { "jjbeizhu2", "到付" },
        { "jjbeizhu3", "加急" },
        { "jjbeizhu4", "工作日送达" },
        { "JJname", "王五" },
        { "JJshifaDi", "杭州" },
        { "sjname", "张三 " },
        { "sjshi2", "上海" },
        { "JJDanwei", "某某电子商务" },
        { "sjdanwei", "某某贸易" },
        { "JJDizhi", " 文三路128号" },
        { "sjdizhi", "世纪大道100号" },
        { "JJTel1", "0571" },
        { "JJTel2", "88886666" },
        { "sjtel1", "021" },
        { "sjtel2", "66668888" },
        { "jjyoubian", "310012" },
        { "sjyoubian", "200120" },
        { "JJwuName", "蓝牙耳机" },
        { "JJnum", "2" },
        { "jjqianname", "王五签" },
        { "jjnian", "2026" },
        { "jjyue", "12" },
        { "jjre", "11" },
    };
    return texts;
}

class CarrierWindowsTest : public WaybillWindowFixture {
protected:
    void SetUp() override
    {
        WaybillWindowFixture::SetUp();
        useCarrier(shentongTaobao());
    }

    void fill()
    {
        for (const WaybillField& field : carrier().fields)
            window->setBoxText(field.name, waybillTexts().value(field.name));
    }

    // The carrier's record rows, each column by name.
    std::vector<QHash<QString, QString>> records()
    {
        std::vector<QHash<QString, QString>> rows;
        db::Statement row = database().prepare(
            QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(quotedIdentifier(carrier().recordTable())));
        while (row.step()) {
            QHash<QString, QString> columns;
            for (int c = 0; c < row.columnCount(); ++c)
                columns.insert(row.columnName(c), row.columnText(c));
            rows.push_back(columns);
        }
        return rows;
    }
};

} // namespace

// 顺丰速运 prints directly only with both area codes: the sender's is asked for first, then the
// receiver's, the box gets the focus, and nothing is printed or stored. Blanks pass. Every way a
// direct print starts makes the test.
TEST_F(CarrierWindowsTest, ShunfengDirectPrintNeedsBothAreaCodes)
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
    openFor(shunfeng());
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
        EXPECT_EQ(text(QStringLiteral("sjname")), waybillTexts().value(QStringLiteral("sjname")));
    }

    // After a recorded print the receiver's area code is empty: a second print at once is refused,
    // while the quantity and the receiver's number are kept.
    fill();
    dialogs.messages.clear();
    window->direct_print();
    ASSERT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(text(QStringLiteral("JJnum")), waybillTexts().value(QStringLiteral("JJnum")));
    EXPECT_EQ(text(QStringLiteral("sjtel2")), waybillTexts().value(QStringLiteral("sjtel2")));
    const size_t pages = printers->jobFiles().size();
    window->direct_print();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, receiverMissing);
    EXPECT_EQ(printers->jobFiles().size(), pages);
}

// In a direct-mode batch, 顺丰速运's area-code test runs for every row: a row without the
// receiver's telephone is refused with the message and neither printed nor stored, the batch goes
// on; no row prints the number box the operator had typed before.
TEST_F(CarrierWindowsTest, ShunfengBatchRowWithoutAnAreaCodeIsRefusedAndTheBatchGoesOn)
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
    openFor(shunfeng());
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
        EXPECT_EQ(row.value(QStringLiteral("JJnum")), waybillTexts().value(QStringLiteral("JJnum")));
    }
}

// Each carrier's layout table has its fields at positions 1 to n, allup at n + 1 and allleft at
// n + 3, and starts with the design geometry, a combo box's height being its proxy's.
TEST_F(CarrierWindowsTest, LayoutTablesFollowTheFieldOrder)
{
    for (const CarrierDefinition* c : threeCarriers()) {
        SCOPED_TRACE(c->name.toStdString());
        useCarrier(*c);
        QStringList columns;
        db::Statement info
            = database().prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(c->layoutTable())));
        while (info.step())
            columns << info.columnText(1);
        QStringList expected = { QStringLiteral("XY") };
        expected << carriers::layoutOrder(c->fields) << QStringLiteral("allup") << QStringLiteral("id")
                 << QStringLiteral("allleft");
        EXPECT_EQ(columns, expected);
        EXPECT_EQ(columns.indexOf(QStringLiteral("allup")), c->allupPosition());
        EXPECT_EQ(columns.indexOf(QStringLiteral("allleft")), c->allleftPosition());
        const auto cell = [&](const char* letter, const QString& field) {
            return db::scalar(database(),
                QStringLiteral("SELECT %1 FROM %2 WHERE XY = ?")
                    .arg(quotedIdentifier(field), quotedIdentifier(c->layoutTable())),
                { QString::fromUtf8(letter) })
                ->toDouble();
        };
        for (const WaybillField& f : c->fields) {
            EXPECT_EQ(cell("X", f.name), f.design.left) << f.name.toStdString();
            EXPECT_EQ(cell("Y", f.name), f.design.top) << f.name.toStdString();
            EXPECT_EQ(cell("W", f.name), f.design.width) << f.name.toStdString();
            EXPECT_EQ(cell("H", f.name), f.kind == BoxKind::Combo ? 375 : f.design.height) << f.name.toStdString();
        }
    }
}

// 模板打印 in each window: the filled working copy goes to the printer, the record holds the texts
// that went into it (an edit while LibreOffice works reaches neither), and the six boxes empty.
// 顺丰速运 makes no area-code test on this path: with both codes empty it prints and records.
TEST_F(CarrierWindowsTest, TemplatePrintRecordsWhatWasPrintedWithoutAnAreaCodeTest)
{
    QStringList documents;
    desktop.office = [&documents](const ui::DesktopRequest& request) {
        documents << officetest::docxParagraphs(
            officetest::zipEntry(request.arguments.back(), QStringLiteral("word/document.xml")))
                         .join(QLatin1Char(' '));
        waybilltest::writeConvertedPdf(request);
        return true;
    };
    desktop.holdOfficeRuns = true;
    for (const CarrierDefinition* c : threeCarriers()) {
        SCOPED_TRACE(c->name.toStdString());
        CarrierDefinition withoutWait = *c;
        withoutWait.hooks.templateWait = [](const ExtraTexts&) { return std::chrono::milliseconds(0); };
        openFor(withoutWait);
        fill();
        if (c == &shunfeng()) {
            window->setBoxText(QStringLiteral("JJTel1"), QString());
            window->setBoxText(QStringLiteral("sjtel1"), QString());
        }
        const QHash<QString, QString> printed = boxTexts();
        documents.clear();
        QTest::mouseClick(window->XPBut单件打印[0], Qt::LeftButton);
        window->setBoxText(QStringLiteral("sjname"), QStringLiteral("后来改的"));
        ASSERT_TRUE(desktop.endOfficeRun());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() != c->printingCaption(); }, 10000));

        EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(window->windowTitle(), c->printedCaption());
        ASSERT_EQ(documents.size(), 1);
        EXPECT_TRUE(documents[0].contains(QStringLiteral("张三"))) << documents[0].toStdString();
        EXPECT_FALSE(documents[0].contains(QRegularExpression(QStringLiteral("#[^#]+#"))))
            << documents[0].toStdString();
        const auto rows = records();
        ASSERT_EQ(rows.size(), 1u);
        for (const QString& field : c->storedFields())
            EXPECT_EQ(rows[0].value(field), printed.value(field)) << field.toStdString();
        for (const WaybillField& f : c->fields) {
            if (f.name != QStringLiteral("sjname")) {
                EXPECT_EQ(text(f.name), f.cleared ? QString() : printed.value(f.name)) << f.name.toStdString();
            }
        }
    }
}
