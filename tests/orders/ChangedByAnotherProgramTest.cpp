// A change or deletion from a record window that shows a record another program has changed,
// deleted, or changed and changed back since: the record stays one record, the other program's
// change is kept, and the shop is told so; the window then shows the records as they are now.
// "The other program" is a second connection on the same file, writing through the repositories.
#include "orders/CustomerArchive.h"
#include "orders/Frm_khdagl.h"
#include "orders/Frm_khgl.h"
#include "orders/Frm_材料.h"
#include "orders/ItemRepository.h"
#include "orders/OrderRepository.h"
#include "platform/db/AppDatabase.h"
#include "platform/ui/RecordList.h"
#include "support/AppFixture.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <tuple>

namespace {

const QString RefusalText = QStringLiteral("这条记录已被另一个程序修改或删除，请重新打开后再修改");
const QString OurMobile = QStringLiteral("13800000000");
const QString TheirAddress = QStringLiteral("他方改的地址");
const QString FirstMobile = QStringLiteral("13900000000");
const QString FirstAddress = QStringLiteral("北京");

// A record as the assertions compare it: name, mobile and address.
QString recordText(const QString& name, const QString& mobile, const QString& address)
{
    return name + QLatin1Char('|') + mobile + QLatin1Char('|') + address;
}

// One record window of the table: what it stores, how the test drives it, and what the other
// program does through its own connection. "Mobile" and "address" stand for two columns of the
// record: the one this window changes and the one the other program changes.
class RecordWindowDriver {
public:
    virtual ~RecordWindowDriver() = default;
    // Whether a change keeps the record's key (an item keeps its number); otherwise every change
    // gives the record a new one.
    virtual bool changeKeepsKey() const { return false; }
    // Stores 甲 (FirstMobile, FirstAddress), then 乙, so 甲 is the list's first row.
    virtual void seed(db::Database& db) = 0;
    virtual void open(const platform::Session& session) = 0;
    virtual ui::RecordListView* list() = 0;
    virtual void clickFirstRow() = 0;
    virtual void typeMobile(const QString& mobile) = 0;
    virtual QPushButton* changeButton() = 0;
    virtual QPushButton* deleteButton() = 0;
    // The name the boxes show.
    virtual QString shownName() = 0;
    // The other program: 甲's address changed to `address`, or 甲 deleted.
    virtual void otherChangesAddress(db::Database& other, const QString& address) = 0;
    virtual void otherDeletes(db::Database& other) = 0;
    // Every stored record, in the table's order.
    virtual QStringList stored(db::Database& db) = 0;
    // Every row of the window's list.
    virtual QStringList listed() = 0;
    virtual void close() = 0;
};

class OrdersDriver : public RecordWindowDriver {
public:
    void seed(db::Database& db) override
    {
        m_key = orders::OrderRepository(db).insert(orders::checkOrder(order(QStringLiteral("甲"), FirstAddress)));
        orders::OrderRepository(db).insert(orders::checkOrder(order(QStringLiteral("乙"), QStringLiteral("上海"))));
    }
    void open(const platform::Session& session) override
    {
        m_window = std::make_unique<orders::Frm_khgl>(session);
        m_window->show();
    }
    ui::RecordListView* list() override { return m_window->ListView1; }
    void clickFirstRow() override { m_window->ListView1_Click(); }
    void typeMobile(const QString& mobile) override { m_window->Text_kh[3]->setText(mobile); }
    QPushButton* changeButton() override { return m_window->XPBut_XiuGai; }
    QPushButton* deleteButton() override { return m_window->Comd_Del; }
    QString shownName() override { return m_window->Text_kh[1]->text(); }
    void otherChangesAddress(db::Database& other, const QString& address) override
    {
        orders::OrderRepository repository(other);
        orders::OrderFields fields = order(QStringLiteral("甲"), address);
        // What the other program's window showed: 甲 as it is now.
        m_key = repository.change(*repository.load(m_key), orders::checkOrder(fields));
    }
    void otherDeletes(db::Database& other) override
    {
        orders::OrderRepository repository(other);
        repository.remove({ *repository.load(m_key) });
    }
    QStringList stored(db::Database& db) override
    {
        const platform::TextColumns rows = orders::OrderRepository(db).listRows();
        return records(
            static_cast<int>(rows.rowCount()), [&rows](int row, int column) { return rows.text(row, column); });
    }
    QStringList listed() override
    {
        const ui::RecordListModel* model = m_window->ListView1->records();
        return records(model->rowCount(), [model](int row, int column) { return model->text(row, column); });
    }
    void close() override { m_window.reset(); }

private:
    static orders::OrderFields order(const QString& name, const QString& address)
    {
        orders::OrderFields fields;
        fields[0] = name;
        fields[2] = FirstMobile;
        fields[3] = address;
        fields[7] = QStringLiteral("96.5");
        fields[orders::PaymentTimeField] = QStringLiteral("2026-12-01 08:30:00");
        fields[11] = QStringLiteral("8");
        return fields;
    }
    // Name, mobile and address are the list's columns 1, 3 and 4.
    static QStringList records(int rows, const std::function<QString(int, int)>& text)
    {
        QStringList out;
        for (int row = 0; row < rows; ++row)
            out << recordText(text(row, 1), text(row, 3), text(row, 4));
        return out;
    }

