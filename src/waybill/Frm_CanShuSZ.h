#pragma once

// The express print settings window "参数设置": the four default remarks and the sender's default
// details that every waybill window starts from, the back colours of the sender-side and
// receiver-side input boxes, and the reminder time. The sender's address is picked through a
// chain of lists: province (the express menu's five cities first), city, district.
//
// A new window is made for every opening and shown modally (openExpressPrintSettings), so its boxes
// always start from what is stored. The rules live in ExpressPrintSettings; the window reads its
// boxes, calls one of them per action and shows the outcome through the message seam.

#include "platform/db/Session.h"
#include "waybill/ExpressPrintSettings.h"

#include <QDialog>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace waybill {

enum class InputSide;

class Frm_CanShuSZ : public QDialog {
    Q_OBJECT
public:
    Frm_CanShuSZ(const platform::Session& session, MunicipalityDistricts districts, QWidget* parent = nullptr);
    ~Frm_CanShuSZ() override;

    // Members 0 to 3 (remarks) and 5 to 12 (sender details); there is no member 4.
    std::array<QLineEdit*, 13> Text_kh {};
    QGroupBox* XPFrame1 = nullptr;
    QPushButton* XPBut_BaoC = nullptr;
    QGroupBox* XPFrame3 = nullptr;
    QComboBox* Combo1 = nullptr;
    QListWidget* List_shenshi = nullptr;
    QListWidget* List_quzheng = nullptr;
    QPushButton* XPButton2 = nullptr;
    QGroupBox* XPFrame4 = nullptr;
    QLineEdit* Text4 = nullptr;
    QLineEdit* Text5 = nullptr;
    QGroupBox* XPFrame2 = nullptr;
    QLineEdit* Text_khtime = nullptr;
    QPushButton* XPButton2time = nullptr;
    QPushButton* XPButton4 = nullptr;

    // The handlers are plain members (moc reads no Chinese names).
    void XPBut_BaoC_Click();
    void XPButton2_Click();
    void Text_kh_LostFocus();
    void Text4_Click();
    void Text5_Click();
    void Combo1_Click();
    void List_shenshi_Click(QListWidgetItem* item);
    void List_quzheng_Click(QListWidgetItem* item);
    void Text_khtime_LostFocus();
    void XPButton2time_Click();
    void XPButton4_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildRemarkFrame();
    void buildSenderFrame();
    void buildColourFrame();
    void buildReminderFrame();
    void Form_Load();
    void chooseInputColor(InputSide side, QLineEdit* swatch, const QString& failureLabel);
    // Leaving a box warns at most once; the warning's own message box takes the focus too.
    bool m_warning = false;
    // The session whose shared connection this window reads and writes.
    const platform::Session& m_session;
    // The five municipalities' districts, listed in place of the region tables' cities.
    MunicipalityDistricts m_districts;
};

// Shows the window modally over `parent` and returns when it closes.
void openExpressPrintSettings(
    const platform::Session& session, const MunicipalityDistricts& districts, QWidget* parent = nullptr);

} // namespace waybill
