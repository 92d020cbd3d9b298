/*
 * Builds one carrier's waybill window out of its definition and gives calibration, printing and
 * the preview a common way to read and place its boxes. The constructor makes and connects the
 * controls first and runs Form_Load last. Every field's box is kept under the field's name with
 * its widget and its place in twips, and the text and geometry calls look it up there. The widgets
 * hold whole pixels, so the twips beside them are the exact place for as long as both agree. Mouse
 * clicks and combo choices both arrive at boxClicked with the field's name.
 */
#include "waybill/WaybillWindow.h"

#include "platform/DataFolder.h"
#include "platform/FontMap.h"
#include "platform/Geometry.h"
#include "platform/ui/Dialogs.h"
#include "waybill/WaybillDocumentPrint.h"
#include "waybill/WaybillPreview.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>

namespace waybill {

namespace {

    // Key of the dynamic property that carries the field's name on a box; eventFilter reads it
    // back to learn which field was clicked.
    const char* const FieldProperty = "waybillField";

    // The only conversion from kept twips to pixels. boxGeometry and proxyGeometry compare its
    // result with the widget's rectangle, so a box placed with any other rounding would count as
    // moved.
    QRect pixelRect(const BoxGeometry& g) { return platform::twipsRect(g.left, g.top, g.width, g.height); }

    // Gives back whole pixels only, so a fraction lost in pixelRect stays lost: at 15 twips a
    // pixel, 1007 is shown at pixel 67 and returns as 1005.
    BoxGeometry twipsGeometry(const QRect& r)
    {
        const double t = platform::TwipsPerPixel;
        return { r.x() * t, r.y() * t, r.width() * t, r.height() * t };
    }

    QPushButton* addButton(QWidget* parent, const QString& name, const QString& caption, int left, int top,
        int width = 1335, int height = 375)
    {
        auto* button = new QPushButton(caption, parent);
        button->setObjectName(name);
        platform::setGeometryTwips(button, left, top, width, height);
        return button;
    }

    QLabel* addLabel(
        QWidget* parent, const QString& name, const QString& caption, int left, int top, int width, int height)
    {
        auto* label = new QLabel(caption, parent);
        label->setObjectName(name);
        platform::setGeometryTwips(label, left, top, width, height);
        return label;
    }

