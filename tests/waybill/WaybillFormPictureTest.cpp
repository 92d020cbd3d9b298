// Each carrier's form picture: every box on blank paper, the form ending before the print-mode panel.
#include "waybill/WaybillWindowFixture.h"

#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>

namespace {

// Each carrier's form picture is drawn to fit the boxes its window places: every box stands on
// blank paper (no label or line of the form under it) and the form ends left of the print-mode panel.
class WaybillFormPictureTest : public waybilltest::WaybillWindowFixture { };

QRgb paperOf(const QImage& picture)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); y += 3)
        for (int x = 0; x < picture.width(); x += 3)
            ++counts[picture.pixel(x, y)];
    QRgb paper = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(paper))
            paper = it.key();
    return paper;
}

TEST_F(WaybillFormPictureTest, EveryBoxStandsOnBlankPaperAndTheFormEndsBeforeThePrintModePanel)
{
    for (const waybill::CarrierDefinition* carrier : waybill::carriers::allCarriers()) {
        openFor(*carrier);
        const QImage picture = window->Picture1->pixmap().toImage();
        ASSERT_FALSE(picture.isNull()) << carrier->name.toStdString();
        EXPECT_LE(picture.width(), window->XPFrame4->geometry().left()) << carrier->name.toStdString();
        const QRgb paper = paperOf(picture);
        for (const waybill::WaybillField& field : carrier->fields) {
            const QRect box = window->box(field.name)->geometry().intersected(picture.rect());
            int inked = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    inked += picture.pixel(x, y) != paper;
            EXPECT_EQ(inked, 0) << carrier->name.toStdString() << ": the form shows under " << field.name.toStdString()
                                << " at " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
        }
    }
}

} // namespace
