/*
 * Asks CUPS for one queue's named papers and its custom size range, converting hundredths of a
 * millimetre to millimetres. The destination is looked up first, then its details, and both the
 * paper list and the range are read from those details. Failure at either of the first two steps
 * throws, while an entry that cannot be read is skipped.
 */
#include "report/QueuePapers.h"

#include "report/CupsLibrary.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace report {

namespace {

    constexpr double MmPerCupsUnit = 0.01; // libcups measures media in hundredths of a millimetre

    // The deleters carry the library because its functions are reached through the CupsLibrary
    // object. One destination was fetched, hence the count of 1.
    struct DestFree {
        const CupsLibrary* cups;
        void operator()(cups_dest_t* dest) const { cups->freeDests(1, dest); }
    };
    struct InfoFree {
        const CupsLibrary* cups;
        void operator()(cups_dinfo_t* info) const { cups->freeDestInfo(info); }
    };

    // Call this straight after the failing call, since a later CUPS call can replace the last
    // error text.
    std::runtime_error cupsFailure(const CupsLibrary& cups, const QString& queue)
    {
        return std::runtime_error(QStringLiteral("CUPS 没有打印队列“%1”的纸张信息：%2")
                                      .arg(queue, QString::fromUtf8(cups.lastErrorString()))
                                      .toStdString());
    }

    // The lower and upper bound of one dimension of media-size-supported: a range where the queue
    // takes custom sizes.
    std::optional<std::pair<int, int>> range(const CupsLibrary& cups, ipp_t* size, const char* dimension)
    {
        // Asking for the range tag makes a fixed size, whose dimensions are plain integers, come
        // back as null, so it is not taken for a custom range.
        ipp_attribute_t* attribute = cups.findAttribute(size, dimension, IPP_TAG_RANGE);
        if (!attribute)
            return std::nullopt;
        int upper = 0;
        const int lower = cups.getRange(attribute, 0, &upper);
        return std::make_pair(lower, upper);
    }

} // namespace

// The bounds are inclusive and the sides are not swapped: with a range of 100 x 150 to 300 x 400
// mm, a 400 x 300 sheet is refused because its width exceeds 300.
bool QueuePapers::takesCustom(const QSizeF& sizeMm) const
{
    return customMinMm && customMaxMm && sizeMm.width() >= customMinMm->width()
        && sizeMm.height() >= customMinMm->height() && sizeMm.width() <= customMaxMm->width()
        && sizeMm.height() <= customMaxMm->height();
}

QueuePapers queuePapers(const QString& queue)
{
    const CupsLibrary& cups = CupsLibrary::instance();
    const QByteArray name = queue.toUtf8();
    std::unique_ptr<cups_dest_t, DestFree> dest(
        cups.getNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr), DestFree { &cups });
    if (!dest)
        throw cupsFailure(cups, queue);
    // Declared after dest, so it is freed before the destination it was read from.
    std::unique_ptr<cups_dinfo_t, InfoFree> info(cups.copyDestInfo(CUPS_HTTP_DEFAULT, dest.get()), InfoFree { &cups });
    if (!info)
        throw cupsFailure(cups, queue);

    QueuePapers result;
    const int count = cups.getDestMediaCount(CUPS_HTTP_DEFAULT, dest.get(), info.get(), CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < count; ++i) {
        cups_size_t size {};
        if (!cups.getDestMediaByIndex(CUPS_HTTP_DEFAULT, dest.get(), info.get(), i, CUPS_MEDIA_FLAGS_DEFAULT, &size))
            continue;
        // A size of 21000 x 29700 becomes 210 x 297 mm. When sizes repeat, the first entry's media
        // name is kept.
        const QSizeF sizeMm(size.width * MmPerCupsUnit, size.length * MmPerCupsUnit);
        // A driver lists a borderless variant of a paper beside it: the same paper for us.
        const bool known = std::any_of(
            result.papers.begin(), result.papers.end(), [&](const QueuePaper& p) { return p.sizeMm == sizeMm; });
        if (!known)
            result.papers.push_back({ QString::fromUtf8(size.media), sizeMm });
    }

    // The custom range as CUPS states it: a media-size-supported entry whose dimensions are ranges.
    ipp_attribute_t* sizes = cups.findDestSupported(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "media-size");
    for (int i = 0; sizes && i < cups.getCount(sizes); ++i) {
        ipp_t* size = cups.getCollection(sizes, i);
        const auto width = range(cups, size, "x-dimension");
        const auto length = range(cups, size, "y-dimension");
        // Both dimensions must be ranges with a positive upper bound. A 0 x 0 range therefore
        // leaves the limits unset and takesCustom answers false. If several entries qualify, the
        // last one wins.
        if (!width || !length || width->second <= 0 || length->second <= 0)
            continue;
        result.customMinMm = QSizeF(width->first * MmPerCupsUnit, length->first * MmPerCupsUnit);
        result.customMaxMm = QSizeF(width->second * MmPerCupsUnit, length->second * MmPerCupsUnit);
    }
    return result;
}

} // namespace report
