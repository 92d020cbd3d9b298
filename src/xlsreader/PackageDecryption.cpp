#include "PackageDecryption.h"

#include "DefaultPassword.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <pugixml.hpp>

namespace xlsreader {

namespace {

    // The agile description is an XML element of a kilobyte or two; the standard one is shorter.
    constexpr std::size_t MaxInfoBytes = 64 * 1024;
    // Where the agile description's XML starts: after the version and a reserved number.
    constexpr std::size_t AgileXmlAt = 8;
    // How often the password is hashed over again: Office writes 100,000 for the agile method and
    // the standard method fixes 50,000. The format allows up to ten million, which takes seconds of
    // SHA-512; no file Office writes asks that much, so more than this is refused.
    constexpr std::uint32_t MaxSpinCount = 1'000'000;
    constexpr std::uint32_t StandardSpinCount = 50'000;
    // The agile method encrypts the package in segments of this many bytes, each with its own IV.
    constexpr std::size_t SegmentBytes = 4096;
    constexpr std::size_t AesBlock = 16;

    // Where the password's hash is finished for each of the agile description's three values.
    constexpr unsigned char VerifierInputBlock[] = { 0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79 };
    constexpr unsigned char VerifierHashBlock[] = { 0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e };
    constexpr unsigned char KeyValueBlock[] = { 0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6 };
    // Where the IVs of the package's integrity data, its hash's key and value, are made.
    constexpr unsigned char HmacKeyBlock[] = { 0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6 };
    constexpr unsigned char HmacValueBlock[] = { 0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33 };

    [[noreturn]] void damagedInfo(std::size_t offset)
    {
        throw DamagedEncryption { EncryptionFault::Description, offset };
    }

    std::uint32_t readU32(std::string_view bytes, std::size_t at)
    {
        if (at + 4 > bytes.size() || at + 4 < at)
            damagedInfo(std::min(at, bytes.size()));
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    }

    Bytes infoBytes(std::string_view info, std::size_t at, std::size_t count)
    {
        if (at + count > info.size() || at + count < at)
            damagedInfo(std::min(at, info.size()));
        return Bytes(reinterpret_cast<const unsigned char*>(info.data() + at), count);
    }

    struct DigestContext {
        DigestContext()
            : context(EVP_MD_CTX_new())
        {
            if (!context)
                throw std::bad_alloc();
        }
        ~DigestContext() { EVP_MD_CTX_free(context); }
        DigestContext(const DigestContext&) = delete;
        DigestContext& operator=(const DigestContext&) = delete;
        EVP_MD_CTX* context;
    };

    Bytes digest(const EVP_MD* kind, const Bytes& first, const Bytes& second = {})
    {
        const DigestContext hash;
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (EVP_DigestInit_ex(hash.context, kind, nullptr) != 1
            || EVP_DigestUpdate(hash.context, first.data(), first.size()) != 1
            || EVP_DigestUpdate(hash.context, second.data(), second.size()) != 1
            || EVP_DigestFinal_ex(hash.context, out, &size) != 1)
            throw std::bad_alloc();
        return Bytes(out, size);
    }

    // The password hashed with the salt, then `spinCount` times over with the count in front.
    Bytes spunHash(const EVP_MD* kind, const Bytes& salt, std::uint32_t spinCount)
    {
        Bytes hash = digest(kind, salt, passwordBytes());
        const DigestContext context;
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        for (std::uint32_t i = 0; i < spinCount; ++i) {
            const Bytes count = littleEndian(i);
            if (EVP_DigestInit_ex(context.context, kind, nullptr) != 1
                || EVP_DigestUpdate(context.context, count.data(), count.size()) != 1
                || EVP_DigestUpdate(context.context, hash.data(), hash.size()) != 1
                || EVP_DigestFinal_ex(context.context, out, &size) != 1)
                throw std::bad_alloc();
            hash.assign(out, size);
        }
        return hash;
    }

