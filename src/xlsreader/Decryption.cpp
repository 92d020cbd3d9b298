#include "Decryption.h"

#include "BiffRecords.h"
#include "CompoundFile.h"
#include "DefaultPassword.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <openssl/evp.h>

namespace xlsreader {

namespace {

    constexpr std::uint16_t Rc4Method = 1;
    // The stream is encrypted in blocks of this many bytes, counted from the stream's start, each
    // with a key of its own.
    constexpr std::size_t BlockBytes = 1024;

    // RC4 itself. OpenSSL 3 keeps its RC4 in the legacy provider, which a system need not install;
    // the cipher is a few lines, the digests around it come from libcrypto.
    class Rc4 {
    public:
        void key(const unsigned char* key, std::size_t bytes)
        {
            for (int i = 0; i < 256; ++i)
                m_state[std::size_t(i)] = std::uint8_t(i);
            std::uint8_t j = 0;
            for (std::size_t i = 0; i < 256; ++i) {
                j = std::uint8_t(j + m_state[i] + key[i % bytes]);
                std::swap(m_state[i], m_state[j]);
            }
            m_i = 0;
            m_j = 0;
        }

        std::uint8_t next()
        {
            ++m_i;
            m_j = std::uint8_t(m_j + m_state[m_i]);
            std::swap(m_state[m_i], m_state[m_j]);
            return m_state[std::uint8_t(m_state[m_i] + m_state[m_j])];
        }

    private:
        std::array<std::uint8_t, 256> m_state {};
        std::uint8_t m_i = 0;
        std::uint8_t m_j = 0;
    };