    std::unique_ptr<orders::Frm_khgl> m_window;
    qint64 m_key = 0;
};

class ArchiveDriver : public RecordWindowDriver {
public:
    void seed(db::Database& db) override
    {
        m_id = orders::CustomerArchive(db).save(entry(QStringLiteral("甲"), FirstAddress), Saved);
        orders::CustomerArchive(db).save(entry(QStringLiteral("乙"), QStringLiteral("上海")), Saved);
    }
    void open(const platform::Session& session) override
    {
        m_window = std::make_unique<orders::Frm_khdagl>(session, nullptr, [] { return Changed; });
        m_window->show();
    }
    ui::RecordListView* list() override { return m_window->ListView1; }
    void clickFirstRow() override { m_window->ListView1_Click(); }
    void typeMobile(const QString& mobile) override { m_window->setFieldText(3, mobile); }
    QPushButton* changeButton() override { return m_window->XPBut_XiuGai; }
    QPushButton* deleteButton() override { return m_window->Comd_Del; }
    QString shownName() override { return m_window->fieldText(0); }
    void otherChangesAddress(db::Database& other, const QString& address) override
    {
        orders::CustomerArchive archive(other);
        m_id = archive.change(*archive.load(m_id), entry(QStringLiteral("甲"), address), Changed);
    }
    void otherDeletes(db::Database& other) override
    {
        orders::CustomerArchive archive(other);
        archive.remove({ *archive.load(m_id) });
    }
    QStringList stored(db::Database& db) override
    {
        QStringList out;
        for (const orders::ArchiveEntry& e : orders::CustomerArchive(db).all())
            out << recordText(e.fields[0], e.fields[3], e.fields[5]);
        return out;
    }
    // 淘宝名, 手机号 and 地址 are the list's columns 2, 5 and 7.
    QStringList listed() override
    {
        const ui::RecordListModel* model = m_window->ListView1->records();
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << recordText(model->text(row, 2), model->text(row, 5), model->text(row, 7));
        return out;
    }
    void close() override { m_window.reset(); }

private:
    static inline const QDateTime Saved = QDateTime(QDate(2026, 12, 1), QTime(8, 0, 0));
    static inline const QDateTime Changed = QDateTime(QDate(2026, 12, 2), QTime(9, 0, 0));

    static orders::ArchiveFields entry(const QString& name, const QString& address)
    {
        return { name, QStringLiteral("客户") + name, QStringLiteral("12345"), FirstMobile, QStringLiteral("茶"),
            address, QString() };
    }

    std::unique_ptr<orders::Frm_khdagl> m_window;
    int64_t m_id = 0;
};

class ItemsDriver : public RecordWindowDriver {
public:
    bool changeKeepsKey() const override { return true; }
    void seed(db::Database& db) override
    {
        orders::ItemRepository(db).add({ Number, QStringLiteral("甲"), FirstMobile, FirstAddress });
        orders::ItemRepository(db).add(
            { QStringLiteral("00002"), QStringLiteral("乙"), FirstMobile, QStringLiteral("上海") });
    }
    void open(const platform::Session& session) override
    {
        m_window = std::make_unique<orders::Frm_材料>(session);
        m_window->show();
    }
    ui::RecordListView* list() override { return m_window->ListView1; }
    void clickFirstRow() override { m_window->ListView1_Click(); }
    void typeMobile(const QString& mobile) override { m_window->setFieldText(2, mobile); }
    QPushButton* changeButton() override { return m_window->XPBut_XiuGai; }
    QPushButton* deleteButton() override { return m_window->Comd_Del; }
    QString shownName() override { return m_window->fieldText(1); }
    void otherChangesAddress(db::Database& other, const QString& address) override
    {
        orders::ItemRepository items(other);
        items.change(*items.load(Number), { Number, QStringLiteral("甲"), FirstMobile, address });
    }
    void otherDeletes(db::Database& other) override
    {
        orders::ItemRepository items(other);
        items.remove({ *items.load(Number) });
    }
    QStringList stored(db::Database& db) override
    {
        QStringList out;
        for (const orders::ShippingItem& item : orders::ItemRepository(db).all())
            out << recordText(item.name, item.quantity, item.remark);
        return out;
    }
    // 物品名称, 物品数量 and 备注 are the list's columns 2, 3 and 4.
    QStringList listed() override
    {
        const ui::RecordListModel* model = m_window->ListView1->records();
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row)
            out << recordText(model->text(row, 2), model->text(row, 3), model->text(row, 4));
        return out;
    }
    void close() override { m_window.reset(); }

private:
    static inline const QString Number = QStringLiteral("00001");
    std::unique_ptr<orders::Frm_材料> m_window;
};

enum class Window { Orders, Archive, Items };
enum class Other { Changed, Deleted, ChangedBack };
enum class Ours { Change, Delete };

