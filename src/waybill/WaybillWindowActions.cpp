// The waybill window's work: the load, the pickers and the company look-up, the layout and its
// offset controls, the direct print and the preview.

#include "waybill/WaybillWindow.h"

#include "platform/Geometry.h"
#include "platform/Rounding.h"
#include "platform/db/Session.h"
#include "platform/select/Pick.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "waybill/DirectPrint.h"
#include "waybill/ExpressPrintSettings.h"
#include "waybill/LayoutTable.h"
#include "waybill/WaybillDocumentPrint.h"
#include "waybill/WaybillPreview.h"
#include "waybill/WaybillSources.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>
#include <utility>

namespace waybill {

namespace {

    const QString LoadLabel = QStringLiteral("Form_Load：");

    struct BatchColumn {
        const char* header;
        int widthTwips;
        Qt::Alignment alignment;
    };

    // The batch list's columns; the second, hidden, holds the receiver name a batch copies.
    const BatchColumn BatchColumns[] = {
        { "用户姓名", 1100, Qt::AlignLeft },
        { "  用户姓名", 0, Qt::AlignLeft },
        { "联系电话", 1800, Qt::AlignHCenter },
        { "市", 1000, Qt::AlignHCenter },
        { "单位地址", 2800, Qt::AlignHCenter },
        { "单位名称", 2500, Qt::AlignHCenter },
    };

} // namespace

// Each step that reads the database reports its own failure and the load goes on, so the window
// opens with whatever the other steps filled.
void WaybillWindow::Form_Load()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + platform::twipsToPx(1100));
    }

    const QDate today = QDate::currentDate();
    for (const DateBox& date : m_carrier.dateBoxes)
        setBoxText(date.field, today.toString(date.format));

    ListView2->clear();
    ListView2->setColumnCount(int(std::size(BatchColumns)));
    QStringList headers;
    for (const BatchColumn& column : BatchColumns)
        headers << QString::fromUtf8(column.header);
    ListView2->setHeaderLabels(headers);
    for (int c = 0; c < int(std::size(BatchColumns)); ++c) {
        ListView2->header()->resizeSection(c, platform::twipsToPx(BatchColumns[c].widthTwips));
        ListView2->headerItem()->setTextAlignment(c, BatchColumns[c].alignment | Qt::AlignVCenter);
    }
    ListView2->setColumnHidden(1, true);
    platform::setBoxBackColor(ListView2, QColor(182, 214, 255));

    fillLists();
    fillSenderDefaults();
    try {
        XY_Load();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(LoadLabel, error, this);
    }
    try {
        applyInputColours();
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(LoadLabel, error, this);
    }
    XPFrame2->hide();
}

void WaybillWindow::fillLists()
{
    try {
        const QStringList names = senderNames(m_session.database(), m_carrier);
        for (const Box& b : std::as_const(m_boxes)) {
            if (b.combo && b.field->items == ComboItems::SenderNames) {
                const QString text = b.combo->currentText();
                b.combo->addItems(names);
                b.combo->setCurrentIndex(-1);
                b.combo->setEditText(text);
            }
        }
        if (m_carrier.companyLookup) {
            const Box b = m_boxes.value(m_carrier.companyLookup->trigger);
            if (b.combo) {
                b.combo->addItems(lookUpKeys(m_session.database(), *m_carrier.companyLookup));
                b.combo->setCurrentIndex(-1);
                b.combo->setEditText(b.field->initialText);
            }
        }
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(LoadLabel, error, this);
    }
}

void WaybillWindow::fillSenderDefaults()
{
    std::optional<SenderDefaults> defaults;
    try {
        defaults = readSenderDefaults(m_session.database());
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(LoadLabel, error, this);
    }
    // Without the row the boxes keep their initial texts and neither print mode is chosen.
    if (!defaults)
        return;
    for (const SenderDefault& d : m_carrier.senderDefaults)
        setBoxText(d.field, defaults->value(d.column));
    const bool templateMode = templateModeSelected(*defaults, m_carrier);
    XPRadPrint[templateMode ? 0 : 1]->setChecked(true);
    XPBut打印预览->setEnabled(templateMode);
    XPBut位置调整->setEnabled(templateMode);
    if (templateMode)
        startOffice();
}

