#pragma once

#include "shell/RunningProgram.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shell {

// The login window, the program's first window. Its load step runs the start-up; a successful
// login records the user and replaces it by the main menu. Closing it any other way ends the
// program.
class Frm_login : public QWidget {
    Q_OBJECT
public:
    explicit Frm_login(RunningProgram& program, QWidget* parent = nullptr);

    // The load step: the start-up sequence, which fills Combo1 and places the window. False when
    // the program must end (the message has been shown).
    bool runLoadStep();
    void fillUserList(const QStringList& names);
    // Top 2895 and height 4200 twips; the left edge stays where the window is designed.
    void placeWindow();

    void XPBut_XTDengLu_Click();
    void XPBut_XTExit_Click();

    QLabel* Image2;
    QLabel* Label17;
    QLabel* Label1;
    QLabel* Label8;
    QComboBox* Combo1;
    QLabel* Label4;
    QLineEdit* txtPassword;
    QPushButton* XPBut_XTDengLu;
    QPushButton* XPBut_XTExit;
    QLabel* Label2;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_loggedIn = false;
    // The program whose session start-up opens and fills and the login signs in.
    RunningProgram& m_program;
};

} // namespace shell
