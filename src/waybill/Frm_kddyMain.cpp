/*
 * Builds the express menu window and turns mouse actions on its panel into opened windows, help
 * text or highlighted captions. The constructor takes the entry list, lays out picture, border,
 * panel and help text, then gives each entry an icon, a caption and a clickable area, and last
 * loads the district lists. A click or hover on an area comes back with the entry's index, which
 * picks the action from m_entries and the caption from Lbl_ImgMenu, so these lists must keep the
 * same order. Positions are given in twips, while the icons and the background are drawn in
 * pixel-like units of their own.
 */
#include "waybill/Frm_kddyMain.h"

#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/ui/MenuIcon.h"
#include "platform/ui/MenuLabel.h"
#include "waybill/ExpressMenu.h"
#include "waybill/WaybillWindow.h"

#include <QFrame>
#include <QLinearGradient>
#include <QPainter>
#include <QTextBrowser>
#include <algorithm>

namespace waybill {

namespace {

    const QColor CaptionNavy(0, 0, 128);

    void placeTwips(QWidget* widget, const TwipsRect& rect)
    {
        platform::setGeometryTwips(widget, rect.left, rect.top, rect.width, rect.height);
    }

    // The help text shown beside the panel: how the sender and receiver data get into a waybill,
    // how boxes are sized and placed, and what to mind with the word processor.
    const char* const HelpText = R"(
<p><b>软件使用说明：</b></p>
<p>一、寄件人资料：寄件人的默认资料、默认备注1至4以及寄件人和收件人输入框的颜色，都在“打印参数设置”中修改。
要寄的物品先在主界面的“打印物品维护”中登记；在运单的内件品名框中单击，即打开物品选择，双击其中一行，
即填入物品的名称和数量。</p>
<p>二、收件人资料：把网店的订单下载为电子表格或逗号分隔的文件，在“客户订单登记”窗口中录入或导入；
在运单的收件人姓名框中单击，即打开收件人选择，双击其中一行，即填入收件人的其他资料。</p>
<p>三、输入框大小：单击“开启微调”后，每个输入框的周围出现小方块，拖动小方块即可改变输入框的大小。</p>
<p>四、打印位置，按两种打印方式分别调整：</p>
<p>　　1．直接打印：在微调状态下把输入框拖到要打印的位置，单击“关闭微调”，试打一张；整张运单的打印内容还可以
上、下、左、右移动；满意后单击“保存微调”保存。</p>
<p>　　2．模板打印：单击“模板位置调整”，即在文字处理软件中打开模板；模板中的 #…# 标记不能删除、重新输入，
也不能在其中增添文字，但可以改变它们的字号和位置。</p>
<p>注意：单击“打印预览”后，请先在文字处理软件中关闭预览的文档，再使用其他功能；如果出现拒绝访问文件的错误，
请关闭文字处理软件中打开的 temp.docx 后再试。</p>
)";

