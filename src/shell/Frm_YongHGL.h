#pragma once

// The user accounts window "用户管理": any user changes a user's password by typing the old one;
// users with advanced rights also add and delete users. The rules live in shell/UserAccounts.

#include "platform/db/Session.h"

#include <QWidget>
#include <array>

class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace db {
class RecordChanged;
}

class Frm_YongHGL : public QWidget {
    Q_OBJECT
public:
    explicit Frm_YongHGL(const platform::Session& session, QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Comd_BaoC = nullptr;
    QPushButton* Comd_Del = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLineEdit* Txt_id = nullptr;
    QLineEdit* Txt_name = nullptr;
    QLineEdit* Txt_mm1 = nullptr;
    QGroupBox* f = nullptr;
    // Option (1) "高级用户" and option (2) "普通用户".
    std::array<QRadioButton*, 2> 等级 {};
    QPushButton* XPBut_XinZ = nullptr;
    QPushButton* Command2 = nullptr;
    QFrame* Line1 = nullptr;

public slots:
    void Comd_BaoC_Click();
    void Comd_Del_Click();
    void XPBut_XinZ_Click();
    void Command2_Click();

private:
    void buildControls();
    void Form_Load();
    void clearPasswordBoxes();
    // After a change or deletion refused because another program changed or deleted the user: the
    // names as they are now, none chosen, and the refusal under the window's own title.
    void showRefusedUserAsItIsNow(const db::RecordChanged& refusal);
    // The session whose shared connection this window reads and writes.
    const platform::Session& m_session;
};
