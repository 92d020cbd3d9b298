/*
 * Builds the settings dialog in code and ties its controls to five handlers. Choosing a document
 * type loads its rule into the prefix box and the date check box, and a change to either of them
 * redraws the sample from what the controls hold, saved or not. Only the 编号设定 button writes the
 * rule. The colour and the initialisation act at once on the same database, reached through
 * m_context. A failure of a database step is reported in the handler where it happens, and the
 * window stays open.
 */
#include "warehouse/windows/Frm_Backup.h"

#include "platform/Geometry.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "warehouse/DocumentColour.h"
#include "warehouse/DocumentTypes.h"
#include "warehouse/documents/WarehouseSettings.h"
#include "warehouse/windows/DocumentWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using platform::setGeometryTwips;

// The session and the colour are kept as references, so both must outlive the window. The signals
// are connected last, so nothing set while the controls are built runs a handler.
Frm_Backup::Frm_Backup(platform::Session& session, warehouse::DocumentColour& colour, QWidget* parent)
    : QDialog(parent)
    , m_session(session)
    , m_documentColour(colour)
    , m_context(warehouse::contextOf(session, colour))
{
    setObjectName(QStringLiteral("Frm_Backup"));
    setWindowTitle(QStringLiteral("仓库模块参数"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    platform::setDialogSizeTwips(this, 6195, 4830);
    setFixedSize(size());
    platform::setBackColor(this, platform::fromWinColor(platform::DefaultInputColor));

    XPFrame14 = new QGroupBox(QStringLiteral("各个单据编号定义规则"), this);
    XPFrame14->setObjectName(QStringLiteral("XPFrame14"));
    setGeometryTwips(XPFrame14, 240, 120, 5715, 2760);
    auto label = [&](int index, const QString& text, int left, int top, int width) {
        auto* l = new QLabel(text, XPFrame14);
        l->setObjectName(QStringLiteral("Label8(%1)").arg(index));
        setGeometryTwips(l, left, top, width, 300);
        // The index is also the place in Label8, so place 0 stays null and label 3, made without
        // text, is the one PreviewNumbering fills.
        Label8[static_cast<size_t>(index)] = l;
    };
    label(1, QStringLiteral("单据名称："), 240, 420, 1800);
    Combo1 = new QComboBox(XPFrame14);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems(warehouse::documentTables());
    // No type is chosen at first, so the boxes show no stored rule until the user picks one.
    Combo1->setCurrentIndex(-1);
    setGeometryTwips(Combo1, 2100, 380, 1800, 330);
    label(2, QStringLiteral("对应单据的简码："), 240, 900, 1800);
    Text_单据简码 = new QLineEdit(XPFrame14);
    Text_单据简码->setObjectName(QStringLiteral("Text_单据简码"));
    platform::setBoxBackColor(Text_单据简码, Qt::white);
    setGeometryTwips(Text_单据简码, 2100, 860, 1800, 330);
    XPBut编号设定 = new QPushButton(QStringLiteral("编号设定"), XPFrame14);
    XPBut编号设定->setObjectName(QStringLiteral("XPBut编号设定"));
    setGeometryTwips(XPBut编号设定, 4140, 840, 1335, 375);
    XPCheckBox1 = new QCheckBox(QStringLiteral("自动加入当天日期"), XPFrame14);
    XPCheckBox1->setObjectName(QStringLiteral("XPCheckBox1"));
    XPCheckBox1->setChecked(true);
    setGeometryTwips(XPCheckBox1, 2100, 1380, 2400, 330);
    label(4, QStringLiteral("单据编号样式如："), 240, 1980, 1800);
    label(3, QString(), 2100, 1980, 3300);

    单据背景色设置 = new QPushButton(QStringLiteral("所有单据背景色设置"), this);
    单据背景色设置->setObjectName(QStringLiteral("单据背景色设置"));
    setGeometryTwips(单据背景色设置, 480, 3480, 2400, 450);
    系统初始化 = new QPushButton(QStringLiteral("仓库数据初始化"), this);
    系统初始化->setObjectName(QStringLiteral("系统初始化"));
    setGeometryTwips(系统初始化, 3300, 3480, 2400, 450);

    // activated comes from a choice by the user, even of the type already shown. Choosing the same
    // type again therefore reloads its stored rule over unsaved edits.
    connect(Combo1, &QComboBox::activated, this, &Frm_Backup::LoadNumberingRule);
    // textChanged also fires when the program sets the text, while the check box's clicked,
    // connected next, fires for the user alone.
    connect(Text_单据简码, &QLineEdit::textChanged, this, &Frm_Backup::PreviewNumbering);
    connect(XPCheckBox1, &QCheckBox::clicked, this, &Frm_Backup::PreviewNumbering);
    connect(XPBut编号设定, &QPushButton::clicked, this, &Frm_Backup::SaveNumberingRule);
    connect(单据背景色设置, &QPushButton::clicked, this, &Frm_Backup::SetDocBackColor);
    connect(系统初始化, &QPushButton::clicked, this, &Frm_Backup::InitWarehouseData);
}

void Frm_Backup::LoadNumberingRule()
{
    try {
        const warehouse::NumberingRule rule = warehouse::loadNumberingRule(m_context.db(), Combo1->currentText());
        // The check box is set before the prefix, because setting the prefix can redraw the sample
        // at once and the sample reads both.
        XPCheckBox1->setChecked(rule.withDate);
        // The box's change shows the sample.
        Text_单据简码->setText(rule.prefix);
        // setText sends no signal when the text stays the same. Going from a rule with a date to
        // one without, both with the same prefix, would leave the old sample standing without this
        // call.
        PreviewNumbering();
    } catch (const std::exception& failure) {
        ui::reportHandlerFailure(QStringLiteral("LoadNumberingRule："), failure, this);
    }
}

void Frm_Backup::PreviewNumbering()
{
    Label8[3]->setText(
        warehouse::previewNumbering({ Text_单据简码->text(), XPCheckBox1->isChecked() }, warehouse::documentToday()));
}

void Frm_Backup::SaveNumberingRule()
{
    try {
        warehouse::saveNumberingRule(
            m_context.db(), Combo1->currentText(), { Text_单据简码->text(), XPCheckBox1->isChecked() });
    } catch (const std::exception& failure) {
        ui::reportHandlerFailure(QStringLiteral("SaveNumberingRule："), failure, this);
    }
}

void Frm_Backup::SetDocBackColor()
{
    // The dialog opens on the current colour and gives nothing when it is left without a choice,
    // in which case the stored colour is not touched.
    const std::optional<QColor> chosen
        = ui::chooseColor(this, QStringLiteral("单据背景色设置"), platform::fromWinColor(m_documentColour.value()));
    if (!chosen)
        return;
    try {
        m_documentColour.change(m_context.db(), platform::toWinColor(*chosen));
    } catch (const std::exception& failure) {
        ui::reportHandlerFailure(QStringLiteral("SetDocBackColor："), failure, this);
    }
}

void Frm_Backup::InitWarehouseData()
{
    // This message only advises and has a single button. The question after it is the one place to
    // turn back, and an answer other than Yes leaves the data alone.
    ui::message(QStringLiteral("建议您先进入“数据库维护”功能中进行数据库备份，以保留数据！!!"), {}, ui::Icon::None,
        ui::Buttons::Ok, this);
    if (ui::message(QStringLiteral("这将删除您所有的数据信息,整个数据库将全部清空,您确信要系统初始化吗?"), {},
            ui::Icon::Exclamation, ui::Buttons::YesNo, this)
        != ui::Answer::Yes)
        return;
    try {
        warehouse::initWarehouseData(m_context.db());
    } catch (const std::exception& failure) {
        ui::reportHandlerFailure(QStringLiteral("InitWarehouseData："), failure, this);
        // After a failure the session keeps its user and no success is shown.
        return;
    }
    // The sign-in follows only a completed initialisation and passes on the rights the session
    // already holds.
    m_session.signIn(QStringLiteral("admin"), m_session.userRights());
    ui::message(QStringLiteral("系统初始化成功!"), {}, ui::Icon::None, ui::Buttons::Ok, this);
}
