#pragma once

// Batch printing in a waybill window: the customers of the address book listed with a tick box
// each, and one waybill printed for every ticked customer, one row after another, in the window's
// print mode; a running batch can be paused, continued where it stopped, and stopped.
//
// WaybillBatch is the state of the batch buttons and of the pass over the rows; the window is its
// BatchHost and holds the list, fills the boxes and prints. A pass never blocks: each row starts
// on a later turn of the event loop and the next row waits until the host says its print has
// ended, so the window paints and answers the pause and stop buttons in between, and a print that
// works on after its call returns (a word-processor run) fits the same way. One pass at a time: a
// continue while the paused pass is still printing its row lets that pass go on. Rows are
// numbered from 1 in list order. No widgets here.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace db {
class Database;
}

namespace waybill {

struct CarrierDefinition;

inline const QString PauseBatchCaption = QStringLiteral("暂停批打");
inline const QString ContinueBatchCaption = QStringLiteral("继续批打");
// Said when the list opens on an address book without a receiver.
inline const QString NoReceiversText = QStringLiteral("地址簿中没有收件人记录");

// The receiver of one list row: 用户姓名1, 联系电话1, 市, 单位地址 and 单位名称 of the address book,
// Null read as "".
struct BatchReceiver {
    QString name;
    QString phone;
    QString city;
    QString address;
    QString company;

    friend bool operator==(const BatchReceiver&, const BatchReceiver&) = default;
};

struct BatchListRow {
    QString shownName; // the row's own text: 用户姓名1 as read, Null shown as ""
    BatchReceiver receiver;
};

// The list's rows: the address-book columns of every row of Basic_Khgl that names a receiver
// (hasReceiver), in the order the database gives them. Throws db::DbError when
// the database refuses the query.
std::vector<BatchListRow> readBatchList(db::Database& database);

// Whether a row names its receiver (用户姓名1 holds more than white space, as QString::trimmed
// sees it): a waybill without one is never listed nor printed.
bool hasReceiver(const BatchReceiver& receiver);

// The fields a row fills, in the order of BatchReceiver's members.
const QStringList& batchReceiverFields();

// The fields a recorded print empties that a row does not fill (for 圆通速递 the contents and the
// quantity): what the batch keeps from its start and gives every row.
QStringList batchGoodsFields(const CarrierDefinition& carrier);

// The box texts of one row's waybill: the row's receiver, `goods` (field -> text, as the batch
// began) and "" for every other receiver box the carrier has, so no row prints a second phone,
// province, city or district of someone else. Fields the carrier lacks are left out.
std::vector<std::pair<QString, QString>> batchRowTexts(
    const CarrierDefinition& carrier, const BatchReceiver& receiver, const QHash<QString, QString>& goods);

// What the batch needs of its window.
class BatchHost {
public:
    virtual ~BatchHost() = default;
    virtual int batchRowCount() const = 0;
    // Read as the pass reaches the row, so a tick changed while paused counts.
    virtual bool batchRowTicked(int row) const = 0;
    virtual BatchReceiver batchRow(int row) const = 0;
    // Prints one waybill for the receiver; `done` is called once the print has ended, whatever its
    // outcome (the print reports its own failure). It may be called before this returns.
    virtual void printBatchRow(const BatchReceiver& receiver, std::function<void()> done) = 0;
    // A batch has started: the host notes what every row is to print besides the receiver.
    virtual void batchStarted() = 0;
    // An information message without a title of its own.
    virtual void batchMessage(const QString& text) = 0;
    // A pass went through every row; called after the message "快递单打印完毕".
    virtual void batchCompleted() = 0;
    // The buttons' states or whether a pass runs have changed.
    virtual void batchChanged() = 0;
};

class WaybillBatch {
public:
    struct Controls {
        bool start = false; // 批量打印
        bool pause = false; // 暂停批打 / 继续批打
        QString pauseCaption = PauseBatchCaption;
        bool stop = false; // 停止批打
        bool passRunning = false; // the list and the print buttons are off while true
    };

    explicit WaybillBatch(BatchHost& host);
    WaybillBatch(const WaybillBatch&) = delete;
    WaybillBatch& operator=(const WaybillBatch&) = delete;

    // The list button was clicked, either way: a batch may be started. Ignored during a pass.
    void listToggled();
    // 批量打印: refuses an empty list or one without a tick, else prints from row 1.
    void start();
    // 暂停批打 asks the pass to end before its next row; 继续批打 lets a pass still printing go on,
    // or starts one at the row the paused pass had not begun.
    void pauseOrContinue();
    // 停止批打: the pass ends before its next row and the batch buttons are off.
    void stop();

    Controls controls() const;
    bool passRunning() const { return m_passRunning; }
    // A pause or stop has been asked for; a pass ends at the top of its next row.
    bool stopAsked() const { return m_stopAsked; }
    // Where a continued pass starts.
    int resumeRow() const { return m_resumeRow; }

private:
    void startPass(int fromRow);
    void scheduleRow();
    void runRow(int pass);
    void rowPrinted(int pass, int row);
    void endPass();
    void stopSteps();

    BatchHost& m_host;
    // Carries the queued row steps; they die with it.
    QObject m_steps;
    bool m_startEnabled = false;
    bool m_pauseEnabled = false;
    bool m_stopEnabled = false;
    QString m_pauseCaption = PauseBatchCaption;
    bool m_stopAsked = false;
    int m_resumeRow = 1;

    bool m_passRunning = false;
    int m_pass = 0; // numbers the passes, so a late step of an ended one does nothing
    int m_row = 0; // the row the pass is at
    int m_rowCount = 0; // the rows when the pass started
    bool m_printing = false;
};

} // namespace waybill
