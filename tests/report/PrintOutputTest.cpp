// The printer's page following the laid-out page, whatever orientation and paper codes say.
#include "report/PrintOutput.h"
#include "report/GridPrintSettings.h"

#include <QPageSize>
#include <gtest/gtest.h>

using namespace report;

// The printer page follows the laid-out page: its size and its turn, whatever the report's
// orientation and paper codes say.
TEST(PrinterPageLayout, PaperOfTheLaidOutPage)
{
    const struct {
        double widthCm;
        double heightCm;
        QPageSize::PageSizeId id;
        QPageLayout::Orientation orientation;
    } cases[] = {
        { 29.7, 21.0, QPageSize::A4, QPageLayout::Landscape }, // the dialog's "A4"
        { 21.0, 29.7, QPageSize::A4, QPageLayout::Portrait }, // the engine's default page
        { 42.0, 29.7, QPageSize::A3, QPageLayout::Landscape },
        { 36.4, 25.7, QPageSize::JisB4, QPageLayout::Landscape }, // the dialog's "B4"
        { 25.7, 18.2, QPageSize::JisB5, QPageLayout::Landscape }, // the dialog's "B5"
        { 35.8, 28.1, QPageSize::Custom, QPageLayout::Landscape }, // the dialog's default custom page
        { 20.0, 30.0, QPageSize::Custom, QPageLayout::Portrait },
        { 25.0, 25.0, QPageSize::Custom, QPageLayout::Portrait },
    };
    for (const auto& c : cases) {
        const QPageLayout layout = printerPageLayout(cmToTwips(c.widthCm), cmToTwips(c.heightCm));
        const std::string label = std::to_string(c.widthCm) + " x " + std::to_string(c.heightCm);
        EXPECT_EQ(layout.pageSize().id(), c.id) << label;
        EXPECT_EQ(layout.orientation(), c.orientation) << label;
        const QSizeF mm = layout.fullRect(QPageLayout::Millimeter).size();
        EXPECT_NEAR(mm.width(), c.widthCm * 10, 0.5) << label;
        EXPECT_NEAR(mm.height(), c.heightCm * 10, 0.5) << label;
        EXPECT_EQ(layout.margins(), QMarginsF(0, 0, 0, 0)) << label;
    }
}