    // Controls put into the frame are placed relative to its own corner, not to the picture's.
    QGroupBox* addFrame(QWidget* parent, const QString& name, const QString& caption, int left, int top, int width,
        int height, const QColor& back)
    {
        auto* frame = new QGroupBox(caption, parent);
        frame->setObjectName(name);
        platform::setGeometryTwips(frame, left, top, width, height);
        platform::setBackColor(frame, back);
        return frame;
    }

} // namespace

// The definition and the session are held by reference, and the boxes point at the definition's
// fields, so both must outlive the window and the list of fields must not change meanwhile.
WaybillWindow::WaybillWindow(const CarrierDefinition& carrier, const platform::Session& session, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , officeTimeLimit(WaybillDocumentPrint::DefaultTimeLimit)
    , m_carrier(carrier)
    , m_session(session)
{
    setObjectName(QStringLiteral("Frm_") + carrier.name);
    setWindowTitle(carrier.caption);
    // This is the design's size; fitPrintModeFrame may fix a greater width while the controls are
    // built.
    setFixedSize(platform::twipsToPx(carrier.clientTwips.width()), platform::twipsToPx(carrier.clientTwips.height()));
    setFont(platform::mappedFont(QStringLiteral("宋体"), 9));
    buildControls();
    // Loading comes last because it works on finished controls. Their signals are connected by
    // then, so a change it makes to an offset box or scroll bar runs the handlers as an operator's
    // change would.
    Form_Load();
}

WaybillWindow::~WaybillWindow()
{
    // The dialog's own destructor still hides the boxes, after this window's part is gone; the
    // calibration watches their events and asks this window about them, so it goes first.
    delete m_calibration;
}

// The order matters: the picture comes before everything placed on it, all frames and buttons
// before fitPrintModeFrame measures and widens them, and the controls before the calibration that
// asks this window for them.
void WaybillWindow::buildControls()
{
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setDocumentMode(true);
    // The tabs fill the client area; the direct-print frame closes the first one.
    const int tabWidth = m_carrier.clientTwips.width() - 60;
    const int tabHeight = m_carrier.clientTwips.height() - 30;
    platform::setGeometryTwips(SSTab1, 0, 0, tabWidth, tabHeight);

    // The waybill page must be added first: buildButtons takes page 0 for the direct-print frame,
    // and the handlers below treat every other index as the preview.
    auto* waybillTab = new QWidget;
    SSTab1->addTab(waybillTab, m_carrier.waybillTabCaption());
    Picture1 = new QLabel(waybillTab);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Picture1->setPixmap(QPixmap(platform::resourcePath(m_carrier.pictureFileName())));
    platform::setGeometryTwips(Picture1, 0, 0, m_carrier.pictureBoxTwips.width(), m_carrier.pictureBoxTwips.height());

    auto* previewTab = new QWidget;
    SSTab1->addTab(previewTab, QStringLiteral("直接打印预览"));
    Picture2 = new WaybillPreview(previewTab);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    // The page starts below the tab bar, hence a height 360 twips less than that of the tabs.
    platform::setGeometryTwips(Picture2, 0, 0, tabWidth, tabHeight - 360);

    buildFieldBoxes();

    // Qt stacks later siblings above earlier ones, so this frame, the offset frame and the
    // print-mode frame lie over the field boxes made just before. Built earlier, they would be
    // covered by the boxes.
    XPFrame3 = addFrame(Picture1, QStringLiteral("XPFrame3"), QStringLiteral("批量选择"), 2400, 0, 9255, 5535,
        palette().color(QPalette::Window));
    ListView2 = new QTreeWidget(XPFrame3);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setRootIsDecorated(false);
    platform::setGeometryTwips(ListView2, 120, 360, 9045, 4980);
    XPFrame3->hide();

    buildOffsetFrame();
    buildButtons();
    fitPrintModeFrame();
    m_calibration = new WaybillCalibration(m_carrier, *this, this);
    // BatchHost is a private base, so the conversion has to be made here, inside the class;
    // make_unique could not make it itself.
    m_batch = std::make_unique<WaybillBatch>(static_cast<BatchHost&>(*this));
    m_documentPrint = new WaybillDocumentPrint(m_carrier, this);
    connect(m_documentPrint, &WaybillDocumentPrint::finished, this, &WaybillWindow::templatePrintEnded);
    m_templateWait = new QTimer(this);
    m_templateWait->setObjectName(QStringLiteral("templateWait"));
    // One timeout for each start: a repeating timer would call recordTemplatePrint again for the
    // same print.
    m_templateWait->setSingleShot(true);
    connect(m_templateWait, &QTimer::timeout, this, &WaybillWindow::recordTemplatePrint);

    // Drawing at the switch lets the preview show the boxes' texts and places as they stand at
    // that moment.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 0)
            grid_printYL();
    });
    // A click on the preview tab while it is shown draws it anew as well.
    connect(SSTab1, &QTabWidget::tabBarClicked, this, [this](int index) {
        // Qt reports the click before it changes the tab, so a click that switches to the preview
        // fails this test and is drawn by the handler above alone. A click beside the tabs gives
        // -1 and is left out too.
        if (index > 0 && index == SSTab1->currentIndex())
            grid_printYL();
    });
}

