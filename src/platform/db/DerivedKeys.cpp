#include "platform/db/DerivedKeys.h"

#include "platform/db/DbError.h"

#include <QFile>
#include <QRandomGenerator>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

    // The format every file of this program has been written in: SQLCipher 3's key stretching.
    constexpr int SaltBytes = 16;
    constexpr int KeyBytes = 32;
    constexpr int KdfIterations = 64000;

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
                const auto* salt = reinterpret_cast<const unsigned char*>(slot.salt.constData());
                if (PKCS5_PBKDF2_HMAC_SHA1(slot.passphrase.constData(), int(slot.passphrase.size()), salt,
                        int(slot.salt.size()), KdfIterations, KeyBytes, slot.key.data())
                    != 1)
                    throw DbError(1, QStringLiteral("无法生成数据库密钥"));
                m_derivations.fetch_add(1, std::memory_order_relaxed);
            });
        }

        void stretchAhead(std::shared_ptr<Slot> slot)
        {
            const std::lock_guard lock(m_mutex);
            m_ahead.emplace_back([this, slot = std::move(slot)] {
                try {
                    stretch(*slot);
                } catch (const DbError&) {
                    // The connection that needs the key stretches again and reports the failure.
                }
            });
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

    // The salt in the file's first bytes; empty for a file that is missing or shorter than that,
    // which the engine too takes for a new file.
    QByteArray fileSalt(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return {};
        QByteArray salt(SaltBytes, Qt::Uninitialized);
        const ssize_t read = ::pread(fd, salt.data(), SaltBytes, 0);
        ::close(fd);
        return read == SaltBytes ? salt : QByteArray();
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

KeyText derivedKeyText(const QString& path, const QByteArray& passphrase)
{
    QByteArray salt = fileSalt(path);
    if (salt.isEmpty())
        salt = randomSalt();
    const std::shared_ptr<Slot> slot = store().slot(salt, passphrase);
    store().stretch(*slot);
    return KeyText(rawKeyText(slot->key, salt));
}

void deriveKeyAhead(const QString& path, const QByteArray& passphrase)
{
    const QByteArray salt = fileSalt(path);
    if (!salt.isEmpty())
        store().stretchAhead(store().slot(salt, passphrase));
}

void forgetDerivedKeys() { store().forget(); }

int keyDerivations() { return store().derivations(); }

} // namespace db