    // Cut to `bytes`, or made up to it with 0x36, as the agile method sizes keys and IVs.
    Bytes sized(Bytes value, std::size_t bytes)
    {
        value.resize(bytes, 0x36);
        return value;
    }

    const EVP_CIPHER* aes(std::size_t keyBytes, bool chained)
    {
        switch (keyBytes) {
        case 16:
            return chained ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        case 24:
            return chained ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        case 32:
            return chained ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
        default:
            return nullptr;
        }
    }

    // AES over whole blocks, without padding: `size` bytes of `in` (a multiple of the block) into
    // `out`, which has room for them.
    class Decrypter {
    public:
        Decrypter(const Bytes& key, bool chained)
            : m_context(EVP_CIPHER_CTX_new())
        {
            if (!m_context)
                throw std::bad_alloc();
            if (EVP_DecryptInit_ex(m_context, aes(key.size(), chained), nullptr, key.data(), nullptr) != 1
                || EVP_CIPHER_CTX_set_padding(m_context, 0) != 1)
                throw std::bad_alloc();
        }
        ~Decrypter() { EVP_CIPHER_CTX_free(m_context); }
        Decrypter(const Decrypter&) = delete;
        Decrypter& operator=(const Decrypter&) = delete;

        void run(const unsigned char* iv, const unsigned char* in, std::size_t size, unsigned char* out)
        {
            int written = 0;
            if (EVP_DecryptInit_ex(m_context, nullptr, nullptr, nullptr, iv) != 1
                || EVP_DecryptUpdate(m_context, out, &written, in, int(size)) != 1 || std::size_t(written) != size)
                throw std::bad_alloc();
        }

        Bytes run(const Bytes& iv, const Bytes& in)
        {
            Bytes out(in.size(), 0);
            run(iv.empty() ? nullptr : iv.data(), in.data(), in.size(), out.data());
            return out;
        }

    private:
        EVP_CIPHER_CTX* m_context;
    };

    // The package's declared size, checked against the bytes that follow it (each method encrypts
    // whole blocks, so `encryptedBytes` of them must be there).
    std::uint64_t packageSize(std::string_view package)
    {
        if (package.size() < 8)
            throw DamagedEncryption { EncryptionFault::PackageLength, 0 };
        const std::uint64_t size = std::uint64_t(readU32(package, 0)) | std::uint64_t(readU32(package, 4)) << 32;
        if (size > package.size() - 8)
            throw DamagedEncryption { EncryptionFault::PackageLength, 0 };
        return size;
    }

    std::size_t wholeBlocks(std::size_t bytes) { return (bytes + AesBlock - 1) / AesBlock * AesBlock; }

    // ---- agile ----

    const EVP_MD* hashNamed(std::string_view name)
    {
        if (name == "SHA512")
            return EVP_sha512();
        if (name == "SHA384")
            return EVP_sha384();
        if (name == "SHA256")
            return EVP_sha256();
        if (name == "SHA1" || name == "SHA-1")
            return EVP_sha1();
        return nullptr;
    }

