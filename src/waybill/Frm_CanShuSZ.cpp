/*
 * Edits the defaults for printing waybills: four remarks, the sender's details, two input colours
 * and a reminder time. The constructor builds the frames and then loads the stored remarks,
 * details and colours; each save button or colour swatch writes its own part through the session's
 * database. Choosing a province fills the city list and choosing a city fills the district list,
 * except that a fixed entry lists districts straight away and the chain ends there. An event
 * filter turns leaving a box into the postcode or time check and a click on a swatch into a colour
 * choice, while m_warning holds the checks back during a warning.
 */
#include "waybill/Frm_CanShuSZ.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "waybill/ExpressPrintSettings.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace waybill {

namespace {

    const QColor BackColor = platform::fromWinColor(platform::DefaultInputColor);
    const QString ColourDialogTitle = QStringLiteral("输入点背景色设置");
    const QString SaveFailureLabel = QStringLiteral("XPBut_BaoC_Click：");

    QFont frameFont() { return platform::mappedFont(QStringLiteral("宋体"), 9); }

    QGroupBox* addFrame(
        QWidget* parent, const char* name, const QString& caption, int left, int top, int width, int height)
    {
        auto* frame = new QGroupBox(caption, parent);
        frame->setObjectName(QString::fromLatin1(name));
        // Labels and boxes created inside the frame inherit this font, so addLabel and addBox set
        // none. addButton sets it itself because XPButton4 sits on the window, outside the frames.
        frame->setFont(frameFont());
        platform::setBackColor(frame, BackColor);
        platform::setGeometryTwips(frame, left, top, width, height);
        return frame;
    }

    QLabel* addLabel(QWidget* frame, const QString& text, int left, int top, int width, int height)
    {
        auto* label = new QLabel(text, frame);
        platform::setGeometryTwips(label, left, top, width, height);
        return label;
    }

    QLineEdit* addBox(QWidget* frame, const QString& name, int left, int top, int width, int height)
    {
        auto* box = new QLineEdit(frame);
        box->setObjectName(name);
        platform::setGeometryTwips(box, left, top, width, height);
        return box;
    }

    QPushButton* addButton(QWidget* parent, const char* name, const QString& caption, int left, int top)
    {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(QString::fromLatin1(name));
        button->setFont(frameFont());
        platform::setGeometryTwips(button, left, top, 1575, 375);
        return button;
    }

    // Both pick lists get the same place in the frame, right of the boxes, and start hidden.
    // fillPickList raises the one it fills, so that it covers the other.
    QListWidget* addPickList(QWidget* frame, const char* name)
    {
        auto* list = new QListWidget(frame);
        list->setObjectName(QString::fromLatin1(name));
        list->setFont(platform::mappedFont(QStringLiteral("宋体"), 10.5));
        platform::setGeometryTwips(list, 4200, 240, 1545, 3600);
        list->hide();
        return list;
    }

    // Appends to what the list holds, so callers clear it first. With no names the list is hidden
    // instead of standing open and empty.
    void fillPickList(QListWidget* list, const QStringList& names)
    {
        list->addItems(names);
        list->setVisible(!names.isEmpty());
        if (!names.isEmpty())
            list->raise();
    }

} // namespace

