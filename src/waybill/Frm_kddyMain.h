#pragma once

#include "waybill/ExpressMenu.h"
#include "waybill/ExpressPrintSettings.h"

#include <QWidget>
#include <array>
#include <vector>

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

// The express menu, the entry window of waybill printing: down the left a panel of entries (every
// carrier's waybill window, then the records query, the print settings, the help text and the way
// back; see expressMenuEntries()), the help text beside it. Modeless, one instance, opened by the main menu's tile;
// the windows it opens are modal over it. Its load fills the five district lists.
class Frm_kddyMain : public QWidget {
    Q_OBJECT
public:
    explicit Frm_kddyMain(const platform::Session& session, QWidget* parent = nullptr);

    // Carries out the entry of that index; any other index does nothing.
    void Label_CD_Click(int index);
    void Label_CD_MouseMove(int index);
    void ImageCD_MouseMove();

    QLabel* Picture1 = nullptr;
    QFrame* ShLeft = nullptr;
    std::array<QFrame*, 1> Framees {};
    ui::MenuLabel* ImageCD = nullptr;
    // One member per entry, indexed as the entries are.
    std::vector<QLabel*> Image2;
    std::vector<QLabel*> Lbl_ImgMenu;
    std::vector<ui::MenuLabel*> Label_CD;
    QTextBrowser* RichTextBox1 = nullptr;

    // The district lists its load filled, which the print settings it opens offer.
    const MunicipalityDistricts& districts() const { return m_districts; }

private:
    void buildControls();
    void buildEntries();
    void Form_Load();
    void toggleHelp(QLabel& caption);

    // The entries its panel was built from, in index order.
    std::vector<ExpressMenuEntry> m_entries;
    // The session the waybill windows it opens read and write.
    const platform::Session& m_session;
    MunicipalityDistricts m_districts;
};

} // namespace waybill
