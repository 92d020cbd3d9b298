#include "shell/Frm_YongHGL.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/accounts/Rights.h"
#include "platform/db/LoadedRow.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "shell/StarPasswordStyle.h"
#include "shell/UserAccounts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <algorithm>

namespace {

const QColor BackColor = platform::fromWinColor(0xFEEBE7);
const QColor Teal(0, 128, 128);
const QString ConfirmTitle = QStringLiteral("关键操作的确认");
const QString ResultTitle = QStringLiteral("操作结果报告");

void paintBack(QWidget* widget) { platform::setBackColor(widget, BackColor); }

QLabel* addLabel(QWidget* frame, const QString& text, int leftTwips, int topTwips)
{
    auto* label = new QLabel(text, frame);
    platform::setForeColor(label, Teal);
    label->adjustSize();
    label->move(platform::twipsToPx(leftTwips), platform::twipsToPx(topTwips) + 2);
    return label;
}

QLineEdit* addBox(QWidget* frame, const char* name, int left, int top, int width, int height)
{
    auto* box = new QLineEdit(frame);
    box->setObjectName(QString::fromLatin1(name));
    platform::setGeometryTwips(box, left, top, width, height);
    return box;
}

QPushButton* addButton(
    QWidget* frame, const char* name, const QString& caption, int left, int top, int width, int height)
{
    auto* button = new QPushButton(caption, frame);
    button->setObjectName(QString::fromLatin1(name));
    platform::setGeometryTwips(button, left, top, width, height);
    return button;
}

} // namespace

