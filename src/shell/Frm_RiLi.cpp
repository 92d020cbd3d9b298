#include "shell/Frm_RiLi.h"

#include "platform/Geometry.h"
#include "shell/LunarCalendar.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor BackColor(232, 247, 255);
const QColor Orange(255, 128, 0);

QLabel* makeLabel(QWidget* parent, const QString& text, const QColor& color)
{
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    platform::setForeColor(label, color);
    return label;
}

// The decorative picture beside the calendar: a crescent moon over a night sky, drawn here so
// the window needs no picture file.
QPixmap decorativePicture(const QSize& size)
{
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(24, 38, 82));
    sky.setColorAt(1, QColor(92, 122, 178));
    painter.fillRect(picture.rect(), sky);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 235));
    const QPoint stars[] = { { 30, 25 }, { 70, 60 }, { 120, 18 }, { 150, 90 }, { 210, 40 }, { 230, 120 }, { 45, 130 } };
    for (const QPoint& star : stars)
        painter.drawEllipse(star, 1, 1);

    const QRectF moon(size.width() * 0.55, size.height() * 0.15, 70, 70);
    QPainterPath crescent;
    crescent.addEllipse(moon);
    QPainterPath shadow;
    shadow.addEllipse(moon.translated(18, -10));
    painter.setBrush(QColor(255, 226, 128));
    painter.drawPath(crescent.subtracted(shadow));

    painter.setBrush(QColor(40, 60, 70));
    QPainterPath hills;
    hills.moveTo(0, size.height());
    hills.quadTo(size.width() * 0.25, size.height() * 0.70, size.width() * 0.5, size.height() * 0.88);
    hills.quadTo(size.width() * 0.75, size.height() * 0.65, size.width(), size.height() * 0.85);
    hills.lineTo(size.width(), size.height());
    hills.closeSubpath();
    painter.drawPath(hills);
    return picture;
}

// The calendar keeps its place and size; its font shrinks until the header, the day names and
// all six week rows fit, whatever font the desktop gives.
void fitCalendarFont(QCalendarWidget* calendar)
{
    QFont font = calendar->font();
    while (calendar->minimumSizeHint().height() > calendar->height() && font.pointSizeF() > 6) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
        calendar->setFont(font);
    }
}

} // namespace

Frm_RiLi::Frm_RiLi(QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("日历表"));
    platform::setBackColor(this, BackColor);
    // The window keeps its size.
    setFixedSize(platform::twipsToPx(8760), platform::twipsToPx(3240));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    platform::setGeometryTwips(Image1, 4800, 240, 3810, 2535);
    Image1->setPixmap(decorativePicture(Image1->size()));

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(2);
    Shape1->setStyleSheet(QStringLiteral("QFrame#Shape1 { border: 2px solid rgb(224, 224, 224); }"));
    platform::setGeometryTwips(Shape1, 180, 180, 4590, 2865);

    Label1 = makeLabel(this, QStringLiteral("请选择一个公历的日期"), QColor(0, 128, 0));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->adjustSize();
    Label1->move(platform::twipsToPx(1320), platform::twipsToPx(330));

    MonthView1 = new QCalendarWidget(this);
    MonthView1->setObjectName(QStringLiteral("MonthView1"));
    MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    platform::setGeometryTwips(MonthView1, 180, 555, 4575, 2160);
    platform::keepAbove(Label1, MonthView1);
    fitCalendarFont(MonthView1);

    Label4 = makeLabel(this, QString(), QColor(0, 0, 128));
    Label4->setObjectName(QStringLiteral("Label4"));
    platform::setGeometryTwips(Label4, 270, 2790, 2925, 225);

    Label6 = makeLabel(this, QStringLiteral("被选择的日期："), Orange);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->adjustSize();
    Label6->move(platform::twipsToPx(5733), platform::twipsToPx(1638));

    Label7 = makeLabel(this, QString(), Orange);
    Label7->setObjectName(QStringLiteral("Label7"));
    platform::setGeometryTwips(Label7, 5880, 1920, 2685, 255);

    Label8 = makeLabel(this, QString(), Orange);
    Label8->setObjectName(QStringLiteral("Label8"));
    platform::setGeometryTwips(Label8, 5880, 2280, 2670, 225);

    const QDate today = QDate::currentDate();
    Label4->setText(QStringLiteral("今天： ") + shell::LunarDateText(today));
    MonthView1->setSelectedDate(today);
    showSelectedDate();

    connect(MonthView1, &QCalendarWidget::selectionChanged, this, &Frm_RiLi::MonthView1_SelChange);
}

void Frm_RiLi::MonthView1_SelChange() { showSelectedDate(); }

void Frm_RiLi::showSelectedDate()
{
    const QDate selected = MonthView1->selectedDate();
    Label7->setText(QLocale().toString(selected, QLocale::ShortFormat));
    Label8->setText(shell::LunarDateText(selected));
}
