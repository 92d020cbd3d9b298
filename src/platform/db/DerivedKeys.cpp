#include "platform/db/DerivedKeys.h"

#include "platform/db/Engine.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QRandomGenerator>
// The SHA-1 block interface, which OpenSSL 3 keeps but marks as old: PBKDF2 below needs the
// hash's state after a key block, which the newer interface only gives through allocations.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace db {

namespace {

    // The format every file of this program has been written in: SQLCipher 3's key stretching.
    constexpr int SaltBytes = 16;
    constexpr int KeyBytes = 32;
    constexpr int KdfIterations = 64000;

    // PBKDF2-HMAC-SHA1 as RFC 8018 defines it. The HMAC's inner and outer key blocks are hashed
    // once and each of the 64,000 rounds starts from copies of those states, two SHA-1 blocks a
    // round; OpenSSL's own PBKDF2 sets up and frees its HMAC contexts in every round and takes
    // twice the time. The tests hold it to the sqlcipher shell's reading of the files.
    void pbkdf2HmacSha1(
        const QByteArray& passphrase, const QByteArray& salt, int rounds, unsigned char* out, size_t length)
    {
        unsigned char key[SHA_CBLOCK] = {};
        if (passphrase.size() > SHA_CBLOCK)
            SHA1(reinterpret_cast<const unsigned char*>(passphrase.constData()), size_t(passphrase.size()), key);
        else
            std::copy(passphrase.begin(), passphrase.end(), key);
        unsigned char pad[SHA_CBLOCK];
        SHA_CTX inner;
        SHA_CTX outer;
        for (int i = 0; i < SHA_CBLOCK; ++i)
            pad[i] = key[i] ^ 0x36;
        SHA1_Init(&inner);
        SHA1_Update(&inner, pad, sizeof pad);
        for (int i = 0; i < SHA_CBLOCK; ++i)
            pad[i] = key[i] ^ 0x5c;
        SHA1_Init(&outer);
        SHA1_Update(&outer, pad, sizeof pad);

        unsigned char u[SHA_DIGEST_LENGTH];
        unsigned char t[SHA_DIGEST_LENGTH];
        SHA_CTX round;
        const auto hmac = [&](const unsigned char* data, size_t size, const unsigned char* more, size_t moreSize) {
            round = inner;
            SHA1_Update(&round, data, size);
            if (moreSize)
                SHA1_Update(&round, more, moreSize);
            SHA1_Final(u, &round);
            round = outer;
            SHA1_Update(&round, u, sizeof u);
            SHA1_Final(u, &round);
        };
        for (uint32_t block = 1; length > 0; ++block) {
            const unsigned char count[4]
                = { static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
                      static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block) };
            hmac(reinterpret_cast<const unsigned char*>(salt.constData()), size_t(salt.size()), count, sizeof count);
            std::copy(std::begin(u), std::end(u), t);
            for (int i = 1; i < rounds; ++i) {
                hmac(u, sizeof u, nullptr, 0);
                for (size_t j = 0; j < sizeof t; ++j)
                    t[j] ^= u[j];
            }
            const size_t taken = std::min(length, sizeof t);
            std::copy(t, t + taken, out);
            out += taken;
            length -= taken;
        }
        OPENSSL_cleanse(u, sizeof u);
        OPENSSL_cleanse(t, sizeof t);
        OPENSSL_cleanse(key, sizeof key);
        OPENSSL_cleanse(pad, sizeof pad);
        OPENSSL_cleanse(&inner, sizeof inner);
        OPENSSL_cleanse(&outer, sizeof outer);
        OPENSSL_cleanse(&round, sizeof round);
    }

    // One salt's key for one passphrase. It is stretched once: by the first connection that needs
    // it or by the thread started ahead; whoever comes meanwhile waits for that one.
    struct Slot {
        Slot(QByteArray fileSalt, QByteArray pass)
            : salt(std::move(fileSalt))
            , passphrase(std::move(pass))
        {
        }
        ~Slot()
        {
            OPENSSL_cleanse(key.data(), key.size());
            OPENSSL_cleanse(passphrase.data(), size_t(passphrase.size()));
        }
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        const QByteArray salt;
        QByteArray passphrase;
        std::once_flag stretched;
        std::array<unsigned char, KeyBytes> key {};
    };

    class Store {
    public:
        ~Store()
        {
            // A stretch started ahead may still run when the program ends at once.
            for (std::thread& thread : m_ahead) {
                if (thread.joinable())
                    thread.join();
            }
        }

        std::shared_ptr<Slot> slot(const QByteArray& salt, const QByteArray& passphrase)
        {
            const std::lock_guard lock(m_mutex);
            for (const std::shared_ptr<Slot>& slot : m_slots) {
                if (slot->salt == salt && slot->passphrase == passphrase)
                    return slot;
            }
            m_slots.push_back(std::make_shared<Slot>(salt, passphrase));
            return m_slots.back();
        }

        void stretch(Slot& slot)
        {
            std::call_once(slot.stretched, [&] {
                pbkdf2HmacSha1(slot.passphrase, slot.salt, KdfIterations, slot.key.data(), slot.key.size());
                m_derivations.fetch_add(1, std::memory_order_relaxed);
            });
        }

        void stretchAhead(std::shared_ptr<Slot> slot)
        {
            const std::lock_guard lock(m_mutex);
            m_ahead.emplace_back([this, slot = std::move(slot)] { stretch(*slot); });
        }

        // The slots go; each wipes its key when its last user lets go of it.
        void forget()
        {
            const std::lock_guard lock(m_mutex);
            m_slots.clear();
        }

        int derivations() const { return m_derivations.load(std::memory_order_relaxed); }

    private:
        std::mutex m_mutex;
        std::vector<std::shared_ptr<Slot>> m_slots;
        std::vector<std::thread> m_ahead;
        std::atomic<int> m_derivations { 0 };
    };

    Store& store()
    {
        static Store keys;
        return keys;
    }

    // The salt in the first bytes of the main file of `connection`, read through the descriptor
    // the engine opened for it: a descriptor of our own would drop, when it closed, every lock
    // the process holds on the file. Empty for a file shorter than a salt, which the engine too
    // takes for a new file.
    QByteArray fileSalt(sqlite3* connection)
    {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, static_cast<void*>(&file)) != SQLITE_OK
            || !file || !file->pMethods)
            return {};
        QByteArray salt(SaltBytes, Qt::Uninitialized);
        return file->pMethods->xRead(file, salt.data(), SaltBytes, 0) == SQLITE_OK ? salt : QByteArray();
    }

    QByteArray randomSalt()
    {
        QByteArray salt(SaltBytes, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), SaltBytes / sizeof(quint32));
        return salt;
    }

    // x'<key hex><salt hex>': the engine takes the key as it stands and the salt for the file's.
    QByteArray rawKeyText(const std::array<unsigned char, KeyBytes>& key, const QByteArray& salt)
    {
        static constexpr char Digits[] = "0123456789abcdef";
        QByteArray text(3 + 2 * (KeyBytes + SaltBytes), Qt::Uninitialized);
        char* out = text.data();
        *out++ = 'x';
        *out++ = '\'';
        const auto hex = [&out](unsigned char byte) {
            *out++ = Digits[byte >> 4];
            *out++ = Digits[byte & 0xf];
        };
        for (unsigned char byte : key)
            hex(byte);
        for (char byte : salt)
            hex(static_cast<unsigned char>(byte));
        *out = '\'';
        return text;
    }

} // namespace

