#include "shell/Frm_login.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "platform/ui/WindowRegistry.h"
#include "shell/BuiltInPictures.h"
#include "shell/Frm_NewMain.h"
#include "shell/LoginService.h"
#include "shell/ProgramExit.h"
#include "shell/StarPasswordStyle.h"
#include "shell/Startup.h"
#include "shell/VersionCheck.h"
#include "waybill/WaybillTemplate.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace shell {

namespace {

    constexpr int LeftTwips = 4185;
    constexpr int WidthTwips = 6870;
    constexpr int TopTwips = 2895;
    constexpr int HeightTwips = 4200;

    const QColor Grey(128, 128, 128);

    QLabel* makeLabel(
        QWidget* parent, const QString& text, const QFont& font, const QColor& colour, Qt::Alignment align)
    {
        auto* label = new QLabel(text, parent);
        label->setFont(font);
        label->setAlignment(align);
        platform::setForeColor(label, colour);
        return label;
    }

    QPushButton* makeButton(QWidget* parent, const QString& text)
    {
        auto* button = new QPushButton(text, parent);
        button->setFont(platform::mappedFont(QStringLiteral("宋体"), 9));
        button->setCursor(Qt::PointingHandCursor);
        return button;
    }

} // namespace

Frm_login::Frm_login(RunningProgram& program, QWidget* parent)
    // An ordinary window without frame: under some window managers a frameless tool window is
    // placed where Qt does not hear of it, and the name list then drops down in the screen's corner.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_program(program)
{
    setObjectName(QStringLiteral("Frm_login"));
    setWindowTitle(QStringLiteral("Quorvella"));
    platform::setBackColor(this, platform::fromWinColor(0xFFC0C0));
    platform::setGeometryTwips(this, LeftTwips, TopTwips, WidthTwips, HeightTwips);

    Image2 = new QLabel(this);
    Image2->setPixmap(keptLoginBanner());
    Image2->setScaledContents(true);
    platform::setGeometryTwips(Image2, 0, -120, 6810, 1335);

    Label17 = new QLabel(QStringLiteral("版本：") + VersionLabel, this);
    platform::setGeometryTwips(Label17, 4440, 960, 2175, 255);
    // Sized by its text in the desktop's font (cut at 11 pt in the designed box), and moved left by
    // what it then needs to end inside the window.
    Label17->resize(Label17->sizeHint().expandedTo(Label17->size()));
    Label17->move(std::min(Label17->x(), width() - Label17->width()), Label17->y());

    Label1 = makeLabel(this, QStringLiteral("用 户 设 置"), platform::mappedFont(QStringLiteral("宋体"), 10.5, true),
        Grey, Qt::AlignCenter);
    platform::setGeometryTwips(Label1, 2115, 1440, 2295, 285);

    Label8 = makeLabel(this, QStringLiteral("用户姓名"), platform::mappedFont(QStringLiteral("宋体"), 9, true), Grey,
        Qt::AlignRight | Qt::AlignVCenter);
    platform::setGeometryTwips(Label8, 705, 1875, 975, 345);

    Combo1 = new QComboBox(this);
    Combo1->setEditable(false);
    platform::setGeometryTwips(Combo1, 1800, 1807, 3484, 300);

    Label4 = makeLabel(this, QStringLiteral("用户密码"), platform::mappedFont(QStringLiteral("宋体"), 9, true), Grey,
        Qt::AlignRight | Qt::AlignVCenter);
    platform::setGeometryTwips(Label4, 705, 2460, 975, 345);

    txtPassword = new QLineEdit(this);
    txtPassword->setFrame(false);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setFont(platform::mappedFont(QStringLiteral("宋体"), 12));
    // Black on white, a star for each character: a palette and a style hint, as a style sheet
    // would cost the window a sheet style of its own before its first paint.
    QPalette passwordPalette = txtPassword->palette();
    passwordPalette.setColor(QPalette::Text, Qt::black);
    passwordPalette.setColor(QPalette::Base, Qt::white);
    txtPassword->setPalette(passwordPalette);
    auto* stars = new StarPasswordStyle;
    stars->setParent(txtPassword);
    txtPassword->setStyle(stars);
    platform::setGeometryTwips(txtPassword, 1800, 2418, 3484, 300);

    XPBut_XTDengLu = makeButton(this, QStringLiteral("登录系统"));
    platform::setGeometryTwips(XPBut_XTDengLu, 1785, 3015, 1095, 375);
    XPBut_XTExit = makeButton(this, QStringLiteral("退出系统"));
    platform::setGeometryTwips(XPBut_XTExit, 4215, 3015, 1095, 375);

    Label2 = makeLabel(this, QStringLiteral("使用中有任何问题或建议，欢迎与软件作者联系，我们将竭诚为您服务！"),
        platform::mappedFont(QStringLiteral("宋体"), 10.5), QColor(0, 128, 0), Qt::AlignLeft | Qt::AlignVCenter);
    Label2->adjustSize();
    // A line wider in the desktop's font moves left by what it needs to end inside the window.
    Label2->move(std::min(platform::twipsToPx(240), width() - Label2->width()), platform::twipsToPx(3855));

    setTabOrder(Combo1, txtPassword);
    setTabOrder(txtPassword, XPBut_XTDengLu);
    setTabOrder(XPBut_XTDengLu, XPBut_XTExit);
    Combo1->setFocus();

    connect(Combo1, &QComboBox::activated, this, [this] { txtPassword->setFocus(); });
    // Enter only moves on to the login button; the login itself waits for the click.
    connect(txtPassword, &QLineEdit::returnPressed, this, [this] { XPBut_XTDengLu->setFocus(); });
    connect(XPBut_XTDengLu, &QPushButton::clicked, this, &Frm_login::XPBut_XTDengLu_Click);
    connect(XPBut_XTExit, &QPushButton::clicked, this, &Frm_login::XPBut_XTExit_Click);
}

