/*
 * Builds the announcements window in code and carries out its three actions. The constructor
 * places the widgets in twips, connects their signals and lets Form_Load fill in the start values.
 * A fetch begins in XPButton1_Click, shows its text through showProgress and ends in
 * fetchFinished, with or without a failure. The flag m_fetching and the disabled button cover that
 * whole span, so a new way out of a fetch has to pass through fetchFinished as well, or the button
 * stays off.
 */
#include "shell/Frm_NetOrvannet.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/Session.h"
#include "platform/db/Settings.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "shell/Announcements.h"
#include "shell/SiteClient.h"
#include "shell/VersionCheck.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

namespace shell {

namespace {

    using platform::setGeometryTwips;

    QFont songFont(double points, bool bold = false)
    {
        return platform::mappedFont(QStringLiteral("宋体"), points, bold);
    }

    // The running-script face the title was designed with is not installed here; the nearest
    // installed face is the Kai (regular script) one.
    QFont titleFont(double points) { return platform::mappedFont(QStringLiteral("楷体"), points); }

    QPixmap bannerPicture(const QSize& size)
    {
        QPixmap picture(size);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0.0, QColor(24, 48, 120));
        gradient.setColorAt(0.6, QColor(54, 96, 180));
        gradient.setColorAt(1.0, QColor(120, 160, 224));
        painter.fillRect(picture.rect(), gradient);
        painter.setPen(QPen(QColor(255, 255, 255, 40), 2));
        // Each line climbs at 45 degrees from the bottom edge to the top, so the first one starts
        // a full picture height to the left. With a height of 78 it runs from (-78, 78) to (0, 0);
        // starting at x = 0 would leave the upper left corner without lines.
        for (int x = -size.height(); x < size.width(); x += 24)
            painter.drawLine(x, size.height(), x + size.height(), 0);
        return picture;
    }

    // Sets three roles because widgets differ in the one they paint text with: a label uses
    // WindowText, a text box Text.
    void setTextColor(QWidget* widget, const QColor& color)
    {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        palette.setColor(QPalette::ButtonText, color);
        widget->setPalette(palette);
    }

    QLabel* transparentLabel(QWidget* parent, const QString& text, const QColor& color)
    {
        auto* label = new QLabel(text, parent);
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setAutoFillBackground(false);
        setTextColor(label, color);
        return label;
    }

    const QColor Green(0, 128, 0);
    const QColor DarkRed(128, 0, 0);
    const QColor Grey(224, 224, 224);

} // namespace

// The session is kept by reference and must outlive the window. CustomizeWindowHint turns off the
// default title bar hints, so just the title, minimise and close parts named here remain.
Frm_NetOrvannet::Frm_NetOrvannet(const platform::Session& session, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_session(session)
{
    setObjectName(QStringLiteral("Frm_NetOrvannet"));
    setWindowTitle(QStringLiteral("软件最新公告"));
    const QSize size(platform::twipsToPx(9420), platform::twipsToPx(7155));
    setFixedSize(size);
    // Centres on the whole primary screen, not on its free area: on 1920 by 1080 the centre is
    // (959, 539), so a window of 600 by 400 goes to (659, 339).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
    platform::setBackColor(this, Grey);

    // The banner begins above and left of the window, whose edges cut it off, and ends at -195 +
    // 1170 = 975 twips. The title and the version lie on it. Its geometry is set before the
    // picture is drawn, as the picture takes the label's size.
    Image1 = new QLabel(this);
    setGeometryTwips(Image1, -90, -195, 9690, 1170);
    Image1->setPixmap(bannerPicture(Image1->size()));

    lblTitle = transparentLabel(this, QStringLiteral("Quorvella"), QColor(192, 192, 255));
    lblTitle->setFont(titleFont(21.75));
    setGeometryTwips(lblTitle, 2520, 240, 4695, 480);

    lblVersion = transparentLabel(this, QStringLiteral("版本：") + VersionLabel, QColor(0, 0, 255));
    lblVersion->setFont(songFont(10.5, true));
    setGeometryTwips(lblVersion, 5520, 720, 3255, 225);
    // The installed face runs taller and wider than the one the place was measured for; the label
    // keeps its place and grows to its text, so the version is never cut off.
    lblVersion->resize(lblVersion->size().expandedTo(lblVersion->sizeHint()));

    XPButton2 = new QPushButton(QStringLiteral("欢迎访问软件作者网站，了解更多产品信息"), this);
    setGeometryTwips(XPButton2, 240, 1200, 8775, 375);

    Label2 = transparentLabel(this,
        QStringLiteral(
            "非常感谢您使用本系统，我们将一直为您服务，不断的完善本系统，非常乐意按您提出来的建议来改进完善系统，"
            "使之完全符合您的要求！请下载公告文件,及时更新最新版本!"),
        Green);
    Label2->setWordWrap(true);
    setGeometryTwips(Label2, 240, 1680, 8775, 495);

    Label1 = new QLabel(QStringLiteral("软件作者网站：") + siteBaseUrl(), this);
    setTextColor(Label1, Green);
    Label1->setFont(songFont(10.5));
    Label1->setWordWrap(true);
    setGeometryTwips(Label1, 240, 2280, 8535, 495);

    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::NoFrame);
    Line1->setAutoFillBackground(true);
    QPalette linePalette = Line1->palette();
    linePalette.setColor(QPalette::Window, Green);
    Line1->setPalette(linePalette);
    // Three pixels high, from one above the 2880 twips mark to one below. The width is the
    // difference of both converted ends, so rounding cannot move the right end off the pixel of
    // 9000 twips.
    Line1->setGeometry(platform::twipsToPx(240), platform::twipsToPx(2880) - 1,
        platform::twipsToPx(9000) - platform::twipsToPx(240), 3);

    Label6 = transparentLabel(this, QStringLiteral("软件作者最新程序版本号公告："), Green);
    Label6->setFont(songFont(10.5));
    Label6->move(platform::twipsToPx(240), platform::twipsToPx(3240));
    Label6->adjustSize();

    Text2 = new QPlainTextEdit(this);
    Text2->setReadOnly(true);
    Text2->setFrameShape(QFrame::NoFrame);
    // A bar that is always shown keeps the text width, and so the line wrapping, the same while
    // the text grows.
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette textPalette = Text2->palette();
    textPalette.setColor(QPalette::Text, DarkRed);
    textPalette.setColor(QPalette::Base, QColor(221, 248, 222));
    Text2->setPalette(textPalette);
    setGeometryTwips(Text2, 240, 3480, 8745, 2970);
    platform::keepAbove(Label6, Text2);

    XPCheckBox1 = new QCheckBox(QStringLiteral("启用每次打开系统时获取最新版本号"), this);
    XPCheckBox1->setFont(songFont(9));
    setTextColor(XPCheckBox1, DarkRed);
    setGeometryTwips(XPCheckBox1, 240, 6720, 3375, 255);

    XPButton1 = new QPushButton(QStringLiteral("下载公告文件(此功能需要连接到互联网)"), this);
    setGeometryTwips(XPButton1, 5760, 6600, 3375, 375);

    Image1->lower();
    // The caption's font runs a little taller than its row; keep its text above the box below.
    Label6->raise();
    connect(XPButton1, &QPushButton::clicked, this, &Frm_NetOrvannet::XPButton1_Click);
    // clicked is not sent for setChecked, as toggled would be, so Form_Load does not write the
    // setting back.
    connect(XPCheckBox1, &QCheckBox::clicked, this, &Frm_NetOrvannet::XPCheckBox1_Click);
    connect(XPButton2, &QPushButton::clicked, this, &Frm_NetOrvannet::XPButton2_Click);

    // Comes last because it uses Text2 and XPCheckBox1.
    Form_Load();
}

