#include "platform/accounts/PasswordHash.h"
#include "platform/SharedLibrary.h"

#include <QByteArray>
#include <QRegularExpression>
#include <array>
#include <cstring>
#include <sodium.h>
#include <stdexcept>
#include <variant>

namespace accounts {

namespace {

    WorkFactor& currentFactor()
    {
        static WorkFactor factor = ProductionWorkFactor;
        return factor;
    }

    // libsodium is loaded when a password is first hashed or checked, not with the program: the
    // login window is painted before anyone has typed one. Only its headers are compiled in.
    struct Sodium {
        platform::SharedLibrary library;
        decltype(&::sodium_init) init = nullptr;
        decltype(&::crypto_pwhash_argon2id_str) hash = nullptr;
        decltype(&::crypto_pwhash_argon2id_str_verify) verify = nullptr;
        decltype(&::crypto_pwhash_argon2id_str_needs_rehash) needsRehash = nullptr;
    };

    // The library, or why it cannot hash, in the shop's words (the loader's own goes to the log).
    std::variant<Sodium, QString> loadSodium()
    {
        try {
            Sodium sodium { platform::SharedLibrary(QV_SODIUM_LIBRARY) };
            sodium.init = sodium.library.function<decltype(sodium.init)>("sodium_init");
            sodium.hash = sodium.library.function<decltype(sodium.hash)>("crypto_pwhash_argon2id_str");
            sodium.verify = sodium.library.function<decltype(sodium.verify)>("crypto_pwhash_argon2id_str_verify");
            sodium.needsRehash
                = sodium.library.function<decltype(sodium.needsRehash)>("crypto_pwhash_argon2id_str_needs_rehash");
            // sodium_init fails only without a source of randomness.
            if (sodium.init() < 0)
                return QStringLiteral("系统没有可用的随机数来源");
            return sodium;
        } catch (const platform::SharedLibraryError& e) {
            qWarning("libsodium not loaded: %s", e.what());
            return e.shown();
        }
    }

    const Sodium& sodium()
    {
        static const std::variant<Sodium, QString> loaded = loadSodium();
        if (const auto* why = std::get_if<QString>(&loaded))
            throw std::runtime_error(QStringLiteral("无法校验密码：%1").arg(*why).toStdString());
        return std::get<Sodium>(loaded);
    }

    // libsodium reads a stored hash as a C string of fewer than crypto_pwhash_argon2id_STRBYTES
    // bytes; a longer text is no hash of ours.
    using HashBuffer = std::array<char, crypto_pwhash_argon2id_STRBYTES>;

    std::optional<HashBuffer> hashBuffer(const QString& stored)
    {
        const QByteArray bytes = stored.toLatin1();
        if (bytes.size() >= qsizetype(crypto_pwhash_argon2id_STRBYTES) || bytes.contains('\0')
            || !bytes.startsWith(crypto_pwhash_argon2id_STRPREFIX))
            return std::nullopt;
        HashBuffer buffer {};
        std::memcpy(buffer.data(), bytes.constData(), std::size_t(bytes.size()));
        return buffer;
    }

    std::size_t memoryBytes(WorkFactor factor) { return std::size_t(factor.memoryKiB) * 1024; }

    std::optional<WorkFactor> factorOf(const QString& stored)
    {
        static const QRegularExpression form(QStringLiteral(R"(^\$argon2id\$v=\d+\$m=(\d+),t=(\d+),p=\d+\$)"));
        const QRegularExpressionMatch match = form.match(stored);
        if (!match.hasMatch())
            return std::nullopt;
        return WorkFactor { match.captured(2).toUInt(), match.captured(1).toUInt() };
    }

} // namespace

WorkFactor workFactor() { return currentFactor(); }

void setWorkFactor(WorkFactor factor)
{
    if (factor.passes < crypto_pwhash_argon2id_OPSLIMIT_MIN
        || memoryBytes(factor) < crypto_pwhash_argon2id_MEMLIMIT_MIN)
        throw std::invalid_argument("argon2id work factor below its minimum");
    currentFactor() = factor;
}

StoredPassword StoredPassword::hash(const QString& password)
{
    const Sodium& library = sodium();
    const QByteArray bytes = password.toUtf8();
    const WorkFactor factor = workFactor();
    HashBuffer out {};
    if (library.hash(out.data(), bytes.constData(), static_cast<unsigned long long>(bytes.size()), factor.passes,
            memoryBytes(factor))
        != 0)
        throw std::runtime_error(QStringLiteral("无法校验密码：内存不足").toStdString());
    return StoredPassword(QString::fromLatin1(out.data()));
}

bool isPasswordHash(const QString& stored)
{
    const Sodium& library = sodium();
    const std::optional<HashBuffer> buffer = hashBuffer(stored);
    const WorkFactor factor = workFactor();
    // -1 means the text does not parse as a hash; 0 and 1 say whether its factor is today's.
    return buffer && library.needsRehash(buffer->data(), factor.passes, memoryBytes(factor)) >= 0;
}

bool passwordMatches(const std::optional<QString>& stored, const QString& typed)
{
    const Sodium& library = sodium();
    const bool usable = stored && isPasswordHash(*stored);
    const HashBuffer buffer = *hashBuffer(usable ? *stored : standInHash());
    const QByteArray bytes = typed.toUtf8();
    const bool verified
        = library.verify(buffer.data(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
    return usable && verified;
}

bool hashIsWeakerThanToday(const QString& stored)
{
    const std::optional<WorkFactor> factor = factorOf(stored);
    if (!factor)
        return false;
    const WorkFactor today = workFactor();
    return factor->passes < today.passes || factor->memoryKiB < today.memoryKiB;
}

QString standInHash()
{
    const WorkFactor factor = workFactor();
    // A 16-byte salt and a 32-byte hash of zeros, in base64 without padding.
    return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3$%4")
        .arg(factor.memoryKiB)
        .arg(factor.passes)
        .arg(QString(22, QLatin1Char('A')), QString(43, QLatin1Char('A')));
}

} // namespace accounts
