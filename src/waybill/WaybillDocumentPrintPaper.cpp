#include "waybill/WaybillDocumentPrintPaper.h"

#include <QStringList>

#include <cmath>

namespace waybill {

namespace {

    // How far a paper of the queue may differ from the template's page and still be its paper.
    constexpr double PaperToleranceMm = 1.0;
    // What a size read in points and hundredths of millimetres may be off by and still hold the page.
    constexpr double RoundingMm = 0.1;

    bool near(const QSizeF& a, const QSizeF& b)
    {
        return std::abs(a.width() - b.width()) <= PaperToleranceMm
            && std::abs(a.height() - b.height()) <= PaperToleranceMm;
    }

    bool holds(const QSizeF& paper, const QSizeF& page)
    {
        const auto within = [](const QSizeF& outer, const QSizeF& inner) {
            return inner.width() <= outer.width() + RoundingMm && inner.height() <= outer.height() + RoundingMm;
        };
        return within(paper, page) || within(paper, page.transposed());
    }

    // The name an operator knows a paper by: "A4", "JIS B5", "Letter", else its size.
    QString paperName(const report::QueuePaper& paper)
    {
        const QStringList parts = paper.media.split(QLatin1Char('_'));
        if (parts.size() >= 3 && parts[0] == QLatin1String("iso"))
            return parts[1].toUpper();
        if (parts.size() >= 3 && parts[0] == QLatin1String("jis"))
            return QStringLiteral("JIS ") + parts[1].toUpper();
        if (parts.size() >= 3 && parts[0] == QLatin1String("na")
            && (parts[1] == QLatin1String("letter") || parts[1] == QLatin1String("legal"))) {
            return parts[1].left(1).toUpper() + parts[1].mid(1);
        }
        return QStringLiteral("%1×%2毫米").arg(qRound(paper.sizeMm.width())).arg(qRound(paper.sizeMm.height()));
    }

    QString customMedia(const QSizeF& sizeMm)
    {
        return QStringLiteral("Custom.%1x%2mm")
            .arg(QString::number(sizeMm.width(), 'f', 1), QString::number(sizeMm.height(), 'f', 1));
    }

} // namespace

std::optional<TemplatePaper> chooseTemplatePaper(const report::QueuePapers& queue, const QSizeF& pageMm)
{
    // The page's own paper: as laid out first, else listed the other way round.
    for (const QSizeF& wanted : { pageMm, pageMm.transposed() }) {
        for (const report::QueuePaper& paper : queue.papers) {
            if (near(paper.sizeMm, wanted))
                return TemplatePaper { paper.media, paper.sizeMm, {} };
        }
    }
    // A custom size in the orientation the job carries: the page turned only where the queue
    // takes it so and not as laid out.
    for (const QSizeF& wanted : { pageMm, pageMm.transposed() }) {
        if (queue.takesCustom(wanted))
            return TemplatePaper { customMedia(wanted), wanted, {} };
    }
    const report::QueuePaper* smallest = nullptr;
    for (const report::QueuePaper& paper : queue.papers) {
        const double area = paper.sizeMm.width() * paper.sizeMm.height();
        if (holds(paper.sizeMm, pageMm) && (!smallest || area < smallest->sizeMm.width() * smallest->sizeMm.height())) {
            smallest = &paper;
        }
    }
    if (!smallest)
        return std::nullopt;
    const QString lying = pageMm.width() > pageMm.height() ? QStringLiteral("横向") : QStringLiteral("纵向");
    return TemplatePaper { smallest->media, smallest->sizeMm,
        QStringLiteral("运单用%1纸%2打印").arg(paperName(*smallest), lying) };
}

QString noPaperForTemplate(const QString& queue, const QSizeF& pageMm)
{
    return QStringLiteral("打印机“%1”没有能放下整张运单的纸张（运单模板%2×%3毫米），运单没有打印。请换用其他打印机。")
        .arg(queue)
        .arg(qRound(pageMm.width()))
        .arg(qRound(pageMm.height()));
}

} // namespace waybill
