// The shipping items' store: five-character numbers, the next automatic number, replace and remove.
#include "orders/ItemRepository.h"

#include "orders/RefusingTrigger.h"
#include "platform/Refusal.h"
#include "platform/db/Database.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

namespace {

using orders::ItemRepository;
using orders::ShippingItem;

// Exercises the shipping-item store against the database that AppFixture supplies, from padding a
// number to five characters up to adding, changing, replacing and removing items. A test seeds
// rows with store(), acts through a repository from items() and reads the outcome back with
// numbers(), all() or load(). The repositories are short-lived and share one db(), so a result has
// to be found in the table. Checks by position, such as all().at(1), also need a replaced or
// changed item to keep its place in the list.
class ItemsRepositoryTest : public testsupport::AppFixture {
protected:
    ItemRepository items() { return ItemRepository(db()); }

    // Numbers go in as given, without padding, so A1 reads back as A1. The name is 名 plus the
    // number, which lets a test recognise an untouched row: 00002 is stored as 名00002.
    void store(std::initializer_list<QString> numbers)
    {
        ItemRepository repo(db());
        for (const QString& n : numbers)
            repo.insert({ n, QStringLiteral("名") + n, QStringLiteral("1"), QString() });
    }

    QStringList numbers()
    {
        QStringList out;
        for (const ShippingItem& item : items().all())
            out << item.number;
        return out;
    }