// Makes a widget for each field by its kind and files it under the field's name. Names have to
// differ: a second field of the same name would replace the first in the table, while the first
// widget stayed on the picture out of reach.
void WaybillWindow::buildFieldBoxes()
{
    for (const WaybillField& field : m_carrier.fields) {
        Box b;
        b.field = &field;
        // The design's place is the starting point; setBoxGeometry replaces it when a stored
        // layout is applied.
        b.geometry = field.design;
        switch (field.kind) {
        case BoxKind::Text:
            b.widget = new QLineEdit(field.initialText, Picture1);
            b.widget->installEventFilter(this);
            break;
        case BoxKind::MultiLineText: {
            auto* edit = new QPlainTextEdit(field.initialText, Picture1);
            // Tab goes on to the next box as in every other box: a tab character has no place in
            // an address and would be printed on the waybill.
            edit->setTabChangesFocus(true);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // In a scrolling text box the mouse events go to the viewport, not to the box itself,
            // so both the filter and the field's name have to sit there. On the box alone, clicks
            // into the text would go unnoticed.
            edit->viewport()->setProperty(FieldProperty, field.name);
            edit->viewport()->installEventFilter(this);
            b.widget = edit;
            break;
        }
        case BoxKind::Combo:
            b.combo = new QComboBox(Picture1);
            b.combo->setEditable(true);
            // Text typed into the box stays out of its list, and without a completer Qt does not
            // extend it to a list entry, so the operator's own wording is kept as typed.
            b.combo->setInsertPolicy(QComboBox::NoInsert);
            b.combo->setCompleter(nullptr);
            if (field.items == ComboItems::Provinces)
                b.combo->addItems(provinceNames());
            // Qt selects the first entry once entries are added to an empty list, so the choice is
            // taken back here. The initial text follows because changing the index overwrites the
            // edit field.
            b.combo->setCurrentIndex(-1);
            b.combo->setEditText(field.initialText);
            // Combo boxes have no event filter; this signal stands in for the click. Qt sends it
            // when the user picks an entry, even the one already chosen, but not when code sets
            // the text.
            connect(b.combo, &QComboBox::activated, this, [this, name = field.name](int) { boxClicked(name); });
            b.widget = b.combo;
            break;
        }
        // A size of 0 leaves the box with the font it inherits from the window.
        if (field.fontPoints > 0)
            b.widget->setFont(platform::mappedFont(QStringLiteral("宋体"), field.fontPoints));
        b.widget->setObjectName(field.box);
        b.widget->setProperty(FieldProperty, field.name);
        b.widget->setGeometry(pixelRect(b.geometry));
        m_boxes.insert(field.name, b);
    }
    for (const ExtraControl& extra : m_carrier.extraControls) {
        // The cast gives both branches a common type. Only the controls made as line edits are
        // returned by extraTexts; labels are reached through extraControl.
        QWidget* control = extra.kind == ExtraControl::Kind::Box
            ? static_cast<QWidget*>(new QLineEdit(extra.text, Picture1))
            : new QLabel(extra.text, Picture1);
        control->setObjectName(extra.name);
        control->setGeometry(pixelRect(extra.design));
        m_extras.insert(extra.name, control);
    }
    for (const ComboProxy& proxy : m_carrier.proxies) {
        auto* edit = new QLineEdit(Picture1);
        edit->setObjectName(QStringLiteral("Text_Add(%1)").arg(proxy.index));
        edit->hide();
        // The pointer has to be stored before the next call, which looks the proxy up by index and
        // does nothing when it finds null. An index outside 0 to 3 makes at() throw.
        Text_Add.at(proxy.index) = edit;
        setProxyGeometry(proxy.index, proxy.design);
    }
}