    // The gradient runs from top to bottom over the full height of the size passed in. The title
    // is drawn in white at an alpha of 150 out of 255, so the gradient shows through it, and it
    // ends 40 units from the right edge and 30 from the bottom.
    QPixmap backgroundPicture(const QSize& size)
    {
        QPixmap pixmap(size);
        QPainter painter(&pixmap);
        QLinearGradient gradient(0, 0, 0, size.height());
        gradient.setColorAt(0, QColor(240, 245, 253));
        gradient.setColorAt(1, QColor(200, 214, 240));
        painter.fillRect(pixmap.rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = platform::mappedFont(QStringLiteral("黑体"), 42, true);
        painter.setFont(font);
        painter.setPen(QColor(255, 255, 255, 150));
        painter.drawText(
            pixmap.rect().adjusted(0, 0, -40, -30), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("快递打印"));
        return pixmap;
    }

    // A parcel for the carriers' windows, each carrier in a colour of its own.
    void drawParcel(QPainter& p)
    {
        p.drawRect(QRectF(11, 17, 26, 20));
        p.drawLine(QPointF(11, 24), QPointF(37, 24));
        p.drawLine(QPointF(24, 11), QPointF(24, 24));
        p.drawLine(QPointF(16, 11), QPointF(32, 11));
    }

    // The lens is a circle of radius 6 around (30, 30), so its rim crosses the diagonal near 34.2.
    // The handle starts at 34.5, just outside the rim, and runs on to 39; moving the circle means
    // moving both ends of the handle too.
    void drawRecords(QPainter& p)
    {
        p.drawRect(QRectF(10, 9, 19, 27));
        p.drawLine(QPointF(15, 17), QPointF(24, 17));
        p.drawLine(QPointF(15, 24), QPointF(21, 24));
        p.drawEllipse(QPointF(30, 30), 6, 6);
        p.drawLine(QPointF(34.5, 34.5), QPointF(39, 39));
    }

    void drawSettings(QPainter& p)
    {
        // Each pair is the height of a slider line and the position of its knob along it: the
        // first line lies at y 15 with its knob at x 30. The first pair names its type because the
        // type of the list is deduced from it; the bare braces after it could not supply one.
        for (const auto& [y, knob] : { std::pair { 15.0, 30.0 }, { 24.0, 18.0 }, { 33.0, 26.0 } }) {
            p.drawLine(QPointF(10, y), QPointF(38, y));
            p.drawEllipse(QPointF(knob, y), 3, 3);
        }
    }

    void drawHelp(QPainter& p)
    {
        p.setFont(platform::mappedFont(QStringLiteral("黑体"), 22, true));
        // The rectangle covers the whole icon, so the centring holds whatever the width of the
        // mapped font.
        p.drawText(QRectF(0, 0, ui::MenuIconSize, ui::MenuIconSize), Qt::AlignCenter, QStringLiteral("?"));
    }

    void drawHome(QPainter& p)
    {
        p.drawPolyline(QPolygonF({ QPointF(9, 24), QPointF(24, 11), QPointF(39, 24) }));
        p.drawPolyline(QPolygonF({ QPointF(14, 21), QPointF(14, 37), QPointF(34, 37), QPointF(34, 21) }));
        p.drawRect(QRectF(21, 27, 6, 10));
    }

    // Each entry's icon shows what it does; a carrier's parcel is in the carrier's colour.
    QPixmap entryIcon(const ExpressMenuEntry& entry)
    {
        // The carrier is dereferenced for a CarrierWindow entry alone, so such an entry must have
        // one. The way back leaves the switch and takes the icon after it, which gives the
        // function a result on every path.
        switch (entry.action) {
        case ExpressMenuAction::CarrierWindow:
            return ui::menuIcon(QColor::fromRgb(QRgb(entry.carrier->menuTile.iconRgb)), drawParcel);
        case ExpressMenuAction::RecordsQuery:
            return ui::menuIcon(QColor(40, 110, 190), drawRecords);
        case ExpressMenuAction::PrintSettings:
            return ui::menuIcon(QColor(90, 110, 130), drawSettings);
        case ExpressMenuAction::ToggleHelp:
            return ui::menuIcon(QColor(50, 140, 160), drawHelp);
        case ExpressMenuAction::BackToMainMenu:
            break;
        }
        return ui::menuIcon(QColor(190, 60, 60), drawHome);
    }

} // namespace

// The session is kept by reference and must outlive the window. Qt::Window makes this a window of
// its own even when it has a parent. m_entries has to be filled before buildControls() runs, since
// the panel is built from it.
Frm_kddyMain::Frm_kddyMain(const platform::Session& session, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_entries(expressMenuEntries())
    , m_session(session)
{
    setObjectName(QStringLiteral("Frm_kddyMain"));
    setWindowTitle(QStringLiteral("快递打印模块"));
    setWindowIcon(QIcon(ui::menuIcon(QColor(220, 110, 30), drawParcel)));
    platform::setGeometryTwips(this, 60, 450, 15240, 11010);
    buildControls();
    Form_Load();
}

void Frm_kddyMain::buildControls()
{
    Picture1 = new QLabel(this);
    platform::setGeometryTwips(Picture1, 0, 0, 15255, 10995);
    // The picture is painted at the label's present size, so the geometry has to be set first.
    Picture1->setPixmap(backgroundPicture(Picture1->size()));

    // The border lies behind the panel and shows as a blue frame along its top, right and bottom.
    ShLeft = new QFrame(Picture1);
    ShLeft->setStyleSheet(QStringLiteral("QFrame { border: 3px solid rgb(0, 0, 192); background: transparent; }"));
    ShLeft->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The left edge at -105 falls outside the picture and is cut off. The right edge lies at -105
    // + 1815 = 1710, 75 twips beyond the panel's right edge at 60 + 1575 = 1635, which leaves the
    // border visible there.
    platform::setGeometryTwips(ShLeft, -105, 105, 1815, 10800);

    Framees[0] = new QFrame(Picture1);
    platform::setBackColor(Framees[0], QColor(192, 192, 192));
    platform::setGeometryTwips(Framees[0], 60, 120, 1575, 10665);

    buildEntries();

    RichTextBox1 = new QTextBrowser(Picture1);
    RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
    RichTextBox1->setFont(platform::mappedFont(QStringLiteral("宋体"), 9));
    RichTextBox1->setHtml(QString::fromUtf8(HelpText));
    // The text starts at 1785, to the right of the border's edge at 1710, so showing it leaves the
    // panel uncovered.
    platform::setGeometryTwips(RichTextBox1, 1785, 0, 11175, 9795);
    // Hidden at the start, which matches a help entry whose caption is still ShowHelpCaption;
    // toggleHelp() relies on the two agreeing.
    RichTextBox1->hide();
}

void Frm_kddyMain::buildEntries()
{
    // Built back to front: the background, then icons and captions, the clickable areas on top.
    ImageCD = new ui::MenuLabel(Framees[0]);
    ImageCD->setFrameShape(QFrame::Box);
    ImageCD->setFrameShadow(QFrame::Plain);
    // Wider than the panel (2055 against 1575) and reaching below it (60 + 10635 = 10695 against
    // 10665), so the panel clips the right and bottom sides of the box.
    platform::setGeometryTwips(ImageCD, 0, 60, 2055, 10635);
    connect(ImageCD, &ui::MenuLabel::hovered, this, &Frm_kddyMain::ImageCD_MouseMove);

    // Icons and captions are appended in entry order, so position n in either list belongs to
    // entry n. Label_CD_Click() and Label_CD_MouseMove() depend on that.
    for (const ExpressMenuEntry& entry : m_entries) {
        auto* icon = new QLabel(Framees[0]);
        icon->setPixmap(entryIcon(entry));
        icon->setScaledContents(true);
        placeTwips(icon, entry.icon);
        Image2.push_back(icon);

        auto* caption = new QLabel(entry.caption, Framees[0]);
        caption->setFont(platform::mappedFont(QStringLiteral("宋体"), 9));
        platform::setForeColor(caption, CaptionNavy);
        placeTwips(caption, entry.captionBox);
        Lbl_ImgMenu.push_back(caption);
    }
    // A second pass, because a child widget created later lies above its earlier siblings. With a
    // single pass, a later entry's icon or caption could cover part of an earlier area and take
    // its mouse events.
    for (const ExpressMenuEntry& entry : m_entries) {
        auto* area = new ui::MenuLabel(Framees[0]);
        area->setCursor(Qt::PointingHandCursor);
        placeTwips(area, entry.area);
        // Copied into the handlers by value, since they run long after the loop has ended.
        const int index = entry.index;
        connect(area, &ui::MenuLabel::clicked, this, [this, index] { Label_CD_Click(index); });
        connect(area, &ui::MenuLabel::hovered, this, [this, index] { Label_CD_MouseMove(index); });
        Label_CD.push_back(area);
    }
}

void Frm_kddyMain::Form_Load() { m_districts = loadDistrictLists(); }

void Frm_kddyMain::Label_CD_Click(int index)
{
    // Checked while still signed: a negative index cast to size_t would become a huge one.
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    const ExpressMenuEntry& entry = m_entries[size_t(index)];
    switch (entry.action) {
    case ExpressMenuAction::CarrierWindow:
        openWaybillWindow(*entry.carrier, m_session, this);
        break;
    case ExpressMenuAction::RecordsQuery:
        // The opener may be unset, and then the click does nothing. The same holds for the print
        // settings below.
        if (expressMenuWindows().recordsQuery)
            expressMenuWindows().recordsQuery(this, m_session);
        break;
    case ExpressMenuAction::PrintSettings:
        if (expressMenuWindows().printSettings)
            expressMenuWindows().printSettings(this, m_session, m_districts);
        break;
    case ExpressMenuAction::ToggleHelp:
        toggleHelp(*Lbl_ImgMenu[size_t(index)]);
        break;
    case ExpressMenuAction::BackToMainMenu:
        close();
        break;
    }
}

// The caption's text is the state: ShowHelpCaption means that the help is hidden and the next
// click shows it. Text and visibility therefore have to change together, and rewording the caption
// elsewhere would upset the toggle.
void Frm_kddyMain::toggleHelp(QLabel& caption)
{
    const bool show = caption.text() == ShowHelpCaption;
    RichTextBox1->setVisible(show);
    caption.setText(show ? HideHelpCaption : ShowHelpCaption);
}

// Each entry under the mouse lights up and stays lit until the mouse crosses the panel's
// background, which puts all the captions back plain, in black rather than their first navy.
void Frm_kddyMain::Label_CD_MouseMove(int index)
{
    // The bound is the number of captions, as the index goes into that list and not into
    // m_entries.
    if (index >= 0 && index < static_cast<int>(Lbl_ImgMenu.size()))
        ui::showMenuHighlight(Lbl_ImgMenu[size_t(index)], true);
}

void Frm_kddyMain::ImageCD_MouseMove()
{
    for (QLabel* caption : Lbl_ImgMenu)
        ui::showMenuHighlight(caption, false);
}

} // namespace waybill