void WaybillWindow::applyInputColours()
{
    const QColor sender = platform::fromWinColor(readInputColor(m_session.database(), InputSide::Sender));
    const QColor receiver = platform::fromWinColor(readInputColor(m_session.database(), InputSide::Receiver));
    for (const Box& b : std::as_const(m_boxes))
        platform::setBoxBackColor(b.widget, sideOf(b.field->name) == Side::Receiver ? receiver : sender);
}

void WaybillWindow::XY_Load()
{
    const StoredLayout layout = readLayout(m_session.database(), m_carrier);
    const auto apply = [this](const std::optional<LayoutRow>& row, double BoxGeometry::*property, bool combos) {
        if (!row)
            return;
        for (auto it = row->constBegin(); it != row->constEnd(); ++it) {
            // A combo box is as high as the platform makes it.
            if (!combos && m_boxes.value(it.key()).combo)
                continue;
            BoxGeometry g = boxGeometry(it.key());
            g.*property = it.value();
            setBoxGeometry(it.key(), g);
        }
    };
    apply(layout.left, &BoxGeometry::left, true);
    if (layout.allup) {
        Allup->setText(*layout.allup);
        Allleft->setText(*layout.allleft);
    }
    apply(layout.top, &BoxGeometry::top, true);
    apply(layout.height, &BoxGeometry::height, false);
    apply(layout.width, &BoxGeometry::width, true);

    // Each proxy stands where its combo box stands; only its own height lasts.
    for (const ComboProxy& proxy : m_carrier.proxies) {
        const BoxGeometry combo = boxGeometry(proxy.field);
        BoxGeometry g = proxyGeometry(proxy.index);
        g.left = combo.left;
        g.top = combo.top;
        g.width = combo.width;
        setProxyGeometry(proxy.index, g);
    }
}

void WaybillWindow::VScroll1_Change(int value)
{
    Allup->setText(QString::number(value));
    Label3[0]->setText(QStringLiteral("(%1mm)").arg(value));
}

void WaybillWindow::HScroll1_Change(int value)
{
    Allleft->setText(QString::number(value));
    Label3[2]->setText(QStringLiteral("(%1mm)").arg(value));
}

// An offset box, its scroll bar and its label keep in step. A scroll bar signals only a real
// change, which ends every exchange: a typed whole number moves the bar, a fraction whose whole
// number the bar already shows stays as typed, and anything that is not a number (a lone "-"
// while a negative number is typed, say) leaves the bar where it is.
void WaybillWindow::offsetBoxChanged(QLineEdit* box, QLabel* label, QScrollBar* bar)
{
    if (box->text().isEmpty()) {
        box->setText(QStringLiteral("0"));
        return;
    }
    label->setText(QStringLiteral("(") + box->text() + QStringLiteral("mm)"));
    if (const std::optional<double> mm = offsetMillimetres(box->text()))
        bar->setValue(platform::roundHalfEvenToInt(*mm));
}

void WaybillWindow::XPButton_BaoCWT_Click()
{
    try {
        LayoutToSave layout;
        for (const WaybillField& field : m_carrier.fields) {
            // A combo field is saved from its proxy, which calibration moves and resizes.
            const ComboProxy* proxy = m_carrier.proxyFor(field.name);
            layout.boxes.insert(field.name, proxy ? proxyGeometry(proxy->index) : boxGeometry(field.name));
        }
        layout.allup = Allup->text();
        layout.allleft = Allleft->text();
        saveLayout(m_session.database(), m_carrier, layout);
        ui::message(QStringLiteral("微调参数保存成功！请返回"), QStringLiteral("系统提示"), ui::Icon::Information,
            ui::Buttons::Ok, this);
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPButton_BaoCWT_Click："), error, this);
    }
}

void WaybillWindow::boxClicked(const QString& field)
{
    if (m_carrier.contentsPicker && m_carrier.contentsPicker->trigger == field)
        runPicker(*m_carrier.contentsPicker);
    if (m_carrier.receiverPicker && m_carrier.receiverPicker->trigger == field)
        runPicker(*m_carrier.receiverPicker);
    if (m_carrier.companyLookup && m_carrier.companyLookup->trigger == field)
        lookUpCompany(*m_carrier.companyLookup);
    if (m_carrier.senderName.field == field) {
        // Only a name chosen from the list reaches the signature; typing does not.
        const QString name = boxText(field);
        for (const QString& target : m_carrier.senderName.targets)
            setBoxText(target, name);
    }
}