void WaybillWindow::buildOffsetFrame()
{
    XPFrame2 = addFrame(Picture1, QStringLiteral("XPFrame2"), QStringLiteral("模板整体打印位置调整"), 6960, 4080, 3735,
        1695, QColor(255, 255, 128));
    // One row per offset: its name, the box in millimetres, the scroll bar and the label showing it.
    const auto offsetRow = [this](int nameLabel, const QString& name, const QString& box, int top, int boxHeight,
                               Qt::Orientation orientation, const QString& bar, int shownLabel) {
        Label3[nameLabel]
            = addLabel(XPFrame2, QStringLiteral("Label3(%1)").arg(nameLabel), name, 120, top + 120, 975, 255);
        auto* edit = new QLineEdit(XPFrame2);
        edit->setObjectName(box);
        edit->setAlignment(Qt::AlignCenter);
        platform::setBoxBackColor(edit, QColor(192, 255, 255));
        platform::setGeometryTwips(edit, 1080, top, 735, boxHeight);
        auto* scroll = new QScrollBar(orientation, XPFrame2);
        scroll->setObjectName(bar);
        platform::setGeometryTwips(scroll, 1920, top, 375, 375);
        // Qt holds the value within this range, so neither the mouse nor a value set by code takes
        // the bar past 1000 either way.
        scroll->setRange(-1000, 1000);
        scroll->setSingleStep(1);
        // With a page step of 1, a click beside the slider moves it as little as a click on an
        // arrow.
        scroll->setPageStep(1);
        Label3[shownLabel] = addLabel(XPFrame2, QStringLiteral("Label3(%1)").arg(shownLabel), QStringLiteral("(0mm)"),
            2280, top + 120, 1095, 255);
        return std::pair { edit, scroll };
    };
    std::tie(Allup, VScroll1) = offsetRow(4, QStringLiteral("上下调整："), QStringLiteral("Allup"), 480, 375,
        Qt::Vertical, QStringLiteral("VScroll1"), 0);
    std::tie(Allleft, HScroll1) = offsetRow(5, QStringLiteral("左右调整："), QStringLiteral("Allleft"), 960, 390,
        Qt::Horizontal, QStringLiteral("HScroll1"), 2);

    // Bar and box each have a handler. Qt sends these signals only when the value or text really
    // differs, so a handler that writes an equal value back to the other control does not start
    // another round.
    connect(VScroll1, &QScrollBar::valueChanged, this, &WaybillWindow::VScroll1_Change);
    connect(HScroll1, &QScrollBar::valueChanged, this, &WaybillWindow::HScroll1_Change);
    connect(Allup, &QLineEdit::textChanged, this, [this] { offsetBoxChanged(Allup, Label3[0], VScroll1); });
    connect(Allleft, &QLineEdit::textChanged, this, [this] { offsetBoxChanged(Allleft, Label3[2], HScroll1); });
}

// The design sizes the print-mode radios for the shop's fonts and ends their frame at the picture's
// right edge, yet the installed fonts run wider and some carriers' pictures and windows are narrower
// than the design's. So the radios widen to their captions, the frame to its radios (keeping the
// design's 120 twips on either side), and the picture, the tabs and the window to the frame: the
// frame and both captions are shown whole in every carrier's window. Positions stay the design's.
void WaybillWindow::fitPrintModeFrame()
{
    int radioWidth = 0;
    // The size hint depends on the radios' font, so this must run after buildButtons has given
    // them the smaller one. Both get the wider of the two widths.
    for (QRadioButton* radio : XPRadPrint)
        radioWidth = std::max({ radioWidth, radio->width(), radio->sizeHint().width() });
    for (QRadioButton* radio : XPRadPrint)
        radio->resize(radioWidth, radio->height());
    // With the design's widths this gives 120 + 1335 + 120 = 1575 twips, just the frame's own
    // width, so the frame grows only when a caption needs more than 1335.
    const int frameWidth = XPRadPrint[0]->x() + radioWidth + platform::twipsToPx(120);
    XPFrame4->resize(std::max(XPFrame4->width(), frameWidth), XPFrame4->height());

    const int frameRight = XPFrame4->x() + XPFrame4->width();
    if (Picture1->width() < frameRight)
        Picture1->resize(frameRight, Picture1->height());
    // What the picture has beyond the tabs is added alike to the tabs, the preview, the
    // direct-print frame and the window, which keeps their margins. With a picture of 900 pixels
    // and tabs of 860, each grows by 40.
    const int extra = Picture1->width() - SSTab1->width();
    if (extra <= 0)
        return;
    for (QWidget* widget : std::initializer_list<QWidget*> { SSTab1, Picture2, XPFrame1 })
        widget->resize(widget->width() + extra, widget->height());
    // Replaces the fixed size set in the constructor; without it the widened tabs would be cut off
    // at the window's edge.
    setFixedSize(width() + extra, height());
}

