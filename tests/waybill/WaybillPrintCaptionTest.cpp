// The caption of a waybill window after a single print: "…后台打印完成" tells the operator the
// waybill went to the printer, so it shows only when one did.

#include "waybill/WaybillWindowFixture.h"

#include "platform/DataFolder.h"
#include "platform/ui/Desktop.h"
#include "waybill/WaybillSources.h"
#include "waybill/WaybillTemplate.h"
#include "waybill/carriers/Carriers.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace waybill;

namespace {

class WaybillPrintCaptionTest : public waybilltest::WaybillWindowFixture { };

// 顺丰速运 refuses a direct print without the sender's area code: nothing is printed, and the
// window keeps its own caption, also after an earlier print that did go out.
TEST_F(WaybillPrintCaptionTest, TheCaptionSaysPrintedOnlyWhenTheDirectPrintPrinted)
{
    const CarrierDefinition& shunfeng = carriers::顺丰速运();
    openFor(shunfeng);
    const QString ownCaption = QStringLiteral("顺丰速运");
    const QString printed = QStringLiteral("顺丰速运--->>后台打印完成");
    ASSERT_EQ(window->windowTitle(), ownCaption);
    const struct {
        const char* name;
        QString senderCode;
        size_t pages; // the pages printed by then
        QString caption;
    } steps[] = {
        { "refused", "", 0, ownCaption },
        { "printed", "0571", 1, printed },
        { "refused after a print", "", 1, ownCaption },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        for (const WaybillField& field : shunfeng.fields)
            window->setBoxText(field.name, QStringLiteral("1"));
        window->setBoxText(QStringLiteral("JJTel1"), step.senderCode);
        window->setBoxText(QStringLiteral("sjtel1"), QStringLiteral("021"));
        dialogs.messages.clear();
        QTest::mouseClick(window->XPBut单件打印[1], Qt::LeftButton);
        EXPECT_EQ(printers->jobFiles().size(), step.pages);
        EXPECT_EQ(dialogs.messages.size(), step.caption == printed ? 0u : 1u);
        EXPECT_EQ(window->windowTitle(), step.caption);
    }
}

// The template print's LibreOffice starts as the window opens in template mode, or as that mode
// is chosen, so that the first print finds it ready; the caption says so until it is.
TEST_F(WaybillPrintCaptionTest, TheCaptionSaysLibreOfficeIsStartingWhileTemplateModeWaitsForIt)
{
    const CarrierDefinition& yuantong = carriers::圆通速递();
    const QString ownCaption = QStringLiteral("圆通速递");
    const QString starting = QStringLiteral("圆通速递--->>LibreOffice 正在启动...");
    desktop.holdOfficeStarts = true;

    storePrintMode(database(), yuantong, false);
    openFor(yuantong);
    EXPECT_EQ(desktop.officeStarts, 0) << "direct mode needs no LibreOffice";
    EXPECT_EQ(window->windowTitle(), ownCaption);
    QTest::mouseClick(window->XPRadPrint[0], Qt::LeftButton);
    EXPECT_EQ(desktop.officeStarts, 1);
    EXPECT_EQ(window->windowTitle(), starting);
    ASSERT_TRUE(desktop.endOfficeStarts());
    EXPECT_EQ(window->windowTitle(), ownCaption);

    // Stored as the mode of the next opening, which starts it at once.
    openFor(yuantong);
    EXPECT_EQ(desktop.officeStarts, 2);
    EXPECT_EQ(window->windowTitle(), starting);
    ASSERT_TRUE(desktop.endOfficeStarts());
    EXPECT_EQ(window->windowTitle(), ownCaption);
    EXPECT_TRUE(dialogs.messages.empty());
}

// The LibreOffice started ahead lays out the carrier's own template once, so that the first print
// finds its import and fonts loaded: the one shipped until the data folder holds the operator's
// copy, then that copy.
TEST_F(WaybillPrintCaptionTest, TheStartAheadLaysOutTheCarriersTemplate)
{
    const CarrierDefinition& yuantong = carriers::圆通速递();
    storePrintMode(database(), yuantong, true);
    openFor(yuantong);
    EXPECT_EQ(desktop.officeStartDocuments, QStringList { platform::resourcePath(yuantong.templateFileName()) });

    const QString own = ensureWaybillTemplate(yuantong);
    openFor(yuantong);
    EXPECT_EQ(desktop.officeStartDocuments.value(1), own);
    EXPECT_EQ(desktop.officeStartDocuments.size(), 2);
}

// After login the LibreOffice for template prints starts when a carrier prints through its
// template, once whatever the number of such carriers, laying out one of their templates; when
// every carrier prints directly nothing starts.
TEST_F(WaybillPrintCaptionTest, AfterLoginLibreOfficeStartsOnlyWhenACarrierPrintsThroughItsTemplate)
{
    const struct {
        const char* name;
        std::vector<const CarrierDefinition*> templated;
    } cases[] = {
        { "every carrier direct", {} },
        { "one carrier", { &carriers::顺丰速运() } },
        { "two carriers", { &carriers::顺丰速运(), &carriers::圆通速递() } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const CarrierDefinition* carrier : carriers::allCarriers())
            storePrintMode(database(), *carrier, false);
        QStringList templates;
        for (const CarrierDefinition* carrier : c.templated) {
            storePrintMode(database(), *carrier, true);
            templates << platform::resourcePath(carrier->templateFileName());
        }
        desktop.officeStarts = 0;
        desktop.officeStartDocuments.clear();

        startOfficeForTemplatePrints(database());

        EXPECT_EQ(desktop.officeStarts, c.templated.empty() ? 0 : 1);
        if (!c.templated.empty()) {
            EXPECT_TRUE(templates.contains(desktop.officeStartDocuments.value(0)))
                << desktop.officeStartDocuments.join(QLatin1Char('|')).toStdString();
        }
    }
}

} // namespace