    Bytes base64(const pugi::xml_node& node, const char* name)
    {
        const std::string_view text = node.attribute(name).as_string();
        if (text.empty() || text.size() % 4 != 0 || text.size() > MaxInfoBytes)
            damagedInfo(AgileXmlAt);
        Bytes out(text.size() / 4 * 3, 0);
        if (EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size())) < 0)
            damagedInfo(AgileXmlAt);
        out.resize(out.size() - std::size_t(std::count(text.end() - 2, text.end(), '=')));
        return out;
    }

    // The parameters one element of the description gives for its cipher and hash; nothing when
    // they name a cipher or a hash not read here.
    struct CipherParameters {
        const EVP_MD* hash = nullptr;
        std::size_t hashBytes = 0;
        std::size_t keyBytes = 0;
        Bytes salt;
    };

    bool readParameters(const pugi::xml_node& node, CipherParameters& out)
    {
        const std::string_view cipher = node.attribute("cipherAlgorithm").as_string();
        const std::string_view chaining = node.attribute("cipherChaining").as_string();
        out.hash = hashNamed(node.attribute("hashAlgorithm").as_string());
        if (cipher != "AES" || chaining != "ChainingModeCBC" || !out.hash)
            return false;
        const unsigned keyBits = node.attribute("keyBits").as_uint();
        const unsigned blockSize = node.attribute("blockSize").as_uint();
        const unsigned hashSize = node.attribute("hashSize").as_uint();
        const unsigned saltSize = node.attribute("saltSize").as_uint();
        out.hashBytes = std::size_t(EVP_MD_get_size(out.hash));
        out.keyBytes = keyBits / 8;
        if (keyBits % 8 != 0 || !aes(out.keyBytes, true) || blockSize != AesBlock || hashSize != out.hashBytes)
            damagedInfo(AgileXmlAt);
        out.salt = base64(node, "saltValue");
        if (saltSize == 0 || out.salt.size() != saltSize || saltSize > 64)
            damagedInfo(AgileXmlAt);
        return true;
    }

    // The package checked against the keyed hash its writer stored of it (the description's
    // "dataIntegrity"): a random key and the HMAC with it of the "EncryptedPackage" stream, its size
    // included, each encrypted with the package's own key under an IV made from the key data's salt
    // and the value's block. The key is as long as the hash (some writers make it as long as the
    // salt: HMAC pads a short key with zeros, so the first bytes are taken up to the hash's length).
    // The hash is of the whole stream; where the stream runs on past the encrypted segments
    // (`segmentsBytes` of it), as a compound file's writer may round a stream to its sectors, the
    // hash of the segments alone is taken too, the bytes after them being read by no one. The
    // check needs the package's key alone, so it is made before any of the package is decrypted.
    void checkIntegrity(const pugi::xml_node& integrity, const CipherParameters& data, const Bytes& secret,
        std::string_view package, std::size_t segmentsBytes)
    {
        const Bytes encryptedKey = base64(integrity, "encryptedHmacKey");
        const Bytes encryptedValue = base64(integrity, "encryptedHmacValue");
        if (encryptedKey.size() % AesBlock != 0 || encryptedValue.size() % AesBlock != 0
            || encryptedValue.size() < data.hashBytes)
            damagedInfo(AgileXmlAt);
        Decrypter decrypter(secret, true);
        const auto ivFor = [&](const unsigned char(&block)[8]) {
            return sized(digest(data.hash, data.salt, Bytes(block, sizeof block)), AesBlock);
        };
        const Bytes key = decrypter.run(ivFor(HmacKeyBlock), encryptedKey).substr(0, data.hashBytes);
        const Bytes stored = decrypter.run(ivFor(HmacValueBlock), encryptedValue).substr(0, data.hashBytes);
        const auto hashes = [&](std::string_view bytes) {
            unsigned char computed[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            if (!HMAC(data.hash, key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), computed, &size))
                throw std::bad_alloc();
            return Bytes(computed, size) == stored;
        };
        if (!hashes(package) && (segmentsBytes == package.size() || !hashes(package.substr(0, segmentsBytes))))
            throw DamagedEncryption { EncryptionFault::PackageAltered, 0 };
    }

    PackageEncryption decryptAgile(std::string_view info, std::string_view package, std::string& plain)
    {
        std::string_view xml = info.substr(std::min(info.size(), AgileXmlAt));
        // A writer may leave the stream's last sector's padding after the element.
        while (!xml.empty() && xml.back() == '\0')
            xml.remove_suffix(1);
        pugi::xml_document document;
        if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
            damagedInfo(AgileXmlAt);
        const pugi::xml_node encryption = document.child("encryption");
        CipherParameters data;
        if (!readParameters(encryption.child("keyData"), data))
            return PackageEncryption::Locked;
        pugi::xml_node passwordKey;
        for (const pugi::xml_node& encryptor : encryption.child("keyEncryptors").children("keyEncryptor")) {
            if (std::string_view(encryptor.attribute("uri").as_string())
                == "http://schemas.microsoft.com/office/2006/keyEncryptor/password")
                passwordKey = encryptor.first_child();
        }
        // Encrypted for a certificate only: no password opens it.
        if (!passwordKey)
            return PackageEncryption::Locked;
        CipherParameters key;
        if (!readParameters(passwordKey, key))
            return PackageEncryption::Locked;
        if (passwordKey.attribute("spinCount").empty() || passwordKey.attribute("spinCount").as_ullong() > MaxSpinCount
            || key.keyBytes != data.keyBytes)
            damagedInfo(AgileXmlAt);
        const Bytes verifierInput = base64(passwordKey, "encryptedVerifierHashInput");
        const Bytes verifierHash = base64(passwordKey, "encryptedVerifierHashValue");
        const Bytes keyValue = base64(passwordKey, "encryptedKeyValue");
        if (verifierInput.size() != wholeBlocks(key.salt.size()) || verifierHash.size() != wholeBlocks(key.hashBytes)
            || keyValue.size() != wholeBlocks(key.keyBytes))
            damagedInfo(AgileXmlAt);

        const Bytes spun = spunHash(key.hash, key.salt, passwordKey.attribute("spinCount").as_uint());
        const Bytes iv = sized(key.salt, AesBlock);
        const auto keyFor = [&](const unsigned char(&block)[8]) {
            return sized(digest(key.hash, spun, Bytes(block, sizeof block)), key.keyBytes);
        };
        const Bytes input
            = Decrypter(keyFor(VerifierInputBlock), true).run(iv, verifierInput).substr(0, key.salt.size());
        const Bytes expected
            = Decrypter(keyFor(VerifierHashBlock), true).run(iv, verifierHash).substr(0, key.hashBytes);
        if (digest(key.hash, input) != expected)
            return PackageEncryption::Locked;
        const Bytes secret = Decrypter(keyFor(KeyValueBlock), true).run(iv, keyValue).substr(0, key.keyBytes);

        const std::uint64_t size = packageSize(package);
        const std::size_t segments = std::size_t((size + SegmentBytes - 1) / SegmentBytes);
        const std::size_t segmentsBytes = 8
            + (segments == 0 ? 0 : (segments - 1) * SegmentBytes + wholeBlocks(size - (segments - 1) * SegmentBytes));
        if (segmentsBytes > package.size())
            throw DamagedEncryption { EncryptionFault::PackageLength, 0 };
        // Office writes the integrity data with every agile package; a writer that leaves it out
        // leaves nothing to check the package by.
        const pugi::xml_node integrity = encryption.child("dataIntegrity");
        if (integrity)
            checkIntegrity(integrity, data, secret, package, segmentsBytes);
        plain.assign(segments * SegmentBytes, '\0');
        Decrypter decrypter(secret, true);
        const auto* in = reinterpret_cast<const unsigned char*>(package.data()) + 8;
        auto* out = reinterpret_cast<unsigned char*>(plain.data());
        for (std::size_t segment = 0; segment < segments; ++segment) {
            const std::size_t at = segment * SegmentBytes;
            const std::size_t bytes = std::min(SegmentBytes, wholeBlocks(std::size_t(size) - at));
            const Bytes segmentIv = sized(digest(data.hash, data.salt, littleEndian(std::uint32_t(segment))), AesBlock);
            decrypter.run(segmentIv.data(), in + at, bytes, out + at);
        }
        plain.resize(std::size_t(size));
        return PackageEncryption::Decrypted;
    }

    // ---- standard ----

    constexpr std::uint32_t CryptoApiFlag = 0x04;
    constexpr std::uint32_t ExternalFlag = 0x10;
    constexpr std::uint32_t AesFlag = 0x20;
    constexpr std::uint32_t Sha1Hash = 0x8004;

    PackageEncryption decryptStandard(std::string_view info, std::string_view package, std::string& plain)
    {
        // Version, flags, the header's size; the header: its flags, the size of extra data, the
        // cipher, the hash, the key's size in bits, ...; then the verifier.
        const std::uint32_t flags = readU32(info, 4);
        const std::uint32_t headerBytes = readU32(info, 8);
        if (headerBytes < 32 || headerBytes > MaxInfoBytes)
            damagedInfo(8);
        constexpr std::size_t header = 12;
        const std::uint32_t algorithm = readU32(info, header + 8);
        const std::uint32_t hash = readU32(info, header + 12);
        std::uint32_t keyBits = readU32(info, header + 16);
        if ((flags & ExternalFlag) != 0 || (flags & AesFlag) == 0 || (flags & CryptoApiFlag) == 0
            || (hash != 0 && hash != Sha1Hash))
            return PackageEncryption::Locked;
        // AES-128, -192 or -256, by the cipher's number or, when that is 0, by the key's size.
        const std::uint32_t aesBits = algorithm == 0x660E ? 128
            : algorithm == 0x660F                         ? 192
            : algorithm == 0x6610                         ? 256
                                                          : 0;
        if (algorithm == 0 && keyBits == 0)
            keyBits = 128;
        if ((algorithm != 0 && aesBits == 0) || (aesBits != 0 && keyBits != aesBits) || !aes(keyBits / 8, false)
            || keyBits % 8 != 0)
            damagedInfo(header + 8);
        const std::size_t verifier = header + headerBytes;
        if (readU32(info, verifier) != 16)
            damagedInfo(verifier);
        const Bytes salt = infoBytes(info, verifier + 4, 16);
        const Bytes encryptedVerifier = infoBytes(info, verifier + 20, 16);
        if (readU32(info, verifier + 36) != 20)
            damagedInfo(verifier + 36);
        const Bytes encryptedHash = infoBytes(info, verifier + 40, 32);

        // The spun hash finished with block 0, then widened as CryptoAPI derives a key from a hash.
        const Bytes final = digest(EVP_sha1(), spunHash(EVP_sha1(), salt, StandardSpinCount), littleEndian(0));
        Bytes inner(64, 0x36), outer(64, 0x5c);
        for (std::size_t i = 0; i < final.size(); ++i) {
            inner[i] ^= final[i];
            outer[i] ^= final[i];
        }
        const Bytes key = (digest(EVP_sha1(), inner) + digest(EVP_sha1(), outer)).substr(0, keyBits / 8);
        Decrypter decrypter(key, false);
        const Bytes verifierPlain = decrypter.run({}, encryptedVerifier);
        if (digest(EVP_sha1(), verifierPlain) != decrypter.run({}, encryptedHash).substr(0, 20))
            return PackageEncryption::Locked;

        const std::uint64_t size = packageSize(package);
        const std::size_t bytes = wholeBlocks(std::size_t(size));
        if (8 + bytes > package.size())
            throw DamagedEncryption { EncryptionFault::PackageLength, 0 };
        plain.assign(bytes, '\0');
        decrypter.run(nullptr, reinterpret_cast<const unsigned char*>(package.data()) + 8, bytes,
            reinterpret_cast<unsigned char*>(plain.data()));
        plain.resize(std::size_t(size));
        return PackageEncryption::Decrypted;
    }

} // namespace

PackageEncryption decryptPackage(std::string_view info, std::string_view package, std::string& plain)
{
    if (info.size() > MaxInfoBytes)
        damagedInfo(MaxInfoBytes);
    const std::uint32_t version = readU32(info, 0);
    const std::uint16_t major = std::uint16_t(version), minor = std::uint16_t(version >> 16);
    if (major == 4 && minor == 4)
        return decryptAgile(info, package, plain);
    if ((major == 2 || major == 3 || major == 4) && minor == 2)
        return decryptStandard(info, package, plain);
    // Extensible encryption (a provider of its own) and versions Office never wrote.
    if (major >= 2 && major <= 4 && minor == 3)
        return PackageEncryption::Locked;
    damagedInfo(0);
}

} // namespace xlsreader
