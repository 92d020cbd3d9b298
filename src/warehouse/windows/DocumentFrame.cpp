/*
 * Lays out the paper-like form that document windows share and opens such windows. buildPaper has
 * to run first: it stores the measures and creates XPFrame1, which label, box, button and rule all
 * draw on or measure from. Lines are collected on the frame as boxes are added and painted with
 * it. openDocumentFrame gives the window its number for the current document day and then runs it
 * modally, centred over its parent.
 */
#include "warehouse/windows/DocumentFrame.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/ui/Dialogs.h"

#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace warehouse {

using platform::setGeometryTwips;

namespace {

    // The frame the form is drawn on, with its ruled lines.
    class RuledFrame : public QFrame {
    public:
        using QFrame::QFrame;
        // In pixels, relative to the frame; rule() converts from twips before adding.
        std::vector<QLine> lines;

    protected:
        // The base class paints first, so the ruled lines lie on top of the frame's own drawing.
        void paintEvent(QPaintEvent* event) override
        {
            QFrame::paintEvent(event);
            QPainter painter(this);
            painter.setPen(QColor(64, 64, 64));
            for (const QLine& line : lines)
                painter.drawLine(line);
        }
    };

    QColor designColour() { return platform::fromWinColor(platform::DefaultInputColor); }

    // One source for the whole program, held in a function-local static so it exists at the first
    // call, whatever the order of start-up.
    std::function<QDate()>& todaySource()
    {
        static std::function<QDate()> source;
        return source;
    }

} // namespace

// An empty source means the system date, so passing an empty function to setDocumentToday returns
// to it.
QDate documentToday() { return todaySource() ? todaySource()() : QDate::currentDate(); }

void setDocumentToday(std::function<QDate()> today) { todaySource() = std::move(today); }

DocumentFrame::DocumentFrame(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(true);
}

// Creates the shared head of the form: heading, number and date. The measures are stored first
// because the helpers called below read them.
void DocumentFrame::buildPaper(const Paper& paper, const std::function<void()>& besideNumber)
{
    m_widthTwips = paper.widthTwips;
    m_heightTwips = paper.heightTwips;
    m_ruled = paper.ruled;
    setUpDocumentDialog(*this, paper.caption, paper.widthTwips, paper.heightTwips);

    XPFrame1 = new RuledFrame(this);
    XPFrame1->setObjectName(QStringLiteral("XPFrame1"));
    XPFrame1->setFrameShape(QFrame::Box);
    setGeometryTwips(XPFrame1, 60, 60, paperWidth(), paper.heightTwips - 120);
    platform::setBackColor(XPFrame1, designColour());

    Label2 = label(paper.heading, 0, 200, paperWidth(), 500);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(platform::mappedFont(QStringLiteral("宋体"), 18, true));

    label(QStringLiteral("单据编号:"), 300, 900, 1000);
    编号 = box(QStringLiteral("编号"), 1300, 900, 2600);
    编号->setReadOnly(true);
    // Runs once the number box exists and before the date boxes are made, so controls added here
    // also come between them in Qt's default tab order. An empty function is allowed.
    if (besideNumber)
        besideNumber();
    // Counted from the right edge, so the date keeps its place there on any paper width; its last
    // label ends 480 twips before the edge.
    const int dateLeft = paperWidth() - 3700;
    label(QStringLiteral("日期:"), dateLeft, 900, 600);
    年 = box(QStringLiteral("年"), dateLeft + 600, 900, 700);
    label(QStringLiteral("年"), dateLeft + 1320, 900, 300);
    月 = box(QStringLiteral("月"), dateLeft + 1650, 900, 450);
    label(QStringLiteral("月"), dateLeft + 2120, 900, 300);
    日 = box(QStringLiteral("日"), dateLeft + 2450, 900, 450);
    label(QStringLiteral("日"), dateLeft + 2920, 900, 300);
    年->setMaxLength(4);
    月->setMaxLength(2);
    日->setMaxLength(2);
}

QLabel* DocumentFrame::label(const QString& text, int left, int top, int width, int height)
{
    auto* l = new QLabel(text, XPFrame1);
    setGeometryTwips(l, left, top, width, height);
    return l;
}

// On ruled paper the box gets a line along its lower edge: 编号, at left 1300 and 2600 wide, is
// underlined from 1300 to 3900. The event filter lets this window see the box's events before the
// box does.
QLineEdit* DocumentFrame::box(const QString& name, int left, int top, int width, int height)
{
    auto* b = new QLineEdit(XPFrame1);
    b->setObjectName(name);
    b->setFrame(false);
    setGeometryTwips(b, left, top, width, height);
    platform::setBoxBackColor(b, designColour());
    b->installEventFilter(this);
    if (m_ruled)
        rule(left, top + height, left + width, top + height);
    return b;
}

// All buttons share one row near the bottom. On paper 9000 high the frame is 8880 high and the
// button's top is at 8220, leaving 210 twips below it.
QPushButton* DocumentFrame::button(const QString& name, const QString& caption, int left)
{
    auto* b = new QPushButton(caption, XPFrame1);
    b->setObjectName(name);
    setGeometryTwips(b, left, m_heightTwips - 120 - 660, 1500, 450);
    return b;
}

// The cast holds only because buildPaper makes XPFrame1 a RuledFrame; no rule may be added before
// that.
void DocumentFrame::rule(int x1, int y1, int x2, int y2)
{
    using platform::twipsToPx;
    static_cast<RuledFrame*>(XPFrame1)->lines.push_back(
        QLine(twipsToPx(x1), twipsToPx(y1), twipsToPx(x2), twipsToPx(y2)));
}

void setUpDocumentDialog(QDialog& dialog, const QString& caption, int widthTwips, int heightTwips)
{
    dialog.setObjectName(caption);
    dialog.setWindowTitle(caption);
    dialog.setFont(platform::mappedFont(QStringLiteral("宋体"), 9));
    platform::setDialogSizeTwips(&dialog, widthTwips, heightTwips);
    dialog.setFixedSize(dialog.size());
    platform::setBackColor(&dialog, platform::fromWinColor(platform::DefaultInputColor));
}

// Centres over the parent's top-level window, since the parent itself may be a child widget with
// coordinates of its own. Without a parent the position is left alone.
int execDocumentWindow(QDialog& window)
{
    if (QWidget* parent = window.parentWidget()) {
        const QRect over = parent->window()->geometry();
        window.move(over.center() - QPoint(window.width() / 2, window.height() / 2));
    }
    return ui::execModal(window);
}

int openDocumentFrame(DocumentFrame& window)
{
    window.MakeDocNumber(documentToday());
    return execDocumentWindow(window);
}

} // namespace warehouse
