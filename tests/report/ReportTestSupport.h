// Grids of numbered texts for the report tests, and an output that keeps the pages it is handed.
#pragma once

#include "report/FlexGridModel.h"
#include "report/PageLayout.h"
#include "report/PrintOutput.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>

#include <vector>

namespace reporttest {

// A grid of rows x cols with one fixed row, texts "r<row>c<col>" and the given sizes (twips).
inline void fillGrid(
    report::FlexGridModel& grid, int rows, int cols, int colWidth = 1000, int rowHeight = 300, int fixedRows = 1)
{
    grid.setRedraw(false);
    grid.setFixedCols(0);
    grid.setFixedRows(0);
    grid.setRows(rows);
    grid.setCols(cols);
    grid.setFixedRows(std::min(fixedRows, rows));
    for (int c = 0; c < cols; ++c)
        grid.setColWidth(c, colWidth);
    for (int r = 0; r < rows; ++r) {
        grid.setRowHeight(r, rowHeight);
        for (int c = 0; c < cols; ++c)
            grid.setTextMatrix(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    grid.setRedraw(true);
}

// An output that keeps every page it is handed, one page a sheet like a print job, for looking
// at layouts without painting.
class RecordingOutput : public report::PrintOutput {
public:
    report::DeviceScale scale() const override { return m_scale; }
    void begin(const report::ReportJob& job) override { jobs.push_back(job); }
    std::optional<QPointF> pageCorner(report::PageRef) const override { return QPointF(0, 0); }
    void drawPage(const report::PageDrawing& page) override { pages.push_back(page); }
    void end() override { ++ends; }

    report::DeviceScale m_scale { 1.0, 1.0 };
    std::vector<report::ReportJob> jobs;
    std::vector<report::PageDrawing> pages;
    int ends = 0;
};

// The preview picture, keeping every page it draws.
class RecordingPicture : public report::PictureOutput {
public:
    void drawPage(const report::PageDrawing& page) override
    {
        pages.push_back(page);
        PictureOutput::drawPage(page);
    }
    std::vector<report::PageDrawing> pages;
};

// Output of a poppler tool on a file ("" when it could not run).
inline QString runTool(const QString& tool, const QStringList& args)
{
    QProcess process;
    process.start(tool, args);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct PdfInfo {
    int pages = 0;
    double widthPt = 0;
    double heightPt = 0;
    QString paper; // the paper name pdfinfo puts in brackets after the size, if any
    QString title; // the document's title, which the print job was given
};

inline PdfInfo pdfInfo(const QString& file)
{
    PdfInfo info;
    const QStringList lines = runTool(QStringLiteral("pdfinfo"), { file }).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (line.startsWith(QStringLiteral("Pages:")))
            info.pages = line.mid(6).trimmed().toInt();
        if (line.startsWith(QStringLiteral("Title:")))
            info.title = line.mid(6).trimmed();
        if (line.startsWith(QStringLiteral("Page size:"))) {
            const QStringList parts = line.mid(10).simplified().split(QLatin1Char(' '));
            if (parts.size() >= 3) {
                info.widthPt = parts.at(0).toDouble();
                info.heightPt = parts.at(2).toDouble();
            }
            const qsizetype open = line.indexOf(QLatin1Char('('));
            if (open >= 0) {
                const QString name = line.mid(open + 1).section(QLatin1Char(')'), 0, 0);
                info.paper = name.section(QLatin1Char(','), 0, 0).trimmed();
            }
        }
    }
    return info;
}

// The text of one page (1-based) or of all pages (0).
inline QString pdfText(const QString& file, int page = 0)
{
    QStringList args;
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    args << file << QStringLiteral("-");
    return runTool(QStringLiteral("pdftotext"), args);
}

// A word as pdftotext -bbox places it, in points from the page's top-left corner.
struct PdfWord {
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};

// The words of one page (1-based) with their boxes.
inline std::vector<PdfWord> pdfWords(const QString& file, int page = 1)
{
    const QString html = runTool(QStringLiteral("pdftotext"),
        { QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page), file, QStringLiteral("-") });
    static const QRegularExpression word(QString::fromLatin1(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({ m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
            m.captured(4).toDouble() });
    }
    return words;
}

// Extracted text without spaces, with the CJK radical look-alikes read as the characters that
// were drawn: Qt's PDF text map names a glyph that the Noto CJK fonts share between a radical and
// an ideograph by the lower code point, the radical (⽉ for 月, ⻚ for 页). Kangxi radicals fold
// back by compatibility normalisation; the supplement radicals need the table.
inline QString plainText(QString text)
{
    text = text.normalized(QString::NormalizationForm_KC);
    static const std::pair<char16_t, char16_t> radicals[] = { { u'⻚', u'页' }, { u'⻔', u'门' }, { u'⻢', u'马' },
        { u'⻅', u'见' }, { u'⻉', u'贝' }, { u'⻋', u'车' }, { u'⻓', u'长' }, { u'⻛', u'风' }, { u'⻥', u'鱼' } };
    for (const auto& [radical, character] : radicals)
        text.replace(QChar(radical), QChar(character));
    text.remove(QLatin1Char(' '));
    return text;
}

// Runs `inside` on the next modal window that opens, then closes it. The engine lets events
// through while it draws, so this waits for the window rather than firing at the first chance.
inline void onNextModal(std::function<void(QWidget*)> inside)
{
    auto* timer = new QTimer;
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, inside] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && ++*waited < 500)
            return;
        timer->stop();
        timer->deleteLater();
        delete waited;
        ASSERT_NE(modal, nullptr) << "no modal window opened";
        inside(modal);
        modal->close();
    });
    timer->start(10);
}

} // namespace reporttest
