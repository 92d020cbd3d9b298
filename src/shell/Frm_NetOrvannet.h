#pragma once

#include "platform/db/Session.h"

#include <QWidget>
#include <exception>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace shell {

// The announcements window "软件最新公告": downloads and shows the maker's announcements, holds
// the switch of the start-up version check and opens the maker's web site.
class Frm_NetOrvannet : public QWidget {
    Q_OBJECT
public:
    explicit Frm_NetOrvannet(const platform::Session& session, QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QPushButton* XPButton2 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QFrame* Line1 = nullptr;
    QLabel* Label6 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QCheckBox* XPCheckBox1 = nullptr;
    QPushButton* XPButton1 = nullptr;

public slots:
    void XPButton1_Click();
    void XPCheckBox1_Click();
    void XPButton2_Click();

private:
    void Form_Load();
    void showProgress(const QString& text);
    void fetchFinished(std::exception_ptr failure);

    bool m_fetching = false;
    // The session whose shared connection this window reads and writes.
    const platform::Session& m_session;
};

} // namespace shell