    // Makes the table refuse any insert whose name is "refuse", as a full disk or a lock would.
    void refuseInsertsNamedRefuse()
    {
        orderstest::refuseInsertsOf(db(), QStringLiteral("物品"), QStringLiteral("物品名称"));
    }
};

TEST(ItemNumbers, FiveCharacterFormKeepsTheLastFiveCharacters)
{
    // Zeros go in front and the last five characters stay, whatever they are. The four characters
    // of " 12 " gain one zero and keep their blanks, while 123456 loses its first digit and so
    // gives the same result as 23456.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "12", "00012" },
        { "A1", "000A1" },
        { "00012", "00012" },
        { "123456", "23456" },
        { "7", "00007" },
        { " 12 ", "0 12 " },
        { "", "00000" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ItemRepository::fiveCharNumber(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(ItemsRepositoryTest, AutomaticNumberFollowsTheHighestNumericNumber)
{
    // The highest number made of digits, at most five of them, is raised by one and padded: 12
    // beats 3, so 00013 follows. A9, abc and "0 12" with its inner blank do not count.
    const struct {
        std::initializer_list<QString> stored;
        const char* next;
    } cases[] = {
        { {}, "00001" },
        { { "00012", "00003", "A9", "abc" }, "00013" },
        // Numeric, not text order: 10 is above 9.
        { { "9", "10" }, "00011" },
        // A hand-typed number too long for five digits is no base for automatic numbers.
        { { "00002", "123456" }, "00003" },
        { { "00007", "0 12" }, "00008" },
    };
    for (const auto& c : cases) {
        // The cases share one table. Left in place, 00012 from the second case would make the
        // third give 00013 instead of 00011.
        db().execute(QStringLiteral("DELETE FROM 物品"));
        store(c.stored);
        EXPECT_EQ(items().nextAutoNumber(), QString::fromUtf8(c.next));
    }
}

TEST_F(ItemsRepositoryTest, AutomaticNumbersEndAt99999)
{
    store({ QStringLiteral("99998") });
    EXPECT_EQ(items().nextAutoNumber(), QStringLiteral("99999"));
    // After 99999 comes 100000, which five characters would cut to 00000, so running out must
    // throw instead of starting over.
    store({ QStringLiteral("99999") });
    EXPECT_THROW(items().nextAutoNumber(), orders::ItemNumberError);
}

TEST_F(ItemsRepositoryTest, NoTwoItemsShareANumberWhateverTheCase)
{
    store({ QStringLiteral("A1") });
    EXPECT_TRUE(items().exists(QStringLiteral("a1")));
    // A plain insert reports the clash as a database error, whereas add turns a taken number into
    // a Refusal with a message for the user.
    EXPECT_THROW(items().insert({ QStringLiteral("a1"), {}, {}, {} }), db::DbError);
    EXPECT_EQ(numbers(), QStringList { QStringLiteral("A1") });
}

TEST_F(ItemsRepositoryTest, TrimmedItemIsWhatIsTestedAndStored)
{
    // Blanks go from both ends of every field, but the line break inside the remark has to
    // survive.
    const ShippingItem item = ShippingItem { QStringLiteral(" 00012 "), QStringLiteral(" 名 "), QStringLiteral(" 3 "),
        QStringLiteral(" 行一\n行二 ") }
                                  .trimmed();
    items().insert(item);
    EXPECT_TRUE(items().exists(QStringLiteral("00012")));
    const ShippingItem back = items().all().at(0);
    EXPECT_EQ(back.number, QStringLiteral("00012"));
    EXPECT_EQ(back.name, QStringLiteral("名"));
    EXPECT_EQ(back.quantity, QStringLiteral("3"));
    EXPECT_EQ(back.remark, QStringLiteral("行一\n行二"));
}

TEST_F(ItemsRepositoryTest, ReplaceKeepsTheItemWhenTheInsertFails)
{
    store({ QStringLiteral("00001"), QStringLiteral("00002") });
    items().replace({ QStringLiteral("00001"), QStringLiteral("新名"), {}, {} });
    EXPECT_EQ(items().all().at(0).name, QStringLiteral("新名"));
    EXPECT_EQ(numbers().size(), 2);

    // Installed only now, so that the seeding and the successful replace above are not affected.
    refuseInsertsNamedRefuse();
    EXPECT_THROW(items().replace({ QStringLiteral("00002"), QStringLiteral("refuse"), {}, {} }), db::DbError);
    // The failed insert must bring the old row back, name included. This is an ASSERT because
    // at(1) below needs two items.
    ASSERT_EQ(numbers(), (QStringList { QStringLiteral("00001"), QStringLiteral("00002") }));
    EXPECT_EQ(items().all().at(1).name, QStringLiteral("名00002"));
}

TEST_F(ItemsRepositoryTest, QuotedNumbersTouchOnlyThemselves)
{
    // Set between quotes in a statement's text, this value would end the string and add a
    // condition true for every row: exists would find it in a table that lacks it, and remove
    // would empty the table.
    const QString sneaky = QStringLiteral("' or '1'='1");
    store({ QStringLiteral("00001"), QStringLiteral("00002") });
    EXPECT_FALSE(items().exists(sneaky));
    items().insert({ sneaky, QStringLiteral("it's"), QStringLiteral("'"), QStringLiteral("''") });
    items().replace({ sneaky, QStringLiteral("x'y"), {}, {} });
    EXPECT_EQ(numbers().size(), 3);
    items().remove({ *items().load(sneaky) });
    EXPECT_EQ(numbers(), (QStringList { QStringLiteral("00001"), QStringLiteral("00002") }));
}

TEST_F(ItemsRepositoryTest, RemoveDeletesAllOrNone)
{
    store({ QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00003") });
    // An item the list showed that is gone meanwhile: nothing goes.
    const db::LoadedRow gone = ItemRepository::loadedRow({ QStringLiteral("nope"), {}, {}, {} });
    // The item that exists comes first, so a removal working in list order has already deleted
    // 00001 when it meets the missing one. Three remaining rows show that this was undone.
    EXPECT_THROW(items().remove({ *items().load(QStringLiteral("00001")), gone }), db::RecordChanged);
    EXPECT_EQ(numbers().size(), 3);
    items().remove({ *items().load(QStringLiteral("00001")), *items().load(QStringLiteral("00003")) });
    EXPECT_EQ(numbers(), QStringList { QStringLiteral("00002") });
}

TEST_F(ItemsRepositoryTest, AddChecksAndStoresInOneUnitAndRefusesWithTheWindowsWords)
{
    store({ QStringLiteral("00001") });
    struct RefusalCase {
        const char* number;
        const char* text;
        const char* title;
        platform::MessageIcon icon;
        platform::MessageButtons buttons;
    };
    // The second number carries blanks, yet the message names 00001: trimming comes before the
    // check for a taken number.
    const RefusalCase cases[] = {
        { "", "物品编号请您填写！", "输入提示", platform::MessageIcon::Exclamation, platform::MessageButtons::Ok },
        { " 00001 ", "已经存在编号为00001的记录,请您重新输入！", "操作提示", platform::MessageIcon::None,
            platform::MessageButtons::YesNo },
    };
    for (const RefusalCase& c : cases) {
        try {
            items().add({ QString::fromUtf8(c.number), QStringLiteral("新"), QString(), QString() });
            ADD_FAILURE() << c.number;
        } catch (const platform::Refusal& refusal) {
            EXPECT_EQ(refusal.text(), QString::fromUtf8(c.text));
            EXPECT_EQ(refusal.title(), QString::fromUtf8(c.title));
            EXPECT_EQ(refusal.icon(), c.icon);
            EXPECT_EQ(refusal.buttons(), c.buttons);
        }
        // A refusal must also end the transaction add opened, or the next call would start inside
        // it.
        EXPECT_FALSE(db().inTransaction());
    }
    const ShippingItem stored
        = items().add({ QStringLiteral(" 00002 "), QStringLiteral(" 笔 "), QString(), QString() });
    EXPECT_EQ(stored.number, QStringLiteral("00002"));
    EXPECT_EQ(numbers(), (QStringList { QStringLiteral("00001"), QStringLiteral("00002") }));
    const db::LoadedRow shown = *items().load(QStringLiteral("00002"));
    EXPECT_THROW(items().change(shown, { QString(), QStringLiteral("x"), QString(), QString() }), platform::Refusal);
    // Trimmed, this is the item's own number, which must not count as taken. The row in shown
    // still matches, since the refused change before it wrote nothing.
    EXPECT_EQ(items().change(shown, { QStringLiteral("00002 "), QStringLiteral("改"), QString(), QString() }).name,
        QStringLiteral("改"));
    EXPECT_EQ(items().all().at(1).name, QStringLiteral("改"));
}

} // namespace
