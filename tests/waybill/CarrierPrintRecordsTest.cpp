// Every carrier's prints as records: a template print records what went out, and each carrier from the menu is found.
#include "waybill/CarrierRows.h"

#include "OfficeTestFiles.h"
#include "platform/ui/Desktop.h"
#include "support/DesktopScript.h"
#include "support/Today.h"
#include "waybill/ConvertedPdf.h"
#include "waybill/Frm_kddyMain.h"
#include "waybill/WaybillRecordQuery.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace carriertest;

namespace {

class CarrierTemplatePrintTest : public CarrierCase { };

// A carrier as the express menu opens it, and the radio of the records query that lists its records.
struct MenuCase {
    const CarrierDefinition& (*carrier)();
    int menuEntry;
    int queryRadio;
};

void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.carrier().name.toStdString(); }

const MenuCase MenuCases[] = {
    { carriers::申通快递, 0, 0 },
    { carriers::圆通速递, 1, 2 },
    { carriers::顺丰速运, 2, 3 },
    { carriers::汇通快运, 3, 1 },
    { carriers::韵达快运, 4, 5 },
    { carriers::申通淘宝, 5, 7 },
    { carriers::申通到付, 6, 6 },
    { carriers::EMS国内特快, 7, 4 },
};

class CarrierFromTheMenuTest : public CarrierCase, public ::testing::WithParamInterface<MenuCase> { };

} // namespace

// 模板打印 in each window: the filled working copy goes to the printer, the record holds the texts
// that went into it (an edit while LibreOffice works reaches neither), and the six boxes empty.
// 顺丰速运 makes no area-code test on this path: with both codes empty it prints and records.
TEST_F(CarrierTemplatePrintTest, TemplatePrintRecordsWhatWasPrintedWithoutAnAreaCodeTest)
{
    QStringList documents;
    desktop.office = [&documents](const testsupport::DesktopRequest& request) {
        documents << officetest::docxParagraphs(
            officetest::zipEntry(request.arguments.back(), QStringLiteral("word/document.xml")))
                         .join(QLatin1Char(' '));
        waybilltest::writeConvertedPdf(request);
        return true;
    };
    desktop.holdOfficeRuns = true;
    for (const CarrierDefinition* c : { &carriers::申通淘宝(), &carriers::顺丰速运(), &carriers::韵达快运() }) {
        SCOPED_TRACE(c->name.toStdString());
        CarrierDefinition withoutWait = *c;
        withoutWait.hooks.templateWait = [](const ExtraTexts&) { return std::chrono::milliseconds(0); };
        openFor(withoutWait);
        fill();
        if (c == &carriers::顺丰速运()) {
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

// As a new operator: the carrier from the express menu, a template print (its wait cut short, but
// for 申通快递's delay of 0, which means none) and a direct print, both then found by the records
// query under the carrier's radio. The telephones are typed, as 顺丰速运's direct print needs them.
TEST_P(CarrierFromTheMenuTest, PrintsAndIsFoundInTheRecordsQuery)
{
    const CarrierDefinition* carrier = &GetParam().carrier();
    const bool express = carrier == &carriers::申通快递();
    // LibreOffice's stand-in converts temp.docx by writing a PDF beside it.
    desktop.office = [](const testsupport::DesktopRequest& request) {
        waybilltest::writeConvertedPdf(request);
        return true;
    };
    waybill::Frm_kddyMain menu(session());
    EXPECT_EQ(queryCarrierName(GetParam().queryRadio), carrier->name);
    bool opened = false;
    dialogs.modal = [&](QDialog& dialog) {
        auto* w = dynamic_cast<WaybillWindow*>(&dialog);
        EXPECT_NE(w, nullptr);
        if (!w)
            return int(QDialog::Rejected);
        opened = true;
        w->show();
        EXPECT_EQ(&w->carrier(), carrier);
        const auto printed = [w] { return w->windowTitle() == w->carrier().printedCaption(); };

        w->setBoxText(QStringLiteral("sjname"), QStringLiteral("模板收件人"));
        w->setBoxText(QStringLiteral("sjshi2"), QStringLiteral("苏州"));
        QTest::mouseClick(w->XPRadPrint[0], Qt::LeftButton);
        auto* wait = w->findChild<QTimer*>(QStringLiteral("templateWait"));
        if (auto* delay = qobject_cast<QLineEdit*>(w->extraControl(QStringLiteral("Text_yanshi"))))
            delay->setText(QStringLiteral("0"));
        QTest::mouseClick(w->XPBut单件打印[0], Qt::LeftButton);
        if (!express) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return wait && wait->isActive(); }, 10000));
            EXPECT_EQ(wait->interval(), 5000);
            wait->start(0);
        }
        EXPECT_TRUE(QTest::qWaitFor(printed, 10000));
        if (express) {
            EXPECT_EQ(wait->interval(), 0);
        }
        EXPECT_EQ(w->boxText(QStringLiteral("sjname")), QString());

        w->setBoxText(QStringLiteral("sjname"), QStringLiteral("直接收件人"));
        w->setBoxText(QStringLiteral("sjshi2"), QStringLiteral("南京"));
        w->setBoxText(QStringLiteral("JJTel1"), QStringLiteral("0571"));
        w->setBoxText(QStringLiteral("sjtel1"), QStringLiteral("025"));
        w->setWindowTitle(carrier->name);
        QTest::mouseClick(w->XPBut单件打印[1], Qt::LeftButton);
        EXPECT_TRUE(printed());
        return int(QDialog::Rejected);
    };
    const testsupport::DaysAround days = testsupport::daysAround([&] { menu.Label_CD_Click(GetParam().menuEntry); });
    EXPECT_TRUE(opened);
    const std::vector<QStringList> found
        = runWaybillQuery(database(), { GetParam().queryRadio, ReceiverCondition::None, {}, days.before, days.after });
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(found[0].contains(QStringLiteral("模板收件人")));
    EXPECT_TRUE(found[0].contains(QStringLiteral("苏州")));
    EXPECT_TRUE(found[1].contains(QStringLiteral("直接收件人")));
    EXPECT_TRUE(found[1].contains(QStringLiteral("南京")));
    EXPECT_TRUE(dialogs.messages.empty()) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryCarrier, CarrierFromTheMenuTest, ::testing::ValuesIn(MenuCases),
    [](const ::testing::TestParamInfo<MenuCase>& paramInfo) { return "Carrier" + std::to_string(paramInfo.index); });