void Frm_NetOrvannet::Form_Load()
{
    Text2->clear();
    XPCheckBox1->setChecked(m_session.versionCheckOnStart());
}

// Replaces the whole content, so the caller has to pass all the text to be shown, not just the
// newest part. The scroll to the end follows setPlainText because the bar's maximum depends on the
// new text.
void Frm_NetOrvannet::showProgress(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text2->setPlainText(shown);
    Text2->verticalScrollBar()->setValue(Text2->verticalScrollBar()->maximum());
}

void Frm_NetOrvannet::XPButton1_Click()
{
    // The button stays off until the fetch is over, so a second click cannot start another.
    if (m_fetching)
        return;
    m_fetching = true;
    XPButton1->setEnabled(false);
    Text2->clear();
    try {
        // The second callback ignores its first argument, so the box keeps what showProgress last
        // put there.
        fetchAnnouncements(
            this, [this](const QString& text) { showProgress(text); },
            [this](const QString&, std::exception_ptr failure) { fetchFinished(failure); });
    } catch (const std::exception&) {
        // A call that throws at once takes the same ending as a failure handed to the callback,
        // which gives the button back.
        fetchFinished(std::current_exception());
    }
}

void Frm_NetOrvannet::fetchFinished(std::exception_ptr failure)
{
    if (failure) {
        try {
            // An exception_ptr gives no direct access to its exception; throwing it again is how
            // the object is reached for the report. A null pointer means the fetch succeeded.
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            ui::reportHandlerFailure(QStringLiteral("XPButton1_Click："), e, this);
        }
    }
    XPButton1->setEnabled(true);
    m_fetching = false;
}

void Frm_NetOrvannet::XPCheckBox1_Click()
{
    // Only the stored row changes; the switch in memory keeps its start-up value until the next start.
    try {
        // The box has already changed when clicked arrives, so ticking it stores "1" and clearing
        // it stores "0".
        db::replaceSetting(m_session.database(), db::SettingsTable::Basic_beiyong, QStringLiteral("97"),
            XPCheckBox1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    } catch (const std::exception& e) {
        ui::reportHandlerFailure(QStringLiteral("XPCheckBox1_Click："), e, this);
    }
}

void Frm_NetOrvannet::XPButton2_Click()
{
    if (!ui::openUrl(QUrl(siteBaseUrl())))
        ui::message(
            QStringLiteral("调用浏览器错误！"), QStringLiteral("错误："), ui::Icon::Critical, ui::Buttons::Ok, this);
}

} // namespace shell
