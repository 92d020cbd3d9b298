#include "waybill/WaybillBatch.h"

#include "platform/Nz.h"
#include "platform/db/Database.h"
#include "waybill/carriers/CarrierDefinition.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace waybill {

namespace {

    const QString EmptyList = QStringLiteral("列表记录为空");
    const QString NothingTicked = QStringLiteral("无选择要打印的记录");
    const QString BatchDone = QStringLiteral("快递单打印完毕");

} // namespace

bool hasReceiver(const BatchReceiver& receiver) { return !receiver.name.trimmed().isEmpty(); }

std::vector<BatchListRow> readBatchList(db::Database& database)
{
    // A row without a receiver's name would print a waybill for nobody: it is not listed. The
    // print passes over the same rows, by the same test (SQL's TRIM knows only the space, not a
    // tab, a line break, U+00A0 or U+3000).
    db::Statement rows
        = database.prepare(QStringLiteral("SELECT 用户姓名1, 联系电话1, 市, 单位地址, 单位名称 FROM Basic_Khgl"));
    std::vector<BatchListRow> list;
    while (rows.step()) {
        BatchListRow row;
        row.receiver = { NzStr(rows.columnValue(0)), NzStr(rows.columnValue(1)), NzStr(rows.columnValue(2)),
            NzStr(rows.columnValue(3)), NzStr(rows.columnValue(4)) };
        if (!hasReceiver(row.receiver))
            continue;
        row.shownName = row.receiver.name;
        list.push_back(std::move(row));
    }
    return list;
}

const QStringList& batchReceiverFields()
{
    static const QStringList fields { QStringLiteral("sjname"), QStringLiteral("sjtel1"), QStringLiteral("sjshi2"),
        QStringLiteral("sjdizhi"), QStringLiteral("sjdanwei") };
    return fields;
}

QStringList batchGoodsFields(const CarrierDefinition& carrier)
{
    QStringList goods;
    for (const QString& field : carrier.clearedFields()) {
        if (!batchReceiverFields().contains(field))
            goods << field;
    }
    return goods;
}

std::vector<std::pair<QString, QString>> batchRowTexts(
    const CarrierDefinition& carrier, const BatchReceiver& receiver, const QHash<QString, QString>& goods)
{
    const QString values[] = { receiver.name, receiver.phone, receiver.city, receiver.address, receiver.company };
    std::vector<std::pair<QString, QString>> texts;
    for (int i = 0; i < batchReceiverFields().size(); ++i) {
        if (carrier.field(batchReceiverFields().at(i)))
            texts.emplace_back(batchReceiverFields().at(i), values[i]);
    }
    for (const QString& field : batchGoodsFields(carrier))
        texts.emplace_back(field, goods.value(field));
    for (const WaybillField& field : carrier.fields) {
        if (sideOf(field.name) == Side::Receiver && !batchReceiverFields().contains(field.name))
            texts.emplace_back(field.name, QString());
    }
    return texts;
}

WaybillBatch::WaybillBatch(BatchHost& host)
    : m_host(host)
{
}

void WaybillBatch::listToggled()
{
    if (m_passRunning)
        return;
    m_startEnabled = true;
    m_host.batchChanged();
}

void WaybillBatch::start()
{
    if (m_passRunning || !m_startEnabled)
        return;
    const int rows = m_host.batchRowCount();
    if (rows == 0) {
        m_host.batchMessage(EmptyList);
        return;
    }
    bool ticked = false;
    for (int row = 1; row <= rows && !ticked; ++row)
        ticked = m_host.batchRowTicked(row);
    if (!ticked) {
        m_host.batchMessage(NothingTicked);
        return;
    }
    m_stopAsked = false;
    m_startEnabled = false;
    m_pauseEnabled = true;
    m_stopEnabled = true;
    // A batch after a paused and stopped one starts with a pause button that pauses.
    m_pauseCaption = PauseBatchCaption;
    m_host.batchStarted();
    startPass(1);
}

void WaybillBatch::pauseOrContinue()
{
    if (!m_pauseEnabled)
        return;
    if (m_pauseCaption == PauseBatchCaption) {
        m_pauseCaption = ContinueBatchCaption;
        m_stopAsked = true;
        m_host.batchChanged();
        return;
    }
    m_pauseCaption = PauseBatchCaption;
    if (m_host.batchRowCount() == 0) {
        m_host.batchChanged();
        m_host.batchMessage(EmptyList);
        return;
    }
    m_stopAsked = false;
    // The pass asked to pause is still printing its row: it simply goes on.
    if (m_passRunning) {
        m_host.batchChanged();
        return;
    }
    startPass(m_resumeRow);
}

void WaybillBatch::stop()
{
    if (!m_stopEnabled)
        return;
    stopSteps();
    m_host.batchChanged();
}

void WaybillBatch::stopSteps()
{
    m_resumeRow = 1;
    m_stopAsked = true;
    m_pauseEnabled = false;
    m_stopEnabled = false;
}

WaybillBatch::Controls WaybillBatch::controls() const
{
    return { m_startEnabled, m_pauseEnabled, m_pauseCaption, m_stopEnabled, m_passRunning };
}

void WaybillBatch::startPass(int fromRow)
{
    m_passRunning = true;
    ++m_pass;
    m_row = std::max(1, fromRow);
    m_rowCount = m_host.batchRowCount();
    m_printing = false;
    m_host.batchChanged();
    scheduleRow();
}

void WaybillBatch::scheduleRow()
{
    QTimer::singleShot(0, &m_steps, [this, pass = m_pass] { runRow(pass); });
}

// The top of a row, a turn of the event loop after the previous one: clicks on pause and stop
// have been handled by now.
void WaybillBatch::runRow(int pass)
{
    if (pass != m_pass || !m_passRunning || m_printing)
        return;
    if (m_row > m_rowCount) {
        m_resumeRow = 1;
        stopSteps();
        m_passRunning = false;
        m_host.batchChanged();
        m_host.batchMessage(BatchDone);
        m_host.batchCompleted();
        return;
    }
    if (m_stopAsked) {
        m_resumeRow = m_row;
        endPass();
        return;
    }
    const BatchReceiver receiver = m_host.batchRow(m_row);
    // A row without a receiver is never printed nor recorded, ticked or not.
    if (!m_host.batchRowTicked(m_row) || !hasReceiver(receiver)) {
        ++m_row;
        scheduleRow();
        return;
    }
    m_printing = true;
    QPointer<QObject> alive(&m_steps);
    m_host.printBatchRow(receiver, [this, alive, pass, row = m_row] {
        // A second call, or a late one after the window went away, does nothing.
        if (alive)
            rowPrinted(pass, row);
    });
}

void WaybillBatch::rowPrinted(int pass, int row)
{
    if (pass != m_pass || row != m_row || !m_printing)
        return;
    m_printing = false;
    ++m_row;
    scheduleRow();
}

void WaybillBatch::endPass()
{
    m_passRunning = false;
    m_host.batchChanged();
}

} // namespace waybill