KeyText::~KeyText() { OPENSSL_cleanse(m_text.data(), size_t(m_text.size())); }

namespace {
    KeyText keyTextFor(QByteArray salt, const QByteArray& passphrase)
    {
        // No passphrase keeps a file unencrypted, as the engine does with an empty key.
        if (passphrase.isEmpty())
            return KeyText(QByteArray());
        if (salt.isEmpty())
            salt = randomSalt();
        const std::shared_ptr<Slot> slot = store().slot(salt, passphrase);
        store().stretch(*slot);
        return KeyText(rawKeyText(slot->key, salt));
    }
} // namespace

KeyText derivedKeyText(sqlite3* connection, const QByteArray& passphrase)
{
    return keyTextFor(passphrase.isEmpty() ? QByteArray() : fileSalt(connection), passphrase);
}

KeyText newFileKeyText(const QByteArray& passphrase) { return keyTextFor(QByteArray(), passphrase); }

void deriveKeyAhead(const QString& path, const QByteArray& passphrase)
{
    // Read through a connection of the engine's, which keeps the descriptor open while another
    // connection of the process holds a lock on the file, so that no lock is dropped.
    configureEngine();
    sqlite3* connection = nullptr;
    QByteArray salt;
    if (sqlite3_open_v2(path.toUtf8().constData(), &connection, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        salt = fileSalt(connection);
    sqlite3_close_v2(connection);
    if (!salt.isEmpty())
        store().stretchAhead(store().slot(salt, passphrase));
}

void forgetDerivedKeys() { store().forget(); }

int keyDerivations() { return store().derivations(); }

} // namespace db
