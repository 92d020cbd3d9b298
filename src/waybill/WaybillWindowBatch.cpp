// The waybill window's print mode, its one document run at a time, and batch printing: the list
// of address-book customers and the window's side of WaybillBatch.

#include "waybill/WaybillWindow.h"

#include "platform/db/Session.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/HandlerFailure.h"
#include "waybill/WaybillSources.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace waybill {

namespace {

    const QString ListClosedCaption = QStringLiteral("批量选择>>>");
    const QString ListOpenCaption = QStringLiteral("批量选择<<<");

    // The list row's columns: its own text, then the receiver's five texts.
    QStringList listTexts(const BatchListRow& row)
    {
        const BatchReceiver& r = row.receiver;
        return { row.shownName, r.name, r.phone, r.city, r.address, r.company };
    }

} // namespace

void WaybillWindow::printInMode()
{
    if (XPRadPrint[0]->isChecked())
        word_print();
    else
        direct_print();
}

// The buttons follow the choice at once; the stored mode is what the next opening shows.
void WaybillWindow::XPRadPrint_Click(int)
{
    updatePrintControls();
    if (XPRadPrint[0]->isChecked())
        startOffice();
    try {
        storePrintMode(m_session.database(), m_carrier, XPRadPrint[0]->isChecked());
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("XPRadPrint_Click："), error, this);
    }
}

bool WaybillWindow::runDocument(const std::function<void()>& work, std::function<void()> after)
{
    if (m_documentRun)
        return false;
    m_documentRun = true;
    m_documentHeld = false;
    m_afterRun = std::move(after);
    try {
        work();
    } catch (...) {
        endDocumentRun();
        throw;
    }
    if (!m_documentHeld)
        endDocumentRun();
    return true;
}

void WaybillWindow::endDocumentRun()
{
    m_documentHeld = false;
    m_documentRun = false;
    if (const std::function<void()> after = std::exchange(m_afterRun, {}))
        after();
    closeIfAsked();
}

void WaybillWindow::reject()
{
    if (m_documentRun || m_batch->passRunning()) {
        m_closeAsked = true;
        m_batch->stop();
        return;
    }
    QDialog::reject();
}

void WaybillWindow::closeIfAsked()
{
    if (!m_closeAsked)
        return;
    // Closed on a later turn of the event loop, once the step that ended the run has finished.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_closeAsked && !m_documentRun && !m_batch->passRunning()) {
                m_closeAsked = false;
                QDialog::reject();
            }
        },
        Qt::QueuedConnection);
}

void WaybillWindow::updatePrintControls()
{
    const WaybillBatch::Controls batch = m_batch->controls();
    XPBut批量打印->setEnabled(batch.start);
    XPBut暂停->setEnabled(batch.pause);
    XPBut暂停->setText(batch.pauseCaption);
    XPButStop->setEnabled(batch.stop);
    // A pass reads the list's rows and prints through the boxes: nothing else may change them.
    const bool free = !batch.passRunning;
    XPBu批量选择->setEnabled(free);
    for (QPushButton* print : XPBut单件打印)
        print->setEnabled(free);
    const bool templateMode = XPRadPrint[0]->isChecked();
    XPBut打印预览->setEnabled(free && templateMode);
    XPBut位置调整->setEnabled(free && templateMode);
}

void WaybillWindow::XPBu批量选择_Click()
{
    m_batch->listToggled();
    // Whether the list is open is kept apart from the caption: a desktop theme may give a
    // button's text an accelerator mark of its own.
    if (m_batchListOpen) {
        closeBatchList();
        return;
    }
    m_batchListOpen = true;
    XPFrame3->show();
    XPBu批量选择->setText(ListOpenCaption);
    ListView2->clear();
    try {
        const std::vector<BatchListRow> rows = readBatchList(m_session.database());
        QList<QTreeWidgetItem*> items;
        items.reserve(qsizetype(rows.size()));
        for (const BatchListRow& row : rows) {
            auto* item = new QTreeWidgetItem(listTexts(row));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            for (int c = 0; c < ListView2->columnCount(); ++c)
                item->setTextAlignment(c, Qt::Alignment(ListView2->headerItem()->textAlignment(c)));
            items << item;
        }
        ListView2->addTopLevelItems(items);
        if (rows.empty()) {
            batchMessage(NoReceiversText);
            // Nothing to tick: the next click opens the list afresh instead of closing an empty one.
            closeBatchList();
        }
    } catch (const std::exception& error) {
        ui::reportHandlerFailure(QStringLiteral("Comd_ChaX_Click："), error, this);
    }
}

void WaybillWindow::XPBut批量打印_Click()
{
    if (m_documentRun || m_batch->passRunning())
        return;
    // A template batch whose print the carrier refuses stops before its first row.
    if (XPRadPrint[0]->isChecked() && !templatePrintAllowed())
        return;
    m_batch->start();
}

void WaybillWindow::XPBut暂停_Click()
{
    // A continue waits for a single print to end; a pause reaches a pass in the middle of its row.
    if (m_documentRun && !m_batch->passRunning())
        return;
    const bool continuing = m_batch->controls().pauseCaption == ContinueBatchCaption;
    if (continuing && !m_batch->passRunning() && XPRadPrint[0]->isChecked() && !templatePrintAllowed())
        return;
    m_batch->pauseOrContinue();
    if (!continuing && m_carrier.hooks.captionWhilePaused)
        setWindowTitle(m_carrier.pausedCaption());
}

void WaybillWindow::XPButStop_Click() { m_batch->stop(); }

int WaybillWindow::batchRowCount() const { return ListView2->topLevelItemCount(); }

bool WaybillWindow::batchRowTicked(int row) const
{
    const QTreeWidgetItem* item = ListView2->topLevelItem(row - 1);
    return item && item->checkState(0) == Qt::Checked;
}

BatchReceiver WaybillWindow::batchRow(int row) const
{
    const QTreeWidgetItem* item = ListView2->topLevelItem(row - 1);
    if (!item)
        return {};
    return { item->text(1), item->text(2), item->text(3), item->text(4), item->text(5) };
}

void WaybillWindow::printBatchRow(const BatchReceiver& receiver, std::function<void()> done)
{
    for (const auto& [field, text] : batchRowTexts(m_carrier, receiver, m_batchGoods))
        setBoxText(field, text);
    setWindowTitle(m_carrier.printingCaption());
    // A template print goes on after printInMode() returns: the next row waits for its end.
    if (!runDocument([this] { printInMode(); }, done))
        done();
}

void WaybillWindow::batchStarted()
{
    m_batchGoods.clear();
    for (const QString& field : batchGoodsFields(m_carrier))
        m_batchGoods.insert(field, boxText(field));
}

void WaybillWindow::closeBatchList()
{
    m_batchListOpen = false;
    XPFrame3->hide();
    XPBu批量选择->setText(ListClosedCaption);
}

void WaybillWindow::batchMessage(const QString& text)
{
    ui::message(text, QString(), ui::Icon::Information, ui::Buttons::Ok, this);
}

void WaybillWindow::batchCompleted() { setWindowTitle(m_carrier.printedCaption()); }

void WaybillWindow::batchChanged()
{
    updatePrintControls();
    closeIfAsked();
}

} // namespace waybill
