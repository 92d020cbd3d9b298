// Password hashes: argon2id with a salt of their own, exact comparison, work factors and the stand-in.
#include "platform/accounts/PasswordHash.h"
#include "support/CaseName.h"
#include "support/Passwords.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <stdexcept>

using accounts::passwordMatches;
using accounts::StoredPassword;

namespace {

// The program's own work factor: what a shop's file holds, readable in the stored text itself.
TEST(PasswordHashTest, TheProductionHashNamesArgon2idAndItsWorkFactorAndChecksItsPassword)
{
    testsupport::WithProductionWorkFactor production;
    const StoredPassword stored = StoredPassword::hash(QStringLiteral("Abc1"));
    EXPECT_TRUE(stored.text().startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=3,p=1$")))
        << stored.text().toStdString();
    EXPECT_TRUE(accounts::isPasswordHash(stored.text()));
    EXPECT_FALSE(accounts::hashIsWeakerThanToday(stored.text()));
    EXPECT_TRUE(passwordMatches(stored.text(), QStringLiteral("Abc1")));
    EXPECT_FALSE(passwordMatches(stored.text(), QStringLiteral("abc1")));
    // An independent reader of the same form: libsodium's generic check, which names no method.
    const QByteArray text = stored.text().toLatin1();
    EXPECT_EQ(crypto_pwhash_str_verify(text.constData(), "Abc1", 4), 0);
}

TEST(PasswordHashTest, EachHashHasASaltOfItsOwn)
{
    const StoredPassword first = StoredPassword::hash(QStringLiteral("pw"));
    const StoredPassword second = StoredPassword::hash(QStringLiteral("pw"));
    EXPECT_NE(first.text(), second.text());
    EXPECT_TRUE(passwordMatches(first.text(), QStringLiteral("pw")));
    EXPECT_TRUE(passwordMatches(second.text(), QStringLiteral("pw")));
}

struct MatchCase {
    const char* stored; // hashed as it stands
    const char* typed;
    bool matches;
    const char* why;
};

class PasswordMatchTest : public ::testing::TestWithParam<MatchCase> { };

// The hash compares what it is given exactly: callers trim what their rule trims.
TEST_P(PasswordMatchTest, ComparesTheTypedTextExactly)
{
    const MatchCase& c = GetParam();
    const StoredPassword stored = StoredPassword::hash(QString::fromUtf8(c.stored));
    EXPECT_EQ(passwordMatches(stored.text(), QString::fromUtf8(c.typed)), c.matches) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Cases, PasswordMatchTest,
    ::testing::Values(MatchCase { "Abc1", "Abc1", true, "the same text" },
        MatchCase { "Abc1", "abc1", false, "case counts in lower case" },
        MatchCase { "Abc1", "ABC1", false, "case counts in upper case" },
        MatchCase { "Abc1", "Abc", false, "a prefix is not the password" },
        MatchCase { "Abc1", "Abc1 ", false, "a blank counts here; the login trims before" },
        MatchCase { "", "", true, "an empty password matches an empty text" },
        MatchCase { "", " ", false, "a blank is no empty text" },
        MatchCase { "口令口令口令口令口令", "口令口令口令口令口令", true, "ten Chinese characters" },
        MatchCase { "口令", "口今", false, "one character differs" },
        MatchCase { "' or ''='", "' or ''='", true, "quotes are text" },
        MatchCase { "' or ''='", "", false, "quotes are text, not an empty password" }),
    [](const ::testing::TestParamInfo<MatchCase>& row) { return testsupport::caseName(row.param.why); });

TEST(PasswordHashTest, NothingStoredAndTextThatIsNoHashNeverMatch)
{
    EXPECT_FALSE(passwordMatches(std::nullopt, QString()));
    EXPECT_FALSE(passwordMatches(std::nullopt, QStringLiteral("pw")));
    // A password some other program wrote as text is no hash: it never matches, not even itself.
    for (const char* text : { "", "pw", "$argon2id$", "$argon2id$v=19$m=8,t=1,p=1$broken" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(accounts::isPasswordHash(QString::fromUtf8(text)));
        EXPECT_FALSE(passwordMatches(QString::fromUtf8(text), QString::fromUtf8(text)));
        EXPECT_FALSE(passwordMatches(QString::fromUtf8(text), QString()));
    }
}

// A check without a stored hash runs against the stand-in, so it must cost what a real one does:
// a well-formed hash of today's work factor, which no password matches.
TEST(PasswordHashTest, TheStandInIsAHashOfTodaysWorkFactorThatNothingMatches)
{
    for (const accounts::WorkFactor factor : { testsupport::TestWorkFactor, accounts::ProductionWorkFactor }) {
        accounts::setWorkFactor(factor);
        const QString standIn = accounts::standInHash();
        SCOPED_TRACE(standIn.toStdString());
        EXPECT_TRUE(accounts::isPasswordHash(standIn));
        const QByteArray text = standIn.toLatin1();
        EXPECT_EQ(
            crypto_pwhash_str_needs_rehash(text.constData(), factor.passes, std::size_t(factor.memoryKiB) * 1024), 0);
    }
    accounts::setWorkFactor(testsupport::TestWorkFactor);
    EXPECT_FALSE(passwordMatches(accounts::standInHash(), QString()));
    EXPECT_FALSE(passwordMatches(accounts::standInHash(), QStringLiteral("AAAA")));
}

TEST(PasswordHashTest, AHashOfALowerWorkFactorIsWeakerThanToday)
{
    const QString cheap = StoredPassword::hash(QStringLiteral("pw")).text();
    EXPECT_FALSE(accounts::hashIsWeakerThanToday(cheap));
    accounts::setWorkFactor({ 1, 16 });
    EXPECT_TRUE(accounts::hashIsWeakerThanToday(cheap)) << "less memory";
    const QString more = StoredPassword::hash(QStringLiteral("pw")).text();
    accounts::setWorkFactor({ 2, 16 });
    EXPECT_TRUE(accounts::hashIsWeakerThanToday(more)) << "fewer passes";
    // A stronger hash than today's is left as it is, and still checks.
    accounts::setWorkFactor(testsupport::TestWorkFactor);
    EXPECT_FALSE(accounts::hashIsWeakerThanToday(more));
    EXPECT_TRUE(passwordMatches(more, QStringLiteral("pw")));
    EXPECT_FALSE(accounts::hashIsWeakerThanToday(QStringLiteral("pw")));
}

TEST(PasswordHashTest, AWorkFactorBelowArgon2idsLeastIsRefused)
{
    EXPECT_THROW(accounts::setWorkFactor({ 0, 8 }), std::invalid_argument);
    EXPECT_THROW(accounts::setWorkFactor({ 1, 7 }), std::invalid_argument);
    EXPECT_EQ(accounts::workFactor(), testsupport::TestWorkFactor);
}

} // namespace