Frm_YongHGL::Frm_YongHGL(const platform::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_session(session)
{
    setWindowTitle(QStringLiteral("用户管理"));
    paintBack(this);
    setFixedSize(platform::twipsToPx(8940), platform::twipsToPx(4530));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    buildControls();
    Form_Load();
}

void Frm_YongHGL::buildControls()
{
    auto* stars = new shell::StarPasswordStyle;
    stars->setParent(this);

    Frame1 = new QGroupBox(QStringLiteral("更改//删除"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    paintBack(Frame1);
    platform::setGeometryTwips(Frame1, 117, 117, 3731, 4095);

    addLabel(Frame1, QStringLiteral("用户名称："), 360, 600);
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    Combo1->setStyleSheet(QStringLiteral("QComboBox { color: rgb(0, 128, 128); background: white; }"));
    platform::setGeometryTwips(Combo1, 1440, 600, 1924, 273);
    // A drop-down list is as high as its font needs, whatever height it was given.
    Combo1->resize(Combo1->width(), std::max(Combo1->height(), Combo1->sizeHint().height()));

    addLabel(Frame1, QStringLiteral("原来口令："), 360, 1080);
    Text1 = addBox(Frame1, "Text1", 1440, 1080, 1885, 360);
    Text1->setFont(platform::mappedFont(QStringLiteral("宋体"), 12, true));
    QPalette bluePalette = Text1->palette();
    bluePalette.setColor(QPalette::Text, QColor(0, 0, 192));
    Text1->setPalette(bluePalette);
    addLabel(Frame1, QStringLiteral("变更口令："), 360, 1680);
    Text2 = addBox(Frame1, "Text2", 1440, 1680, 1885, 305);
    addLabel(Frame1, QStringLiteral("确认口令："), 360, 2223);
    Text3 = addBox(Frame1, "Text3", 1440, 2223, 1885, 305);
    for (QLineEdit* box : { Text1, Text2, Text3 }) {
        box->setEchoMode(QLineEdit::Password);
        box->setStyle(stars);
    }

    Comd_BaoC = addButton(Frame1, "Comd_BaoC", QStringLiteral("保存设置"), 345, 3450, 1185, 360);
    Comd_Del = addButton(Frame1, "Comd_Del", QStringLiteral("删除用户"), 1875, 3420, 1185, 360);

    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setStyleSheet(QStringLiteral("background: rgb(0, 128, 128);"));
    Line1->setGeometry(platform::twipsToPx(4095) - 2, platform::twipsToPx(234), 5, platform::twipsToPx(4199 - 234));

    Frame2 = new QGroupBox(QStringLiteral("新增用户"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    paintBack(Frame2);
    platform::setGeometryTwips(Frame2, 4329, 117, 4335, 4069);

    const QFont arial(QStringLiteral("Arial"), 9);
    addLabel(Frame2, QStringLiteral("编号："), 345, 600);
    Txt_id = addBox(Frame2, "Txt_id", 845, 600, 1575, 330);
    Txt_id->setMaxLength(5);
    addLabel(Frame2, QStringLiteral("姓名："), 351, 1320);
    Txt_name = addBox(Frame2, "Txt_name", 845, 1320, 1575, 330);
    Txt_name->setMaxLength(10);
    addLabel(Frame2, QStringLiteral("密码："), 345, 2040);
    Txt_mm1 = addBox(Frame2, "Txt_mm1", 845, 2040, 1575, 330);
    Txt_mm1->setMaxLength(16);
    Txt_mm1->setEchoMode(QLineEdit::Password);
    Txt_mm1->setStyle(stars);
    for (QLineEdit* box : { Txt_id, Txt_name, Txt_mm1 })
        box->setFont(arial);

    f = new QGroupBox(QStringLiteral("用户等级设置"), Frame2);
    f->setObjectName(QStringLiteral("f"));
    paintBack(f);
    platform::setGeometryTwips(f, 2520, 480, 1695, 1095);
    等级[0] = new QRadioButton(QStringLiteral("高级用户"), f);
    platform::setGeometryTwips(等级[0], 360, 240, 1215, 375);
    等级[1] = new QRadioButton(QStringLiteral("普通用户"), f);
    platform::setGeometryTwips(等级[1], 360, 600, 1095, 375);
    等级[1]->setChecked(true);

    XPBut_XinZ = addButton(Frame2, "XPBut_XinZ", QStringLiteral("新增用户"), 819, 3393, 1183, 364);
    Command2 = addButton(Frame2, "Command2", QStringLiteral("关  闭"), 2340, 3393, 1183, 364);

    connect(Comd_BaoC, &QPushButton::clicked, this, &Frm_YongHGL::Comd_BaoC_Click);
    connect(Comd_Del, &QPushButton::clicked, this, &Frm_YongHGL::Comd_Del_Click);
    connect(XPBut_XinZ, &QPushButton::clicked, this, &Frm_YongHGL::XPBut_XinZ_Click);
    connect(Command2, &QPushButton::clicked, this, &Frm_YongHGL::Command2_Click);
}

void Frm_YongHGL::Form_Load()
{
    try {
        const QStringList names = shell::userNames(m_session.database());
        if (names.isEmpty())
            ui::message(QStringLiteral("无用户名！请您添加新用户！"), QStringLiteral("操作失败报告"), ui::Icon::None,
                ui::Buttons::Ok, this);
        else
            Combo1->addItems(names);
        // As in the login window, nobody is chosen until the user picks a name.
        Combo1->setCurrentIndex(-1);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Form_Load："), error, this);
    }
    const bool advanced = accounts::hasAdvancedRights(m_session.userRights());
    XPBut_XinZ->setEnabled(advanced);
    Comd_Del->setEnabled(advanced);
}

void Frm_YongHGL::Comd_BaoC_Click()
{
    try {
        shell::changePassword(
            m_session.database(), { Combo1->currentText(), Text1->text(), Text2->text(), Text3->text() });
        clearPasswordBoxes();
        ui::message(QStringLiteral("【变更口令】操作成功!"), ResultTitle, ui::Icon::None, ui::Buttons::Ok, this);
    } catch (const db::RecordChanged& refusal) {
        showRefusedUserAsItIsNow(refusal);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Comd_BaoC_Click："), error, this);
    }
}

void Frm_YongHGL::Comd_Del_Click()
{
    try {
        const QString name = Combo1->currentText();
        shell::checkUserToDelete(name);
        const QString question = QStringLiteral("您确定想删除:") + name + QStringLiteral(" 的记录么?");
        if (ui::message(question, ConfirmTitle, ui::Icon::None, ui::Buttons::OkCancel, this) != ui::Answer::Ok)
            return;
        shell::deleteUser(m_session.database(), name);
        Combo1->removeItem(Combo1->currentIndex());
        // The list does not move on to another user: a second click must not aim at someone else.
        Combo1->setCurrentIndex(-1);
        ui::message(QStringLiteral("【删除口令】操作成功!"), ResultTitle, ui::Icon::None, ui::Buttons::Ok, this);
        clearPasswordBoxes();
    } catch (const db::RecordChanged& refusal) {
        showRefusedUserAsItIsNow(refusal);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Comd_Del_Click："), error, this);
    }
}

void Frm_YongHGL::XPBut_XinZ_Click()
{
    try {
        shell::NewUser user { Txt_id->text(), Txt_name->text(), Txt_mm1->text(), QString() };
        shell::checkNewUser(user);
        user.rights = 等级[0]->isChecked() ? accounts::AdvancedRights : accounts::OrdinaryRights;
        const QString question = QStringLiteral("您确定要保存:") + Txt_id->text() + QStringLiteral(" 的记录么?");
        if (ui::message(question, ConfirmTitle, ui::Icon::None, ui::Buttons::OkCancel, this) != ui::Answer::Ok)
            return;
        const QString stored = shell::addUser(m_session.database(), user);
        // Names match case-blind, as the table finds them; the list shows the spelling just stored.
        const int existing = Combo1->findText(stored, Qt::MatchFixedString);
        if (existing < 0)
            Combo1->addItem(stored);
        else
            Combo1->setItemText(existing, stored);
        Txt_id->clear();
        Txt_name->clear();
        Txt_mm1->clear();
        ui::message(QStringLiteral("本次用户信息记录保存成功!"), QStringLiteral("操作结果提示"), ui::Icon::None,
            ui::Buttons::Ok, this);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPBut_XinZ_Click："), error, this);
    }
}

void Frm_YongHGL::Command2_Click() { close(); }

void Frm_YongHGL::showRefusedUserAsItIsNow(const db::RecordChanged& refusal)
{
    try {
        Combo1->clear();
        Combo1->addItems(shell::userNames(m_session.database()));
        Combo1->setCurrentIndex(-1);
        clearPasswordBoxes();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Form_Load："), error, this);
    }
    ui::message(refusal.text(), ResultTitle, ui::Icon::None, ui::Buttons::Ok, this);
}

void Frm_YongHGL::clearPasswordBoxes()
{
    Text1->clear();
    Text2->clear();
    Text3->clear();
}