// The districts are taken by value and moved in, so the window has its own copy, while the session
// is kept by reference and must outlive it. Form_Load writes into the boxes and therefore follows
// buildControls.
Frm_CanShuSZ::Frm_CanShuSZ(const platform::Session& session, MunicipalityDistricts districts, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_session(session)
    , m_districts(std::move(districts))
{
    setObjectName(QStringLiteral("Frm_CanShuSZ"));
    setWindowTitle(QStringLiteral("参数设置"));
    platform::setBackColor(this, BackColor);
    platform::setGeometryTwips(this, 1635, 1620, 11730, 8415);
    // Freezes the size that setGeometryTwips has just given the window; called earlier it would
    // fix the default size.
    setFixedSize(size());
    buildControls();
    Form_Load();
}

// Combo1 still exists here, since child controls are deleted later, by the base class destructor.
// disconnect(this) removes all of Combo1's connections to this window, so one added later is
// covered too.
Frm_CanShuSZ::~Frm_CanShuSZ()
{
    // The dialog's own destructor hides it, which takes the focus from a typed-in province and so
    // fires the province box's choice, after this window's part is gone: a closing window has
    // nothing to look up.
    Combo1->disconnect(this);
}

void Frm_CanShuSZ::buildControls()
{
    buildRemarkFrame();
    buildSenderFrame();
    buildColourFrame();
    buildReminderFrame();
    XPButton4 = addButton(this, "XPButton4", QStringLiteral("返  回"), 8040, 6420);
    connect(XPButton4, &QPushButton::clicked, this, &Frm_CanShuSZ::XPButton4_Click);
    // Runs after the remark and sender frames, which fill Text_kh. Index 4 is never filled and
    // stays null, hence the test. Text4, Text5 and Text_khtime are not in the array and install
    // the filter where they are built.
    for (QLineEdit* box : Text_kh) {
        if (box)
            box->installEventFilter(this);
    }
}

void Frm_CanShuSZ::buildRemarkFrame()
{
    XPFrame1 = addFrame(this, "XPFrame1", QStringLiteral("默认打印备注（1---4）的内容"), 180, 0, 6015, 3255);
    // Windows colours keep blue in the high byte and red in the low one, so 0xFFC0C0 is red 192,
    // green 192, blue 255: a light blue, not a pink.
    const QColor labelColour = platform::fromWinColor(0xFFC0C0);
    const struct {
        const char* caption;
        int top;
        int width;
        int height;
    } rows[] = { { "备注1(顶上)：", 480, 1455, 255 }, { "备注2(左上1)：", 960, 1455, 255 },
        { "备注3(左上2)：", 1440, 1425, 255 }, { "备注4(右上)：", 1920, 1440, 240 } };
    // Row i becomes Text_kh[i], and loading and saving use the same index for the remark. The
    // captions count from 1, so the third row, captioned 备注3, is Text_kh[2].
    for (int i = 0; i < 4; ++i) {
        QLabel* label
            = addLabel(XPFrame1, QString::fromUtf8(rows[i].caption), 120, rows[i].top, rows[i].width, rows[i].height);
        platform::setBackColor(label, labelColour);
        Text_kh[i] = addBox(XPFrame1, QStringLiteral("Text_kh(%1)").arg(i), 1560, rows[i].top, 4095, 270);
        Text_kh[i]->setFrame(false);
    }
    XPBut_BaoC = addButton(XPFrame1, "XPBut_BaoC", QStringLiteral("快递参数设置"), 2160, 2520);
    // addButton gives a width of 1575 twips; this changes the width alone and passes the height
    // back as it was.
    XPBut_BaoC->resize(platform::twipsToPx(1545), XPBut_BaoC->height());
    connect(XPBut_BaoC, &QPushButton::clicked, this, &Frm_CanShuSZ::XPBut_BaoC_Click);
}

void Frm_CanShuSZ::buildSenderFrame()
{
    XPFrame3 = addFrame(this, "XPFrame3", QStringLiteral("寄件人默认资料信息"), 60, 3480, 6075, 4575);
    // The first number is the box's index in Text_kh, which does not follow the order on screen:
    // the mobile number is 12 but stands third. Form_Load, XPButton2_Click and the postcode check
    // address the boxes by these numbers, so a changed index has to be changed there as well.
    const struct {
        int index;
        const char* caption;
        int labelLeft, labelTop, labelWidth;
        int left, top, width;
    } boxes[] = {
        { 5, "寄件人姓名：", 0, 600, 1200, 1080, 600, 2895 },
        { 6, "电话", 360, 1080, 465, 960, 1080, 3015 },
        { 12, "手机", 360, 1560, 585, 960, 1560, 3015 },
        { 7, "市：", 2040, 1920, 480, 1920, 2160, 975 },
        { 8, "区（县）：", 3000, 1920, 1080, 3000, 2160, 975 },
        { 9, "单位地址", 0, 2640, 1095, 840, 2640, 3135 },
        { 10, "单位名称", 0, 3120, 1095, 840, 3120, 3135 },
        { 11, "邮编", 360, 3600, 600, 840, 3600, 3135 },
    };
    for (const auto& b : boxes) {
        // The captions are narrow literals in UTF-8 and need fromUtf8; a Latin-1 conversion would
        // garble the Chinese text.
        addLabel(XPFrame3, QString::fromUtf8(b.caption), b.labelLeft, b.labelTop, b.labelWidth, 255);
        QLineEdit* box = addBox(XPFrame3, QStringLiteral("Text_kh(%1)").arg(b.index), b.left, b.top, b.width, 270);
        box->setAlignment(Qt::AlignCenter);
        Text_kh[b.index] = box;
    }
    // Has to follow the loop, since Text_kh[5] is null until its row has been built.
    Text_kh[5]->setFont(platform::mappedFont(QStringLiteral("宋体"), 10.5));
    platform::setForeColor(Text_kh[5], Qt::blue);

    addLabel(XPFrame3, QStringLiteral("省份："), 840, 1920, 600, 240);
    Combo1 = new QComboBox(XPFrame3);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Editable, so that a stored province can be shown even when it is not among the entries.
    // NoInsert keeps text confirmed with Enter from being added to them.
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    platform::setGeometryTwips(Combo1, 840, 2160, 1065, 300);
    // activated is sent when the operator makes a choice, not when code changes the index, so
    // Form_Load can fill the box without opening a city list.
    connect(Combo1, &QComboBox::activated, this, &Frm_CanShuSZ::Combo1_Click);

    List_shenshi = addPickList(XPFrame3, "List_shenshi");
    List_quzheng = addPickList(XPFrame3, "List_quzheng");
    connect(List_shenshi, &QListWidget::itemClicked, this, &Frm_CanShuSZ::List_shenshi_Click);
    connect(List_quzheng, &QListWidget::itemClicked, this, &Frm_CanShuSZ::List_quzheng_Click);

    XPButton2 = addButton(XPFrame3, "XPButton2", QStringLiteral("确认保存"), 2220, 4020);
    connect(XPButton2, &QPushButton::clicked, this, &Frm_CanShuSZ::XPButton2_Click);
}

void Frm_CanShuSZ::buildColourFrame()
{
    XPFrame4 = addFrame(this, "XPFrame4", QStringLiteral("输入点背景色设置"), 6480, 120, 4815, 3135);
    addLabel(XPFrame4, QStringLiteral("寄件资料输入点背景色设置"), 1200, 780, 2415, 255);
    Text4 = addBox(XPFrame4, QStringLiteral("Text4"), 1200, 1020, 2415, 495);
    addLabel(XPFrame4, QStringLiteral("收件资料输入点背景色设置"), 1200, 1740, 2415, 255);
    Text5 = addBox(XPFrame4, QStringLiteral("Text5"), 1200, 1980, 2415, 495);
    for (QLineEdit* swatch : { Text4, Text5 }) {
        // A swatch is clicked, not typed into.
        swatch->setText(QStringLiteral("点击此处(输入点背景色设置)"));
        swatch->setReadOnly(true);
        swatch->setCursor(Qt::PointingHandCursor);
        // QLineEdit has no clicked signal, so eventFilter watches for the mouse release instead.
        swatch->installEventFilter(this);
    }
}

void Frm_CanShuSZ::buildReminderFrame()
{
    XPFrame2 = addFrame(this, "XPFrame2(0)", QString(), 6420, 3720, 4815, 1155);
    QLabel* label = addLabel(XPFrame2, QStringLiteral("到时提醒时间设置："), 360, 480, 1815, 255);
    platform::setForeColor(label, platform::fromWinColor(0x0000C0));
    Text_khtime = addBox(XPFrame2, QStringLiteral("Text_khtime"), 2280, 480, 855, 270);
    // This box is not part of Text_kh, so the loop in buildControls does not reach it.
    Text_khtime->installEventFilter(this);
    XPButton2time = addButton(XPFrame2, "XPButton2time", QStringLiteral("设 定"), 3480, 360);
    XPButton2time->resize(platform::twipsToPx(1215), XPButton2time->height());
    connect(XPButton2time, &QPushButton::clicked, this, &Frm_CanShuSZ::XPButton2time_Click);
}

// Settings, colours and province entries are read in separate try blocks: a failure in one is
// reported and the others still load.
void Frm_CanShuSZ::Form_Load()
{
    // Kept aside until the entries are in, because adding items to an empty combo box makes the
    // first one current and would replace the text.
    QString province;
    try {
        // With nothing stored, the boxes and the province stay empty and no message is shown.
        if (const std::optional<StoredSenderSettings> stored = readSenderSettings(m_session.database())) {
            for (int i = 0; i < 4; ++i)
                Text_kh[i]->setText(stored->remarks[i]);
            const SenderDetails& s = stored->sender;
            Text_kh[5]->setText(s.name);
            Text_kh[6]->setText(s.phone);
            province = s.province;
            Text_kh[7]->setText(s.city);
            Text_kh[8]->setText(s.district);
            Text_kh[9]->setText(s.address);
            Text_kh[10]->setText(s.company);
            Text_kh[11]->setText(s.postcode);
            Text_kh[12]->setText(s.mobile);
        }
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Form_Load："), error, this);
    }
    try {
        // Both colours share one try block, so if the sender's colour cannot be read, the
        // receiver's swatch keeps its initial colour as well.
        platform::setBoxBackColor(
            Text4, platform::fromWinColor(readInputColor(m_session.database(), InputSide::Sender)));
        platform::setBoxBackColor(
            Text5, platform::fromWinColor(readInputColor(m_session.database(), InputSide::Receiver)));
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Form_Load："), error, this);
    }

    // The fixed cities are the fallback: if provinceEntries throws, the assignment does not take
    // place and the box still offers them.
    QStringList entries = fixedCityEntries();
    try {
        entries = provinceEntries(m_session.database());
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Form_Load："), error, this);
    }
    Combo1->addItems(entries);
    // The stored province is shown as text; it chooses no entry and opens no city list.
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(province);
}

void Frm_CanShuSZ::XPBut_BaoC_Click()
{
    try {
        // The four remarks are saved together, in box order. The success message follows the save
        // inside the try block, so a save that throws goes to the failure report instead.
        saveRemarks(
            m_session.database(), { Text_kh[0]->text(), Text_kh[1]->text(), Text_kh[2]->text(), Text_kh[3]->text() });
        ui::message(QStringLiteral("默认打印备注（1---4）的内容已保存完成!"), QString(), ui::Icon::Information,
            ui::Buttons::Ok, this);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(SaveFailureLabel, error, this);
    }
}

void Frm_CanShuSZ::XPButton2_Click()
{
    try {
        SenderDetails sender;
        sender.name = Text_kh[5]->text();
        sender.phone = Text_kh[6]->text();
        sender.postcode = Text_kh[11]->text();
        sender.company = Text_kh[10]->text();
        // currentText also returns typed text, so a province that matches no entry is saved as
        // written.
        sender.province = Combo1->currentText();
        sender.city = Text_kh[7]->text();
        sender.district = Text_kh[8]->text();
        sender.address = Text_kh[9]->text();
        sender.mobile = Text_kh[12]->text();
        saveSenderDetails(m_session.database(), sender);
        ui::message(QStringLiteral("寄件默认资料信息保存成功！"), QStringLiteral("系统提示"), ui::Icon::Information,
            ui::Buttons::Ok, this);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(SaveFailureLabel, error, this);
    }
}

// Called when any Text_kh box is left, remarks included, but the text it tests is always the
// postcode in Text_kh[11]. It warns and moves the focus without changing the text.
void Frm_CanShuSZ::Text_kh_LostFocus()
{
    if (!postcodeLengthWrong(Text_kh[11]->text()))
        return;
    // Set before the message opens, because the message box and the setFocus below both take the
    // focus from a box, and eventFilter would otherwise start the check again.
    m_warning = true;
    ui::message(QStringLiteral("邮编位数应为6位数字，请您重新填写邮编！"), QStringLiteral("输入提示"),
        ui::Icon::Exclamation, ui::Buttons::Ok, this);
    // Sending the focus to the postcode box takes it from the box that had it: no second warning.
    Text_kh[11]->setFocus(Qt::OtherFocusReason);
    // Cleared after setFocus, which delivers the other box's FocusOut before it returns.
    m_warning = false;
}

// Unlike the postcode check, this one does not send the focus back: the operator is warned and can
// carry on elsewhere.
void Frm_CanShuSZ::Text_khtime_LostFocus()
{
    if (isDateOrTimeText(Text_khtime->text()))
        return;
    m_warning = true;
    ui::message(QStringLiteral("请您正确设置时间数字!"), QString(), ui::Icon::Information, ui::Buttons::Ok, this);
    m_warning = false;
}

void Frm_CanShuSZ::chooseInputColor(InputSide side, QLineEdit* swatch, const QString& failureLabel)
{
    // The dialog opens on the colour the swatch shows now, so the stored value need not be read
    // again.
    const QColor current = swatch->palette().color(QPalette::Base);
    const std::optional<QColor> chosen = ui::chooseColor(this, ColourDialogTitle, current);
    if (!chosen)
        return;
    try {
        // Saved before the swatch is painted: if saving throws, the swatch keeps its old colour. A
        // cancelled dialog has returned above and changes nothing.
        saveInputColor(m_session.database(), side, platform::toWinColor(*chosen));
        platform::setBoxBackColor(swatch, *chosen);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(failureLabel, error, this);
    }
}

void Frm_CanShuSZ::Text4_Click() { chooseInputColor(InputSide::Sender, Text4, QStringLiteral("Text4_Click：")); }

void Frm_CanShuSZ::Text5_Click() { chooseInputColor(InputSide::Receiver, Text5, QStringLiteral("Text5_Click：")); }

void Frm_CanShuSZ::Combo1_Click()
{
    // Cleared and hidden before the lookup, so a failed lookup does not leave the previous
    // province's cities on offer.
    List_shenshi->clear();
    List_shenshi->hide();
    const QString entry = Combo1->currentText();
    try {
        // No value means an ordinary province, whose cities come from the database. A value, even
        // an empty list, marks a fixed entry whose districts are used as they are, without a
        // database lookup.
        const std::optional<QStringList> districts = fixedEntryDistricts(m_districts, entry);
        fillPickList(List_shenshi, districts ? *districts : citiesOfProvince(m_session.database(), entry));
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Combo1_Click："), error, this);
    }
}

void Frm_CanShuSZ::List_shenshi_Click(QListWidgetItem* item)
{
    Text_kh[7]->setText(item->text());
    const QString city = item->text();
    List_shenshi->hide();
    // The districts of the city picked before must go first, since fillPickList appends and the
    // lookup below may fail.
    List_quzheng->clear();
    List_quzheng->hide();
    // Under one of the express menu's cities the city box holds the district, and there is no
    // further level.
    if (fixedEntryDistricts(m_districts, Combo1->currentText())) {
        // The district just picked went into Text_kh[7], so one left in Text_kh[8] from an earlier
        // choice would not belong to this address.
        Text_kh[8]->clear();
        return;
    }
    try {
        fillPickList(List_quzheng, districtsOfCity(m_session.database(), city));
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("List_shenshi_Click："), error, this);
    }
}

