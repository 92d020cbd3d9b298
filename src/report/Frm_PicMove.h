#pragma once

#include <QDialog>
#include <QLabel>

namespace report {

// The preview surface: shows the drawn report and, while a mouse button is held down on it,
// moves with the mouse inside the preview window, as a window moves by its caption.
class PreviewPicture : public QLabel {
    Q_OBJECT
public:
    explicit PreviewPicture(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    QPoint m_grabOffset;
};

// The print preview window "打印预览": opened maximised over the report print dialog, holding
// the picture Pic_Control at its top-left corner, sized to the drawn report.
class Frm_PicMove : public QDialog {
    Q_OBJECT
public:
    explicit Frm_PicMove(QWidget* parent = nullptr);

    // Shows a drawn report on the picture, which takes the image's size.
    void setPicture(const QImage& image);
    // The background the picture is cleared to before drawing.
    QColor pictureBackground() const;

    PreviewPicture* Pic_Control;
};

} // namespace report
