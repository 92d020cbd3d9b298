// The choice of a template waybill's paper among a queue's papers, as CUPS would report them.

#include "waybill/WaybillDocumentPrintPaper.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace waybill;

namespace {

const QSizeF Yuantong(233.1, 119.9); // 圆通速递's template page, landscape
const QSizeF Shunfeng(231.3, 134.7);

const report::QueuePaper A4 { QStringLiteral("iso_a4_210x297mm"), { 210, 297 } };
const report::QueuePaper A5 { QStringLiteral("iso_a5_148x210mm"), { 148, 210 } };
const report::QueuePaper JisB5 { QStringLiteral("jis_b5_182x257mm"), { 182, 257 } };
const report::QueuePaper Legal { QStringLiteral("na_legal_8.5x14in"), { 215.9, 355.6 } };
const report::QueuePaper Envelope { QStringLiteral("custom_5x13in_5x13in"), { 127, 330.2 } };

struct PaperCase {
    const char* name;
    report::QueuePapers queue;
    QSizeF page;
    // Expected: the media option and the note; no media for a refusal.
    const char* media;
    const char* note;
};

std::ostream& operator<<(std::ostream& out, const PaperCase& c) { return out << c.name; }

report::QueuePapers papers(std::vector<report::QueuePaper> list) { return { std::move(list), {}, {} }; }

report::QueuePapers withCustom(std::vector<report::QueuePaper> list, QSizeF min, QSizeF max)
{
    return { std::move(list), min, max };
}

const PaperCase PaperCases[] = {
    // A paper listed as the page is laid out, 0.1 mm off: the page's own, no note.
    { "OwnPaperAsLaidOut", papers({ A4, { QStringLiteral("om_waybill"), { 233.2, 119.9 } } }), Yuantong, "om_waybill",
        "" },
    // Listed short edge first: still the page's own; the queue turns the page onto it.
    { "OwnPaperListedTurned", papers({ A4, { QStringLiteral("om_waybill"), { 119.9, 233.2 } } }), Yuantong,
        "om_waybill", "" },
    // One listed each way: the one as laid out wins, the job then needs no turn.
    { "OwnPaperAsLaidOutBeforeTurned",
        papers({ { QStringLiteral("portrait"), { 119.9, 233.1 } }, { QStringLiteral("landscape"), { 233.1, 119.9 } } }),
        Yuantong, "landscape", "" },
    // 1.1 mm off is not the page's paper; it holds the page, so it is used with a note.
    { "PaperJustOverToleranceHoldsThePage", papers({ A4, { QStringLiteral("om_form"), { 234.2, 121.0 } } }), Yuantong,
        "om_form", "运单用234×121毫米纸横向打印" },
    // Custom sizes wide enough: the page's own size as laid out.
    { "CustomAsLaidOut", withCustom({ A4 }, { 10, 10 }, { 381, 30480 }), Yuantong, "Custom.233.1x119.9mm", "" },
    // Custom sizes up to 215.9 mm across: only turned, and then sent turned.
    { "CustomOnlyTurned", withCustom({ A4 }, { 76.2, 127 }, { 215.9, 355.6 }), Yuantong, "Custom.119.9x233.1mm", "" },
    // A range CUPS reports as 0 x 0 takes nothing: the smallest paper that holds the page.
    { "EmptyCustomRange", withCustom({ Legal, A4, JisB5, A5 }, { 0, 0 }, { 0, 0 }), Yuantong, "jis_b5_182x257mm",
        "运单用JIS B5纸横向打印" },
    // The smallest by area, whichever way it holds the page: the 127 mm envelope before B5.
    { "SmallestThatHolds", papers({ A4, JisB5, Envelope }), Yuantong, "custom_5x13in_5x13in",
        "运单用127×330毫米纸横向打印" },
    // 134.7 mm across does not fit the 127 mm envelope.
    { "TallerPageSkipsTheNarrowPaper", papers({ A4, JisB5, Envelope }), Shunfeng, "jis_b5_182x257mm",
        "运单用JIS B5纸横向打印" },
    { "OnlyA4", papers({ A4 }), Yuantong, "iso_a4_210x297mm", "运单用A4纸横向打印" },
    { "Letter", papers({ { QStringLiteral("na_letter_8.5x11in"), { 215.9, 279.4 } } }), Yuantong, "na_letter_8.5x11in",
        "运单用Letter纸横向打印" },
    // Nothing holds 233 mm: refused.
    { "NothingHoldsThePage", papers({ A5, { QStringLiteral("iso_dl_110x220mm"), { 110, 220 } } }), Yuantong, nullptr,
        nullptr },
    { "NoPapersAtAll", papers({}), Yuantong, nullptr, nullptr },
};

class TemplatePaperChoiceTest : public ::testing::TestWithParam<PaperCase> { };

TEST_P(TemplatePaperChoiceTest, ChoosesThePaperThatHoldsTheWaybillUnscaled)
{
    const PaperCase& c = GetParam();
    const std::optional<TemplatePaper> paper = chooseTemplatePaper(c.queue, c.page);
    if (!c.media) {
        EXPECT_FALSE(paper.has_value()) << paper->media.toStdString();
        return;
    }
    ASSERT_TRUE(paper.has_value());
    EXPECT_EQ(paper->media, QString::fromUtf8(c.media));
    EXPECT_EQ(paper->note, QString::fromUtf8(c.note));
}

INSTANTIATE_TEST_SUITE_P(Papers, TemplatePaperChoiceTest, ::testing::ValuesIn(PaperCases),
    [](const ::testing::TestParamInfo<PaperCase>& paramInfo) { return std::string(paramInfo.param.name); });

} // namespace
