/*
 * Builds the preview window and passes its buttons on to the list. The constructor copies the
 * cells and the title, then hands the view references to those copies, so a title changed in the
 * settings dialog is the window's own. The three buttons are connected directly to the view's
 * handlers; the window itself only lays out, positions and shows. Closing it runs the destructor,
 * which resets the caller's flag.
 */
#include "printdll/CPrintFrame.h"

#include "platform/ui/ScreenPlacement.h"
#include "printdll/CPrintListView.h"

#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quillon {

namespace {
    constexpr int WindowWidth = 600;
    constexpr int WindowHeight = 450;

    // The button bar is laid out in dialog units of an 8-point sans font: 6 x 13 pixels to
    // 4 x 8 units.
    int duX(int units) { return (units * 6 + 2) / 4; }
    // Half the divisor is added so that the division rounds to the nearest pixel: duY(37) is (481
    // + 4) / 8 = 60, the height of the button bar.
    int duY(int units) { return (units * 13 + 4) / 8; }

    QPushButton* barButton(QWidget* bar, const QString& text, int x, int y)
    {
        auto* button = new QPushButton(text, bar);
        button->setGeometry(duX(x), duY(y), duX(74), duY(21));
        button->setAutoDefault(false);
        return button;
    }
} // namespace

CPrintFrame::CPrintFrame(const PrintDataBuffer& buffer, const QString& title, std::int32_t* openFlag)
    : threadData(buffer)
    , pageTitle(title)
    , m_openFlag(openFlag)
{
    // Closing deletes the window, so it must be created with new and not touched after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("数据打印"));
    setWindowIcon(previewIcon());

    buttonBar = new QWidget(this);
    buttonBar->setFixedHeight(duY(37));
    printButton = barButton(buttonBar, QStringLiteral("打印..."), 7, 8);
    previewButton = barButton(buttonBar, QStringLiteral("打印预览"), 99, 8);
    settingsButton = barButton(buttonBar, QStringLiteral("打印设置"), 194, 8);
    auto* border = new QFrame(this);
    border->setFrameShape(QFrame::HLine);
    border->setFrameShadow(QFrame::Sunken);

    view = new CPrintListView(this, threadData, pageTitle);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buttonBar);
    layout->addWidget(border);
    // The stretch factor of 1 gives the list all the height that the fixed bar and the line leave
    // over.
    layout->addWidget(view, 1);

    connect(printButton, &QPushButton::clicked, view, &CPrintListView::OnPrintButton);
    connect(previewButton, &QPushButton::clicked, view, &CPrintListView::OnPreviewButton);
    connect(settingsButton, &QPushButton::clicked, view, &CPrintListView::OnSettingsButton);
}

CPrintFrame::~CPrintFrame()
{
    // The flag is optional. When given, it must stay valid for as long as the window lives,
    // because it is written here.
    if (m_openFlag)
        *m_openFlag = 0;
}

QRect CPrintFrame::windowRect(const QSize& screen)
{
    // On a 1920 x 1080 screen the corner is 960 - 300 = 660 and 540 - 225 = 315. A screen smaller
    // than the window gives negative coordinates.
    const int cx = screen.width() / 2;
    const int cy = screen.height() / 2;
    return QRect(QPoint(cx - WindowWidth / 2, cy - WindowHeight / 2), QSize(WindowWidth, WindowHeight));
}

void CPrintFrame::showPreview()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the window's own size stands in, which puts the corner at 0, 0.
    setGeometry(windowRect(screen ? screen->geometry().size() : QSize(WindowWidth, WindowHeight)));
    ui::placeOnScreen(this);
    show();
    raise();
    activateWindow();
}

QIcon previewIcon()
{
    // The 16 colours of the classic icon palette that the picture uses.
    const QColor black(0, 0, 0), grey(128, 128, 128), silver(192, 192, 192), white(255, 255, 255), navy(0, 0, 128),
        blue(0, 0, 255), green(0, 128, 0);
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The sheet coming out of the top, with lines of a table on it.
    p.fillRect(9, 2, 14, 14, white);
    p.setPen(black);
    // A one-pixel outline covers one pixel more than its size, so width 13 frames the 14 filled
    // columns. The lower edge is covered by the printer's body, which must be drawn afterwards.
    p.drawRect(9, 2, 13, 14);
    p.setPen(navy);
    for (int y = 5; y <= 13; y += 3)
        p.drawLine(11, y, 20, y);
    p.setPen(blue);
    p.drawLine(15, 4, 15, 14);
    // The printer's body and its paper slot.
    p.fillRect(2, 14, 28, 12, silver);
    p.setPen(black);
    p.drawRect(2, 14, 27, 12);
    p.fillRect(3, 24, 26, 2, grey);
    p.fillRect(7, 17, 18, 2, black);
    p.fillRect(24, 21, 3, 2, green);
    // The printed sheet below.
    p.fillRect(6, 26, 20, 4, white);
    p.setPen(black);
    p.drawRect(6, 26, 19, 4);
    // Painting has to end before the image is converted, while the painter no longer holds it.
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace quillon