std::unique_ptr<RecordWindowDriver> driverOf(Window window)
{
    switch (window) {
    case Window::Orders:
        return std::make_unique<OrdersDriver>();
    case Window::Archive:
        return std::make_unique<ArchiveDriver>();
    case Window::Items:
        return std::make_unique<ItemsDriver>();
    }
    return nullptr;
}

// Each row's value as its name shows it, in a failure and in the test's listing.
void PrintTo(Window window, std::ostream* out)
{
    *out << (window == Window::Orders ? "Orders" : window == Window::Archive ? "Archive" : "Items");
}
void PrintTo(Other other, std::ostream* out)
{
    *out << (other == Other::Changed ? "Changed" : other == Other::Deleted ? "Deleted" : "ChangedBack");
}
void PrintTo(Ours ours, std::ostream* out) { *out << (ours == Ours::Change ? "ThenChanged" : "ThenDeleted"); }

using Case = std::tuple<Window, Other, Ours>;

class ChangedByAnotherProgramTest : public testsupport::AppFixture, public ::testing::WithParamInterface<Case> {
protected:
    void TearDown() override
    {
        if (m_driver)
            m_driver->close();
        AppFixture::TearDown();
    }

    std::unique_ptr<RecordWindowDriver> m_driver;
};

TEST_P(ChangedByAnotherProgramTest, TheRecordStaysOneRecordAndTheOtherProgramsChangeIsKept)
{
    const auto [window, other, ours] = GetParam();
    m_driver = driverOf(window);
    RecordWindowDriver& driver = *m_driver;
    driver.seed(db());
    const QString second = driver.stored(db()).value(1);
    driver.open(session());
    driver.list()->selectionModel()->select(
        driver.list()->records()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    driver.clickFirstRow();
    ASSERT_EQ(driver.shownName(), QStringLiteral("甲"));

    // The other program, on its own connection to the same file, after this window showed 甲.
    {
        const std::unique_ptr<db::Database> connection = db::openOtherConnection(db().path());
        switch (other) {
        case Other::Changed:
            driver.otherChangesAddress(*connection, TheirAddress);
            break;
        case Other::Deleted:
            driver.otherDeletes(*connection);
            break;
        case Other::ChangedBack:
            driver.otherChangesAddress(*connection, TheirAddress);
            driver.otherChangesAddress(*connection, FirstAddress);
            break;
        }
    }

    size_t refusalAt = 0;
    if (ours == Ours::Change) {
        driver.typeMobile(OurMobile);
        driver.changeButton()->click();
    } else {
        driver.list()->records()->setChecked(0, true);
        dialogs.answer(ui::Answer::Ok);
        driver.deleteButton()->click();
        refusalAt = 1;
    }

    // A record the other program changed and changed back under the same key is as this window
    // loaded it: the change or deletion goes ahead, and nothing of the other program's is lost.
    const bool applied = driver.changeKeepsKey() && other == Other::ChangedBack;
    QStringList expected { second };
    if (other == Other::Changed)
        expected << recordText(QStringLiteral("甲"), FirstMobile, TheirAddress);
    else if (other == Other::ChangedBack && !(applied && ours == Ours::Delete))
        expected << recordText(QStringLiteral("甲"), applied ? OurMobile : FirstMobile, FirstAddress);
    expected.sort();
    QStringList stored = driver.stored(db());
    stored.sort();
    EXPECT_EQ(stored, expected);
    QStringList listed = driver.listed();
    listed.sort();
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(db().inTransaction());
    if (applied) {
        // The window's own success message after a change; after a deletion, only its question.
        ASSERT_EQ(dialogs.messages.size(), 1u) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
        if (ours == Ours::Change)
            EXPECT_TRUE(dialogs.messages[0].text.endsWith(QStringLiteral("的记录修改成功！请返回")));
        else
            EXPECT_EQ(dialogs.messages[0].icon, ui::Icon::Question);
        return;
    }
    // Refused, nothing written; the shop is told, and told nothing else.
    ASSERT_EQ(dialogs.messages.size(), refusalAt + 1) << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(dialogs.messages[refusalAt].text, RefusalText);
    EXPECT_EQ(dialogs.messages[refusalAt].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs.messages[refusalAt].icon, ui::Icon::Exclamation);
    EXPECT_EQ(dialogs.messages[refusalAt].buttons, ui::Buttons::Ok);
    // The window shows the record as it is now: still 甲 where the other program changed it under
    // its key, nothing in the boxes where it is gone (deleted, or changed under a new key).
    const bool stillThere = driver.changeKeepsKey() && other == Other::Changed;
    EXPECT_EQ(driver.shownName(), stillThere ? QStringLiteral("甲") : QString());
}

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    const auto [window, other, ours] = info.param;
    return ::testing::PrintToString(window) + ::testing::PrintToString(other) + ::testing::PrintToString(ours);
}

INSTANTIATE_TEST_SUITE_P(Windows, ChangedByAnotherProgramTest,
    ::testing::Combine(::testing::Values(Window::Orders, Window::Archive, Window::Items),
        ::testing::Values(Other::Changed, Other::Deleted, Other::ChangedBack),
        ::testing::Values(Ours::Change, Ours::Delete)),
    caseName);

} // namespace
