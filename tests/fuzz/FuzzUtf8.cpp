// The list stores' own UTF-8 reading against Qt's, on any bytes: the first byte chooses where the
// rest splits into two texts.
// - report::GridTexts decodes UTF-8 itself (eight ASCII bytes at a time, the rest by hand): each
//   text, appended alone or as a repeat of the one before, reads as QString::fromUtf8 reads it;
// - selection::PickCells orders two texts by their UTF-8, as QString::compare orders them as
//   UTF-16: the order must be QString::compare's, whatever bytes they hold;
// - platform::TextColumns keeps a string as UTF-8: it reads back as the string's own UTF-8.
// A difference aborts, which libFuzzer reports with the input.

#include "FuzzInput.h"
#include "platform/TextColumns.h"
#include "platform/select/PickList.h"
#include "report/GridTexts.h"

#include <QString>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void require(bool holds)
{
    if (!holds)
        std::abort();
}

int sign(int value) { return (value > 0) - (value < 0); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t split = rest.empty() ? 0 : size_t(data[0]) % (rest.size() + 1);
    const std::string_view texts[] = { rest.substr(0, split), rest.substr(split) };
    const QString expected[] = { QString::fromUtf8(texts[0].data(), qsizetype(texts[0].size())),
        QString::fromUtf8(texts[1].data(), qsizetype(texts[1].size())) };

    report::GridTexts grid;
    report::GridTexts::Repeat repeat;
    for (int i = 0; i < 2; ++i) {
        grid.appendUtf8(texts[i]);
        grid.appendUtf8(texts[i], repeat);
        grid.appendUtf8(texts[i], repeat);
    }
    for (int i = 0; i < 6; ++i)
        require(grid.view(i) == expected[i / 3]);

    selection::PickCells cells(1);
    for (const std::string_view text : texts) {
        cells.appendText(0, text);
        cells.endRow();
    }
    std::vector<int> rows { 1, 0 };
    cells.sortRowsAscending(rows, 0);
    const int order = sign(QString::compare(expected[0], expected[1]));
    // Equal texts keep the order given, so 1 stays first; otherwise the smaller one is.
    require(rows == (order < 0 ? std::vector<int> { 0, 1 } : std::vector<int> { 1, 0 }));

    platform::TextColumns columns(1);
    for (const QString& text : expected)
        columns.appendRow({ text });
    for (int i = 0; i < 2; ++i)
        require(columns.text(i, 0) == QString::fromUtf8(expected[i].toUtf8()));
    return 0;
}