void WaybillWindow::buildButtons()
{
    XPFrame4 = addFrame(Picture1, QStringLiteral("XPFrame4"), QStringLiteral("打印模式"), 11640, 1080, 1575, 1215,
        palette().color(QPalette::Window));
    XPRadPrint[0] = new QRadioButton(QStringLiteral("Word模板打印"), XPFrame4);
    XPRadPrint[0]->setObjectName(QStringLiteral("XPRadPrint(0)"));
    platform::setGeometryTwips(XPRadPrint[0], 120, 360, 1335, 255);
    XPRadPrint[1] = new QRadioButton(QStringLiteral("直接打印"), XPFrame4);
    XPRadPrint[1]->setObjectName(QStringLiteral("XPRadPrint(1)"));
    platform::setGeometryTwips(XPRadPrint[1], 120, 720, 1335, 255);
    // The radio buttons' captions fit their width only a point smaller than the window's font.
    for (QRadioButton* radio : XPRadPrint)
        radio->setFont(platform::mappedFont(QStringLiteral("宋体"), 8));

    XPBut打印预览 = addButton(Picture1, QStringLiteral("XPBut打印预览"), QStringLiteral("打印预览"), 11760, 3240);
    XPBut打印预览->setToolTip(QStringLiteral("点击后请您人工关闭 Word 打印预览"));
    // Index 0 is the template print and index 1 the direct print, the same numbering as
    // XPRadPrint; the click handlers receive it.
    XPBut单件打印[0] = addButton(Picture1, QStringLiteral("XPBut单件打印(0)"), QStringLiteral("模板打印"), 11760, 3720);
    XPBut位置调整 = addButton(Picture1, QStringLiteral("XPBut位置调整"), QStringLiteral("模板位置调整"), 11760, 4200);
    XPBu批量选择 = addButton(Picture1, QStringLiteral("XPBu批量选择"), QStringLiteral("批量选择>>>"), 11760, 4680);
    XPBut批量打印 = addButton(Picture1, QStringLiteral("XPBut批量打印"), QStringLiteral("批量打印"), 11760, 5160);
    XPBut暂停 = addButton(Picture1, QStringLiteral("XPBut暂停"), QStringLiteral("暂停批打"), 11760, 5640);
    XPButStop = addButton(Picture1, QStringLiteral("XPButStop"), QStringLiteral("停止批打"), 11760, 6120);
    for (QPushButton* batch : { XPBut批量打印, XPBut暂停, XPButStop })
        batch->setEnabled(false);

    // This frame belongs to the tab's page, not to the picture, so widening the picture does not
    // affect it and fitPrintModeFrame has to widen it by name.
    XPFrame1 = addFrame(SSTab1->widget(0), QStringLiteral("XPFrame1"), QStringLiteral("直接打印"), 0,
        m_carrier.clientTwips.height() - 1005, m_carrier.clientTwips.width() - 60, 540, QColor(192, 192, 255));
    // The selector names this one frame, so that the rule does not reach the buttons inside it.
    XPFrame1->setStyleSheet(QStringLiteral("QGroupBox#XPFrame1 { color: rgb(192, 0, 0); }"));
    XPButton_WeiTiao = addButton(XPFrame1, QStringLiteral("XPButton_WeiTiao"), QStringLiteral("开启微调"), 3600, 120);
    XPButton_BaoCWT = addButton(XPFrame1, QStringLiteral("XPButton_BaoCWT"), QStringLiteral("保存微调"), 5160, 120);
    XPBut单件打印[1] = addButton(XPFrame1, QStringLiteral("XPBut单件打印(1)"), QStringLiteral("直接打印"), 6720, 120);
    XPButton1 = addButton(XPFrame1, QStringLiteral("XPButton1"), QStringLiteral("返  回"), 8340, 120);
    Comd_printwork = addButton(XPFrame1, QStringLiteral("Comd_printwork"), QStringLiteral("打印"), 11040, 60, 1095);
    // The print command runs only when called; its button is never shown.
    Comd_printwork->hide();

    // `clicked` comes from the operator's click and not from setChecked, so selecting a mode in
    // code does not run XPRadPrint_Click.
    connect(XPRadPrint[0], &QRadioButton::clicked, this, [this] { XPRadPrint_Click(0); });
    connect(XPRadPrint[1], &QRadioButton::clicked, this, [this] { XPRadPrint_Click(1); });
    connect(XPBut单件打印[0], &QPushButton::clicked, this, [this] { XPBut单件打印_Click(0); });
    connect(XPBut单件打印[1], &QPushButton::clicked, this, [this] { XPBut单件打印_Click(1); });
    connect(XPBut打印预览, &QPushButton::clicked, this, &WaybillWindow::XPBut打印预览_Click);
    connect(XPBut位置调整, &QPushButton::clicked, this, &WaybillWindow::XPBut位置调整_Click);
    connect(XPButton_BaoCWT, &QPushButton::clicked, this, &WaybillWindow::XPButton_BaoCWT_Click);
    connect(XPButton1, &QPushButton::clicked, this, &WaybillWindow::XPButton1_Click);
    connect(Comd_printwork, &QPushButton::clicked, this, &WaybillWindow::direct_print);
    connect(XPBu批量选择, &QPushButton::clicked, this, &WaybillWindow::XPBu批量选择_Click);
    connect(XPBut批量打印, &QPushButton::clicked, this, &WaybillWindow::XPBut批量打印_Click);
    connect(XPBut暂停, &QPushButton::clicked, this, &WaybillWindow::XPBut暂停_Click);
    connect(XPButStop, &QPushButton::clicked, this, &WaybillWindow::XPButStop_Click);
}