void WaybillWindow::runPicker(const RowSource& picker)
{
    const selection::PickAnswer answer = selection::pick(
        m_session.connectionString(), { .sql = pickerStatement(picker), .title = picker.title }, this);
    if (!answer.chosen())
        return;
    const QStringList row { answer.result1, answer.result2, answer.result3, answer.result4, answer.result5 };
    for (const auto& [field, text] : rowTargets(m_carrier, picker, row))
        setBoxText(field, text);
}

void WaybillWindow::lookUpCompany(const RowSource& lookUp)
{
    try {
        const std::optional<QStringList> row = lookUpRow(m_session.database(), lookUp, boxText(lookUp.trigger));
        if (!row)
            return;
        for (const auto& [field, text] : rowTargets(m_carrier, lookUp, *row))
            setBoxText(field, text);
    } catch (const std::exception& error) {
        const WaybillField* trigger = m_carrier.field(lookUp.trigger);
        ui::reportHandlerFailure(
            m_carrier.hooks.lookUpFailureLabel.value_or(trigger->box + QStringLiteral("_Click：")), error, this);
    }
}

bool WaybillWindow::direct_print()
{
    try {
        directPrint(m_session.database(), m_carrier, currentBoxes(), Allup->text(), Allleft->text());
        clearAfterPrint();
        return true;
    } catch (const BoxRefusal& refusal) {
        // Nothing is printing while the refusal is read.
        setWindowTitle(m_carrier.caption);
        ui::showRefusal(refusal, this);
        if (QWidget* refused = box(refusal.field()))
            refused->setFocus();
    } catch (const WaybillNotRecorded& notRecorded) {
        // The waybill is on paper; only its record is missing.
        ui::showRefusal(notRecorded, this);
        return true;
    } catch (const std::exception& error) {
        setWindowTitle(m_carrier.caption);
        ui::reportHandlerFailure(QStringLiteral("direct_print："), error, this);
    }
    return false;
}

void WaybillWindow::clearAfterPrint()
{
    for (const QString& field : m_carrier.clearedFields())
        setBoxText(field, QString());
}

void WaybillWindow::grid_printYL()
{
    try {
        Picture2->showGlyphs(layOutFromBoxes(m_carrier, currentBoxes(), Allup->text(), Allleft->text()));
    } catch (const std::exception& error) {
        Picture2->clear();
        ui::reportHandlerFailure(QStringLiteral("grid_printYL："), error, this);
    }
}

bool WaybillWindow::templatePrintAllowed()
{
    if (!m_carrier.hooks.templatePrintRefusal)
        return true;
    const std::optional<CarrierMessage> refusal = m_carrier.hooks.templatePrintRefusal(extraTexts());
    if (refusal)
        ui::message(refusal->text, refusal->title, ui::Icon::None, ui::Buttons::Ok, this);
    return !refusal;
}

void WaybillWindow::XPBut单件打印_Click(int index)
{
    if (m_batch->passRunning() || m_documentRun)
        return;
    if (index == 0 && !templatePrintAllowed())
        return;
    // A print that was refused or failed gives the window its own caption back: "…后台打印完成"
    // would tell of a print that never happened.
    // A template print counts as printed unless its failure is reported.
    m_runPrinted = index == 0;
    runDocument(
        [this, index] {
            setWindowTitle(m_carrier.printingCaption());
            if (index == 0)
                word_print();
            else
                m_runPrinted = direct_print();
        },
        [this, index] {
            // A template print on a paper larger than its page keeps saying which paper it took.
            const QString paper = index == 0 ? m_documentPrint->paperCaption() : QString();
            setWindowTitle(std::exchange(m_runPrinted, false) ? m_carrier.printedCaption() + paper : m_carrier.caption);
        });
}

void WaybillWindow::XPButton1_Click() { reject(); }

} // namespace waybill
