#pragma once

// The paper form every document window is drawn as: a frameless modal dialog of its design's size
// in the design's colours, holding one frame with the heading across its top, the number and date
// row under it, and the buttons along its bottom. What lies between (the header boxes, the line
// rows, the hint) is each window's own, built with the same label, box and button makers so that
// all documents look alike. Positions and sizes are twips on the frame.
//
// Opening one is the same for every document: it is numbered and dated at its first show, then
// shown modally over the window it belongs to (openDocumentFrame).

#include <QDialog>
#include <QLine>
#include <functional>
#include <vector>

class QDate;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace warehouse {

// The day new documents and postings are dated; tests fix it.
QDate documentToday();
void setDocumentToday(std::function<QDate()> today);

// No Q_OBJECT: moc cannot read the controls' Chinese names; connections use member pointers.
class DocumentFrame : public QDialog {
public:
    QFrame* XPFrame1 = nullptr;
    QLabel* Label2 = nullptr; // the heading
    QLineEdit* 编号 = nullptr;
    QLineEdit* 年 = nullptr;
    QLineEdit* 月 = nullptr;
    QLineEdit* 日 = nullptr;

    // At first show: dates and numbers a new document (each window knows its numbering).
    virtual void MakeDocNumber(const QDate& today) = 0;

protected:
    struct Paper {
        QString caption; // the window's title and object name
        QString heading;
        int widthTwips = 0;
        int heightTwips = 0;
        // A ruled form draws a line under each header box (the line rows rule themselves).
        bool ruled = false;
    };

    explicit DocumentFrame(QWidget* parent);

    // The dialog, its frame, the heading and the number and date row. `besideNumber` makes what
    // stands between the number and the date, so that Tab walks the row from left to right.
    void buildPaper(const Paper& paper, const std::function<void()>& besideNumber = {});
    // The frame's inner width.
    int paperWidth() const { return m_widthTwips - 120; }

    QLabel* label(const QString& text, int left, int top, int width, int height = 300);
    // A borderless box in the design's colour; the window filters its events.
    QLineEdit* box(const QString& name, int left, int top, int width, int height = 300);
    // A button of the row along the bottom.
    QPushButton* button(const QString& name, const QString& caption, int left);
    // A ruled line on the frame, in twips.
    void rule(int x1, int y1, int x2, int y2);

private:
    int m_widthTwips = 0;
    int m_heightTwips = 0;
    bool m_ruled = false;
};

// Gives a document window its caption (as title and object name), the 宋体 9 font, its fixed size
// in twips and the design's back colour; every document window opens alike.
void setUpDocumentDialog(QDialog& dialog, const QString& caption, int widthTwips, int heightTwips);

// Shows a document window modally, centred over the window it belongs to. The window is placed
// before it is first shown: a frameless window that the window manager places on its own can leave
// Qt believing it stands in the screen's corner, and every message box over it then opened there.
int execDocumentWindow(QDialog& window);

// Numbers and dates `window` as its first show does, then shows it modally, centred over the
// window it belongs to (execDocumentWindow); returns the dialog's result.
int openDocumentFrame(DocumentFrame& window);

} // namespace warehouse