QWidget* WaybillWindow::box(const QString& field) const
{
    const auto it = m_boxes.constFind(field);
    return it == m_boxes.constEnd() ? nullptr : it->widget;
}

// An unknown field gives an empty text, which a caller cannot tell from an empty box.
QString WaybillWindow::boxText(const QString& field) const
{
    const auto it = m_boxes.constFind(field);
    if (it == m_boxes.constEnd())
        return {};
    if (it->combo)
        return it->combo->currentText();
    if (const auto* edit = qobject_cast<const QLineEdit*>(it->widget))
        return edit->text();
    // The cast holds because buildFieldBoxes makes just three kinds of box, and the other two have
    // been dealt with above. A new kind needs its own branch here and in setBoxText.
    return static_cast<const QPlainTextEdit*>(it->widget)->toPlainText();
}

// Filling a box this way does not run boxClicked, which waits for a mouse click or a picked entry.
// An unknown field is ignored. The multi-line box needs no cursor step, since setPlainText leaves
// the cursor at the start.
void WaybillWindow::setBoxText(const QString& field, const QString& text)
{
    const auto it = m_boxes.constFind(field);
    if (it == m_boxes.constEnd())
        return;
    // A text longer than its box shows its beginning, as the operator reads it.
    if (it->combo) {
        it->combo->setEditText(text);
        it->combo->lineEdit()->setCursorPosition(0);
    } else if (auto* edit = qobject_cast<QLineEdit*>(it->widget)) {
        edit->setText(text);
        edit->setCursorPosition(0);
    } else
        static_cast<QPlainTextEdit*>(it->widget)->setPlainText(text);
}