    Bytes digest(const EVP_MD* kind, const Bytes& data)
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_Digest(data.data(), data.size(), out, &size, kind, nullptr) != 1)
            throw DamagedFile {};
        return Bytes(out, size);
    }

    Bytes bytesAt(std::string_view data, std::size_t at, std::size_t count)
    {
        if (at + count > data.size() || at + count < at)
            throw DamagedFile {};
        return Bytes(reinterpret_cast<const unsigned char*>(data.data() + at), count);
    }

    // How a block's key is made from the password and the salt, for either method.
    class BlockKeys {
    public:
        virtual ~BlockKeys() = default;
        virtual Bytes key(std::uint32_t block) const = 0;
    };

    // The older method: MD5 over the password, its first 40 bits with the salt sixteen times,
    // MD5 again; each block's key is MD5 of 40 bits of that and the block's number.
    class Md5Keys final : public BlockKeys {
    public:
        explicit Md5Keys(const Bytes& salt)
        {
            const Bytes password = digest(EVP_md5(), passwordBytes()).substr(0, 5);
            Bytes buffer;
            for (int i = 0; i < 16; ++i)
                buffer += password + salt;
            m_base = digest(EVP_md5(), buffer).substr(0, 5);
        }

        Bytes key(std::uint32_t block) const override { return digest(EVP_md5(), m_base + littleEndian(block)); }

    private:
        Bytes m_base;
    };

    // CryptoAPI: SHA-1 over the salt and the password; each block's key is the first bits of
    // SHA-1 over that and the block's number, a 40-bit key padded with zeros to 128 bits.
    class Sha1Keys final : public BlockKeys {
    public:
        Sha1Keys(const Bytes& salt, std::uint32_t keyBits)
            : m_base(digest(EVP_sha1(), salt + passwordBytes()))
            , m_keyBytes(keyBits / 8)
        {
        }

        Bytes key(std::uint32_t block) const override
        {
            Bytes key = digest(EVP_sha1(), m_base + littleEndian(block)).substr(0, m_keyBytes);
            if (m_keyBytes == 5)
                key.resize(16, 0);
            return key;
        }

    private:
        Bytes m_base;
        std::size_t m_keyBytes;
    };

    // Whether the verifier decrypted with block 0's key hashes to the verifier's hash decrypted
    // right after it: only the right password makes them agree.
    bool verifies(const BlockKeys& keys, const EVP_MD* kind, Bytes verifier, Bytes hash)
    {
        const Bytes key = keys.key(0);
        Rc4 cipher;
        cipher.key(key.data(), key.size());
        for (auto& byte : verifier)
            byte ^= cipher.next();
        for (auto& byte : hash)
            byte ^= cipher.next();
        return digest(kind, verifier) == hash;
    }

    // The keys the FILEPASS record's data describes, when the default password opens it; null
    // otherwise.
    std::unique_ptr<BlockKeys> keysFor(std::string_view data)
    {
        if (u16(data, 0) != Rc4Method)
            return nullptr;
        const std::uint16_t major = u16(data, 2);
        const std::uint16_t minor = u16(data, 4);
        if (major == 1 && minor == 1) {
            auto keys = std::make_unique<Md5Keys>(bytesAt(data, 6, 16));
            if (!verifies(*keys, EVP_md5(), bytesAt(data, 22, 16), bytesAt(data, 38, 16)))
                return nullptr;
            return keys;
        }
        if (major < 2 || major > 4 || minor != 2)
            return nullptr;
        // Flags, then the header's size and the header: its key size in bits at 16 (0 means 40).
        const std::uint32_t headerBytes = u32(data, 10);
        constexpr std::size_t header = 14;
        std::uint32_t keyBits = u32(data, header + 16);
        if (keyBits == 0)
            keyBits = 40;
        if (keyBits < 40 || keyBits > 128 || keyBits % 8 != 0)
            return nullptr;
        // The verifier: the salt's size and salt, the verifier, the hash's size and hash.
        const std::size_t verifier = header + std::size_t(headerBytes);
        const std::uint32_t saltBytes = u32(data, verifier);
        const std::size_t afterSalt = verifier + 4 + std::size_t(saltBytes);
        const std::uint32_t hashBytes = u32(data, afterSalt + 16);
        if (saltBytes != 16 || hashBytes != 20)
            return nullptr;
        auto keys = std::make_unique<Sha1Keys>(bytesAt(data, verifier + 4, saltBytes), keyBits);
        if (!verifies(*keys, EVP_sha1(), bytesAt(data, afterSalt, 16), bytesAt(data, afterSalt + 20, 20)))
            return nullptr;
        return keys;
    }

    // The key stream at every place of the stream: a fresh key at each block's start, the bytes
    // before a place within its block generated and passed over.
    class KeyStream {
    public:
        explicit KeyStream(const BlockKeys& keys)
            : m_keys(keys)
        {
        }

        void decrypt(std::string& bytes, std::size_t from, std::size_t to)
        {
            for (std::size_t at = from; at < to; ++at) {
                moveTo(at);
                bytes[at] = char(std::uint8_t(bytes[at]) ^ m_cipher.next());
                ++m_at;
            }
        }

    private:
        void moveTo(std::size_t at)
        {
            const std::size_t block = at / BlockBytes;
            if (!m_started || block != m_block) {
                const Bytes key = m_keys.key(std::uint32_t(block));
                m_cipher.key(key.data(), key.size());
                m_block = block;
                m_at = block * BlockBytes;
                m_started = true;
            }
            while (m_at < at) {
                m_cipher.next();
                ++m_at;
            }
        }

        const BlockKeys& m_keys;
        Rc4 m_cipher;
        std::size_t m_block = 0;
        std::size_t m_at = 0;
        bool m_started = false;
    };

    bool neverEncrypted(std::uint16_t type)
    {
        switch (type) {
        case Bof:
        case FilePass:
        case UserExclusive:
        case FileLock:
        case InterfaceHeader:
        case RevisionInfo:
        case RevisionHeader:
            return true;
        default:
            return false;
        }
    }

} // namespace

Encryption decryptWorkbook(std::string_view stream, std::string& plain)
{
    // FILEPASS stands in the globals, right after their BOF record: the records up to it are
    // plain.
    std::size_t at = 0;
    std::size_t filePassEnd = 0;
    std::unique_ptr<BlockKeys> keys;
    while (at + 4 <= stream.size()) {
        const std::uint16_t type = u16(stream, at);
        const std::size_t length = u16(stream, at + 2);
        if (at + 4 + length > stream.size())
            throw DamagedFile {};
        if (type == Eof)
            return Encryption::None;
        if (type == FilePass) {
            keys = keysFor(stream.substr(at + 4, length));
            if (!keys)
                return Encryption::Locked;
            filePassEnd = at + 4 + length;
            break;
        }
        at += 4 + length;
    }
    if (!keys)
        return Encryption::None;
    plain.assign(stream);
    KeyStream keyStream(*keys);
    // Every record after FILEPASS is encrypted, in whichever part of the stream it stands, but
    // for its header, a few records kept plain and the offset at the start of each BOUNDSHEET.
    for (at = filePassEnd; at + 4 <= plain.size();) {
        const std::uint16_t type = u16(plain, at);
        const std::size_t length = u16(plain, at + 2);
        const std::size_t end = std::min(at + 4 + length, plain.size());
        if (!neverEncrypted(type))
            keyStream.decrypt(plain, std::min(at + 4 + (type == BoundSheet ? 4 : 0), end), end);
        at = end;
    }
    return Encryption::Decrypted;
}

} // namespace xlsreader