// The last step of the chain. The list is merely hidden; its names are cleared when the next city
// is picked.
void Frm_CanShuSZ::List_quzheng_Click(QListWidgetItem* item)
{
    Text_kh[8]->setText(item->text());
    List_quzheng->hide();
}

// Passes the text on as typed. Text_khtime_LostFocus warns but blocks nothing here, so a refusal
// can come only as an exception from saveReminderTime. A successful save shows no message.
void Frm_CanShuSZ::XPButton2time_Click()
{
    try {
        saveReminderTime(m_session.database(), Text_khtime->text());
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPButton2time_Click："), error, this);
    }
}

void Frm_CanShuSZ::XPButton4_Click() { close(); }

bool Frm_CanShuSZ::eventFilter(QObject* watched, QEvent* event)
{
    // Testing the type first is what makes the cast to QFocusEvent valid. While m_warning is set,
    // a FocusOut matches neither branch and goes straight to the base class.
    if (event->type() == QEvent::FocusOut && !m_warning) {
        // Another window taking the focus (a message box among them) is no leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The swatches share this filter but are neither Text_khtime nor in Text_kh, so
            // leaving one checks nothing. The null at index 4 cannot match, because watched is a
            // real object.
            if (watched == Text_khtime)
                Text_khtime_LostFocus();
            else if (std::find(Text_kh.begin(), Text_kh.end(), watched) != Text_kh.end())
                Text_kh_LostFocus();
        }
    } else if (event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The remaining watched boxes also send mouse releases here; these match neither swatch
        // and have no effect.
        if (watched == Text4)
            Text4_Click();
        else if (watched == Text5)
            Text5_Click();
    }
    // The base filter lets the event through, so the box still handles its own focus and mouse
    // events after the checks.
    return QDialog::eventFilter(watched, event);
}

void openExpressPrintSettings(const platform::Session& session, const MunicipalityDistricts& districts, QWidget* parent)
{
    // The constructor takes the districts by value, so the window works on a copy of the caller's.
    // The window is destroyed when this function returns, and text that was not saved goes with
    // it.
    Frm_CanShuSZ window(session, districts, parent);
    ui::execModal(window);
}

} // namespace waybill
