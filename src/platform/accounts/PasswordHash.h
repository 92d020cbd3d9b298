#pragma once

#include <QString>
#include <optional>

// Passwords as the user table keeps them: never the text, but a salted, slow hash in libsodium's
// argon2id form "$argon2id$v=19$m=<memory KiB>,t=<passes>,p=1$<salt>$<hash>" (base64 without
// padding), which names the method and its work factor. A check reads the factor from the stored
// text, so a later release can raise the factor for new hashes and hash a password again at its
// owner's next login (hashIsWeakerThanToday). The database key is built into every copy of the
// program, so anyone with a shop's file or a backup reads its rows: a hash keeps the passwords,
// which people reuse elsewhere, out of reach.
namespace accounts {

// argon2id's work factor: `passes` over `memoryKiB` of memory, one lane.
struct WorkFactor {
    unsigned passes = 0;
    unsigned memoryKiB = 0;
    friend bool operator==(const WorkFactor&, const WorkFactor&) = default;
};

// Chosen by measurement (bench/PasswordBench.cpp): one check takes about 0.2 s on the machine the
// program is built on (0.18-0.23 s; 2 passes took 0.16 s, 4 passes 0.21 s, 46 MiB 0.13 s), which a
// login hardly notices and a guesser pays for every guess. 64 MiB is also libsodium's own
// recommendation for interactive logins.
inline constexpr WorkFactor ProductionWorkFactor { 3, 64 * 1024 };

// The work factor of new hashes and of the stand-in a check without a stored hash runs against.
// Only tests lower it, to keep their many fresh databases cheap.
WorkFactor workFactor();
void setWorkFactor(WorkFactor factor);

// A password in the form the user table stores: made only by hashing typed text, so a text that
// was never hashed cannot be stored by mistake.
class StoredPassword {
public:
    // Hashes `password` exactly as given (callers trim) with a fresh random salt and today's work
    // factor. Throws std::runtime_error when the hash cannot be made (no memory for it).
    static StoredPassword hash(const QString& password);
    const QString& text() const { return m_text; }

private:
    explicit StoredPassword(QString text)
        : m_text(std::move(text))
    {
    }
    QString m_text;
};

// True when `stored` is a well-formed hash of ours; a plain password never is (the program stores
// at most 20 bytes, a hash is some 97 characters).
bool isPasswordHash(const QString& stored);

// Whether `typed`, exactly as given, is the password `stored` holds. Nothing stored (a missing
// user, a Null password) and a text that is no hash never match, but cost one check at today's
// work factor all the same, so the time of a check tells nothing about the user or the text typed;
// libsodium compares the hashes in constant time.
bool passwordMatches(const std::optional<QString>& stored, const QString& typed);

// True when `stored` is a hash made with less memory or fewer passes than today's work factor, so
// its password should be hashed again once it is known.
bool hashIsWeakerThanToday(const QString& stored);

// The well-formed hash of today's work factor that a check without a stored hash runs against; no
// password matches it (its salt and hash are zeros). Exposed for its test.
QString standInHash();

} // namespace accounts
