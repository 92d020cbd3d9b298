#pragma once

#include "printdll/PrintDataBuffer.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class QPushButton;

namespace quillon {

class CPrintListView;

// The preview window "数据打印": a button bar ("打印...", "打印预览", "打印设置") above the report
// list. It is not modal and lives on the host's GUI thread, served by the host's event loop; it
// owns a copy of the cells and the title of its own, taken when it is made, so the host may fill
// the library's buffer again meanwhile. It deletes itself when closed and then clears the
// one-preview flag it was given.
class CPrintFrame : public QWidget {
    Q_OBJECT
public:
    CPrintFrame(const PrintDataBuffer& buffer, const QString& title, std::int32_t* openFlag);
    ~CPrintFrame() override;

    // 600 x 450 pixels in the middle of a screen of that size.
    static QRect windowRect(const QSize& screen);
    // Places the window in the middle of its screen, shows and activates it.
    void showPreview();

    // The preview's own cells and title; the settings dialog edits the title.
    PrintDataBuffer threadData;
    QString pageTitle;

    QWidget* buttonBar;
    QPushButton* printButton;
    QPushButton* previewButton;
    QPushButton* settingsButton;
    CPrintListView* view;

private:
    std::int32_t* m_openFlag;
};

// The window's 32 x 32 icon in 16 colours: a printer with a printed sheet.
QIcon previewIcon();

} // namespace quillon