bool Frm_login::runLoadStep()
{
    const std::optional<QStringList> users = runStartup(primaryScreenTwips(), m_program);
    if (!users)
        return false;
    fillUserList(*users);
    placeWindow();
    // The version check's download starts after this window's first paint: the window a user
    // waits for comes first.
    return finishStartup(m_program.session, this);
}

void Frm_login::fillUserList(const QStringList& names)
{
    Combo1->clear();
    Combo1->addItems(names);
    // Nobody is chosen until the user picks a name.
    Combo1->setCurrentIndex(-1);
}

void Frm_login::placeWindow()
{
    const QRect place = geometry();
    setGeometry(place.x(), platform::twipsToPx(TopTwips), place.width(), platform::twipsToPx(HeightTwips));
}

void Frm_login::XPBut_XTDengLu_Click()
{
    try {
        const LoginResult result = checkLogin(m_program.session.database(), Combo1->currentText(), txtPassword->text());
        switch (result.outcome) {
        case LoginOutcome::NoUserChosen:
            ui::message(NoUserChosenText, NoUserChosenTitle, ui::Icon::None, ui::Buttons::Ok, this);
            return;
        case LoginOutcome::UnknownUser:
            ui::message(UnknownUserText, LoginRefusedTitle, ui::Icon::None, ui::Buttons::Ok, this);
            return;
        case LoginOutcome::WrongPassword:
            ui::message(WrongPasswordText, LoginRefusedTitle, ui::Icon::None, ui::Buttons::Ok, this);
            txtPassword->setFocus();
            return;
        case LoginOutcome::Success:
            break;
        }
        m_program.session.signIn(result.userName, result.rights);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut_XTDengLu_Click："), error, this);
        return;
    }
    m_loggedIn = true;
    close();
    ui::openSessionWindow<Frm_NewMain>(m_program);
    // The day's first template waybill finds LibreOffice started.
    waybill::startOfficeForTemplatePrints(m_program.session.database());
}

void Frm_login::XPBut_XTExit_Click() { endProgram(); }

void Frm_login::closeEvent(QCloseEvent* event)
{
    event->accept();
    // Leaving the login window without logging in leaves nothing to run.
    if (!m_loggedIn)
        endProgram();
}

} // namespace shell
