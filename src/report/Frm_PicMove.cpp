/*
 * Shows a drawn report image in a maximised dialog and lets the user drag it about to see the
 * parts outside the window. A press records the grabbed point, moves reposition the label while
 * the drag flag is set, and a release clears the flag; the button is not checked. The dialog owns
 * the label as its child and hands it each new image.
 */
#include "report/Frm_PicMove.h"

#include "platform/Geometry.h"

#include <QMouseEvent>
#include <QPixmap>

namespace report {

PreviewPicture::PreviewPicture(QWidget* parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::HighlightedText));
    setPalette(pal);
    setCursor(Qt::OpenHandCursor);
}

void PreviewPicture::mousePressEvent(QMouseEvent* event)
{
    m_dragging = true;
    m_grabOffset = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void PreviewPicture::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // The event position is relative to the label, which itself moves, so it is mapped to the
    // parent first. Grabbed at (30, 40) while at (0, 0), then moved to (50, 45), the label goes to
    // (20, 5).
    move(mapToParent(event->position().toPoint()) - m_grabOffset);
    event->accept();
}

void PreviewPicture::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    event->accept();
}

Frm_PicMove::Frm_PicMove(QWidget* parent)
    : QDialog(parent)
    , Pic_Control(new PreviewPicture(this))
{
    setWindowTitle(QStringLiteral("打印预览"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(platform::twipsToPx(8070), platform::twipsToPx(5655));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::WindowText));
    setPalette(pal);
    Pic_Control->move(0, 0);
    Pic_Control->resize(platform::twipsToPx(8070), platform::twipsToPx(5655));
    setWindowState(Qt::WindowMaximized);
}

void Frm_PicMove::setPicture(const QImage& image)
{
    Pic_Control->setPixmap(QPixmap::fromImage(image));
    Pic_Control->resize(image.size());
    // An earlier picture may have been dragged away, so each new one starts at the corner.
    Pic_Control->move(0, 0);
}

QColor Frm_PicMove::pictureBackground() const { return Pic_Control->palette().color(QPalette::Window); }

} // namespace report