BoxGeometry WaybillWindow::boxGeometry(const QString& field) const
{
    const auto it = m_boxes.constFind(field);
    if (it == m_boxes.constEnd())
        return {};
    // Kept in twips while the box stands where it was put; a box moved on screen is read there.
    const QRect shown = it->widget->geometry();
    // At 15 twips a pixel, a box kept at left 1007 stands at pixel 67 and still reads 1007. Moved
    // one pixel to the right it reads 68 x 15 = 1020, and its other measures become whole pixels
    // too. Moved back to the same pixels, it reads 1007 again.
    return shown == pixelRect(it->geometry) ? it->geometry : twipsGeometry(shown);
}

void WaybillWindow::setBoxGeometry(const QString& field, const BoxGeometry& geometry)
{
    const auto it = m_boxes.find(field);
    if (it == m_boxes.end())
        return;
    // The kept twips and the widget change together. With only the widget moved, boxGeometry would
    // return rounded values; with only the twips changed, it would go on returning the old place.
    it->geometry = geometry;
    it->widget->setGeometry(pixelRect(geometry));
}

BoxGeometry WaybillWindow::proxyGeometry(int index) const
{
    // Both an index out of range and a proxy the carrier lacks end as null and give an empty
    // geometry, so at() below is reached only with a valid index.
    const QLineEdit* proxy = index >= 0 && index < int(Text_Add.size()) ? Text_Add.at(index) : nullptr;
    if (!proxy)
        return {};
    const BoxGeometry& kept = m_proxyGeometry.at(index);
    return proxy->geometry() == pixelRect(kept) ? kept : twipsGeometry(proxy->geometry());
}

void WaybillWindow::setProxyGeometry(int index, const BoxGeometry& geometry)
{
    QLineEdit* proxy = index >= 0 && index < int(Text_Add.size()) ? Text_Add.at(index) : nullptr;
    if (!proxy)
        return;
    // As with the field boxes, the twips are kept along with the pixels, so that proxyGeometry can
    // return the fractions.
    m_proxyGeometry.at(index) = geometry;
    proxy->setGeometry(pixelRect(geometry));
}

QWidget* WaybillWindow::picture() const { return Picture1; }

QAbstractButton* WaybillWindow::calibrationSwitch() const { return XPButton_WeiTiao; }

QWidget* WaybillWindow::offsetFrame() const { return XPFrame2; }

QLineEdit* WaybillWindow::proxyBox(int index) const
{
    return index >= 0 && index < int(Text_Add.size()) ? Text_Add.at(index) : nullptr;
}

// Takes a copy of the moment: later typing or moving does not change what has been handed out.
// Width and height are not part of it.
WaybillBoxes WaybillWindow::currentBoxes() const
{
    WaybillBoxes boxes;
    for (const WaybillField& field : m_carrier.fields) {
        const BoxGeometry g = boxGeometry(field.name);
        boxes.insert(field.name, { g.left, g.top, boxText(field.name) });
    }
    return boxes;
}

QWidget* WaybillWindow::extraControl(const QString& name) const { return m_extras.value(name); }

ExtraTexts WaybillWindow::extraTexts() const
{
    ExtraTexts texts;
    for (auto it = m_extras.constBegin(); it != m_extras.constEnd(); ++it) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(it.value()))
            texts.insert(it.key(), edit->text());
    }
    return texts;
}

// Reports a left click into a text box when the button is released. Qt sends the release to the
// widget that was pressed, so a text selection dragged out of the box counts as well. Qt asks the
// filter installed last first, and one that consumes the event keeps it from this one.
bool WaybillWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const QString field = watched->property(FieldProperty).toString();
        if (!field.isEmpty())
            boxClicked(field);
    }
    // The event is passed on, not consumed: the box still has to handle the release itself, which
    // it does after boxClicked has returned.
    return QDialog::eventFilter(watched, event);
}

void openWaybillWindow(const CarrierDefinition& carrier, const platform::Session& session, QWidget* parent)
{
    // The window lives on the stack and is destroyed as this function returns, before the
    // references it holds to the carrier and the session can end.
    WaybillWindow window(carrier, session, parent);
    ui::execModal(window);
}

} // namespace waybill
