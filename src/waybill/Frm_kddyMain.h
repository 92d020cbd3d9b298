#pragma once

#include "waybill/ExpressPrintSettings.h"

#include <QWidget>
#include <array>

class QFrame;
class QLabel;
class QTextBrowser;

namespace platform {
class Session;
}
namespace ui {
class MenuLabel;
}

namespace waybill {

// The express menu, the entry window of waybill printing: down the left a panel of twelve entries
// (the eight carriers' waybill windows, the records query, the print settings, the help text and
// the way back), the help text beside it. Modeless, one instance, opened by the main menu's tile;
// the windows it opens are modal over it. Its load fills the five district lists.
class Frm_kddyMain : public QWidget {
    Q_OBJECT
public:
    explicit Frm_kddyMain(const platform::Session& session, QWidget* parent = nullptr);

    // Carries out entry 0 to 11; any other index does nothing.
    void Label_CD_Click(int index);
    void Label_CD_MouseMove(int index);
    void ImageCD_MouseMove();

    QLabel* Picture1 = nullptr;
    QFrame* ShLeft = nullptr;
    std::array<QFrame*, 1> Framees {};
    ui::MenuLabel* ImageCD = nullptr;
    std::array<QLabel*, 12> Image2 {};
    std::array<QLabel*, 12> Lbl_ImgMenu {};
    std::array<ui::MenuLabel*, 12> Label_CD {};
    QTextBrowser* RichTextBox1 = nullptr;

    // The district lists its load filled, which the print settings it opens offer.
    const MunicipalityDistricts& districts() const { return m_districts; }

private:
    void buildControls();
    void buildEntries();
    void Form_Load();
    void toggleHelp();

    // The session the waybill windows it opens read and write.
    const platform::Session& m_session;
    MunicipalityDistricts m_districts;
};

} // namespace waybill
