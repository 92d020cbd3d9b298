// An .xlsx saved encrypted, as a spreadsheet program saves a workbook protected only against
// changes: a compound file holding "EncryptionInfo" and "EncryptedPackage", encrypted with the
// password every such program knows ("VelvetSweatshop"). The files are made here, by the two AES
// methods Office writes as the Office encryption format documents them (MS-OFFCRYPTO 2.3.4.5 to
// 2.3.4.15): "agile" (SHA-512 or SHA-1 key derivation, AES-CBC in 4096-byte segments) and
// "standard" (SHA-1, AES-ECB). With the default password they read as the package unencrypted
// reads; with any other password they are refused as protected; a damaged description is named.

#include "OfficeTestFiles.h"
#include "XlsTestFiles.h"
#include "platform/import/OpenedForImport.h"
#include "platform/office/Workbook.h"
#include "support/LibreOfficeFixture.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <ostream>
#include <string>
#include <variant>

using office::CellKind;
using office::Workbook;

namespace {

using Bytes = std::basic_string<unsigned char>;

Bytes bytesOf(const QByteArray& bytes)
{
    return Bytes(reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()));
}
QByteArray arrayOf(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

Bytes le32(quint32 value) { return bytesOf(officetest::biff::u32(value)); }

Bytes hashOf(const EVP_MD* kind, const Bytes& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), out, &size, kind, nullptr);
    return Bytes(out, size);
}

Bytes hmacOf(const EVP_MD* kind, const Bytes& key, const Bytes& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(kind, key.data(), int(key.size()), data.data(), data.size(), out, &size);
    return Bytes(out, size);
}

Bytes utf16(const QString& text) { return bytesOf(officetest::biff::wide(text)); }

// H(salt + password), then `spin` times H(counter + hash).
Bytes spun(const EVP_MD* kind, const Bytes& salt, const QString& password, quint32 spin)
{
    Bytes hash = hashOf(kind, salt + utf16(password));
    for (quint32 i = 0; i < spin; ++i)
        hash = hashOf(kind, le32(i) + hash);
    return hash;
}

// AES over whole blocks (the input zero-padded to them), CBC with `iv` or ECB without one.
Bytes aes(const Bytes& key, const Bytes& iv, Bytes data)
{
    data.resize((data.size() + 15) / 16 * 16, 0);
    const EVP_CIPHER* cipher = key.size() == 32 ? (iv.empty() ? EVP_aes_256_ecb() : EVP_aes_256_cbc())
                                                : (iv.empty() ? EVP_aes_128_ecb() : EVP_aes_128_cbc());
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, cipher, nullptr, key.data(), iv.empty() ? nullptr : iv.data());
    EVP_CIPHER_CTX_set_padding(context, 0);
    Bytes out(data.size(), 0);
    int written = 0;
    EVP_EncryptUpdate(context, out.data(), &written, data.data(), int(data.size()));
    EVP_CIPHER_CTX_free(context);
    return out;
}

Bytes sized(Bytes value, size_t bytes)
{
    value.resize(bytes, 0x36);
    return value;
}

QByteArray base64(const Bytes& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    out.resize(size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()))));
    return QByteArray::fromStdString(out);
}

Bytes packageWithSize(const Bytes& package) { return le32(quint32(package.size())) + le32(0); }

struct Encrypted {
    QByteArray info;
    QByteArray package;
};

// Agile: a random key of its own encrypts the package; the password's key encrypts it, and a
// verifier and its hash tell the right password. The package's integrity data goes with it as
// Office writes it: a random key as long as the hash and the HMAC with it of the whole encrypted
// stream, each encrypted with the package's key under an IV of the key salt and its own block.
Encrypted agile(const Bytes& package, const QString& password, const EVP_MD* hash, const char* hashName,
    size_t keyBytes, quint32 spinCount = 100000)
{
    const Bytes keySalt = bytesOf("0123456789abcdef"), passwordSalt = bytesOf("fedcba9876543210");
    const Bytes secret = sized(bytesOf("the package's own secret key!!!!"), keyBytes);
    const Bytes verifier = bytesOf("verifier input..");
    const Bytes base = spun(hash, passwordSalt, password, spinCount);
    const auto keyFor = [&](Bytes block) { return sized(hashOf(hash, base + block), keyBytes); };
    const Bytes inputKey = keyFor({ 0xfe, 0xa7, 0xd2, 0x76, 0x3b, 0x4b, 0x9e, 0x79 });
    const Bytes hashKey = keyFor({ 0xd7, 0xaa, 0x0f, 0x6d, 0x30, 0x61, 0x34, 0x4e });
    const Bytes valueKey = keyFor({ 0x14, 0x6e, 0x0b, 0xe7, 0xab, 0xac, 0xd0, 0xd6 });
    const QByteArray cipher = QByteArray(R"( saltSize="16" blockSize="16" keyBits=")")
        + QByteArray::number(keyBytes * 8) + R"(" hashSize=")" + QByteArray::number(EVP_MD_get_size(hash))
        + R"(" cipherAlgorithm="AES" cipherChaining="ChainingModeCBC" hashAlgorithm=")" + hashName + '"';
    Bytes encrypted = packageWithSize(package);
    for (size_t at = 0; at < package.size(); at += 4096) {
        const Bytes iv = sized(hashOf(hash, keySalt + le32(quint32(at / 4096))), 16);
        encrypted += aes(secret, iv, package.substr(at, 4096));
    }
    const Bytes hmacKey = sized(bytesOf("the integrity check's own key"), size_t(EVP_MD_get_size(hash)));
    const auto integrityIv = [&](Bytes block) { return sized(hashOf(hash, keySalt + block), 16); };
    const QByteArray integrity = R"(<dataIntegrity encryptedHmacKey=")"
        + base64(aes(secret, integrityIv({ 0x5f, 0xb2, 0xad, 0x01, 0x0c, 0xb9, 0xe1, 0xf6 }), hmacKey))
        + R"(" encryptedHmacValue=")"
        + base64(aes(
            secret, integrityIv({ 0xa0, 0x67, 0x7f, 0x02, 0xb2, 0x2c, 0x84, 0x33 }), hmacOf(hash, hmacKey, encrypted)))
        + R"("/>)";
    const QByteArray xml = QByteArray(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                                      "\r\n"
                                      R"(<encryption xmlns="http://schemas.microsoft.com/office/2006/encryption" )"
                                      R"(xmlns:p="http://schemas.microsoft.com/office/2006/keyEncryptor/password">)"
                                      "<keyData")
        + cipher + R"( saltValue=")" + base64(keySalt) + R"("/>)" + integrity + R"(<keyEncryptors><keyEncryptor )"
        + R"(uri="http://schemas.microsoft.com/office/2006/keyEncryptor/password"><p:encryptedKey spinCount=")"
        + QByteArray::number(spinCount) + '"' + cipher + R"( saltValue=")" + base64(passwordSalt)
        + R"(" encryptedVerifierHashInput=")" + base64(aes(inputKey, passwordSalt, verifier))
        + R"(" encryptedVerifierHashValue=")" + base64(aes(hashKey, passwordSalt, hashOf(hash, verifier)))
        + R"(" encryptedKeyValue=")" + base64(aes(valueKey, passwordSalt, secret))
        + R"("/></keyEncryptor></keyEncryptors></encryption>)";
    return { officetest::biff::u16(4) + officetest::biff::u16(4) + officetest::biff::u32(0x40) + xml,
        arrayOf(encrypted) };
}

// Standard: the password's key (SHA-1, 50,000 rounds, widened as CryptoAPI widens a hash into a
// key) encrypts the package in ECB; a verifier and its SHA-1 tell the right password.
Encrypted standard(const Bytes& package, const QString& password)
{
    const Bytes salt = bytesOf("0123456789abcdef"), verifier = bytesOf("verifier input..");
    const Bytes final = hashOf(EVP_sha1(), spun(EVP_sha1(), salt, password, 50000) + le32(0));
    Bytes inner(64, 0x36);
    for (size_t i = 0; i < final.size(); ++i)
        inner[i] ^= final[i];
    const Bytes key = hashOf(EVP_sha1(), inner).substr(0, 16);
    using officetest::biff::u16;
    using officetest::biff::u32;
    const QByteArray provider
        = officetest::biff::wide(QStringLiteral("Microsoft Enhanced RSA and AES Cryptographic Provider")) + u16(0);
    const QByteArray header
        = u32(0x24) + u32(0) + u32(0x660E) + u32(0x8004) + u32(128) + u32(0x18) + u32(0) + u32(0) + provider;
    const QByteArray info = u16(4) + u16(2) + u32(0x24) + u32(quint32(header.size())) + header + u32(16) + arrayOf(salt)
        + arrayOf(aes(key, {}, verifier)) + u32(20) + arrayOf(aes(key, {}, hashOf(EVP_sha1(), verifier)));
    return { info, arrayOf(packageWithSize(package) + aes(key, {}, package)) };
}

QByteArray compound(const Encrypted& encrypted)
{
    return officetest::biff::compoundFile({ { QStringLiteral("EncryptionInfo"), encrypted.info },
        { QStringLiteral("EncryptedPackage"), encrypted.package } });
}

enum class Method { AgileSha512, AgileSha1, Standard };

void PrintTo(Method method, std::ostream* out)
{
    *out << (method == Method::AgileSha512 ? "AgileSha512" : method == Method::AgileSha1 ? "AgileSha1" : "Standard");
}

class XlsxEncryptedTest : public ::testing::TestWithParam<Method> {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // The package of a one-sheet workbook: an order number, a text and an amount.
    Bytes package()
    {
        const QString zip = m_dir.filePath(QStringLiteral("plain.xlsx"));
        officetest::writeZip(zip,
            officetest::minimalXlsx(
                R"(<row r="1"><c r="A1" t="inlineStr"><is><t>T001</t></is></c>)"
                R"(<c r="B1" t="inlineStr"><is><t>加急</t></is></c><c r="C1"><v>128.5</v></c></row>)"));
        return bytesOf(officetest::readBytes(zip));
    }

    Encrypted encrypted(const QString& password)
    {
        switch (GetParam()) {
        case Method::AgileSha512:
            return agile(package(), password, EVP_sha512(), "SHA512", 32);
        case Method::AgileSha1:
            return agile(package(), password, EVP_sha1(), "SHA1", 16);
        case Method::Standard:
            break;
        }
        return standard(package(), password);
    }

    QString write(const QByteArray& bytes)
    {
        const QString file = m_dir.filePath(QStringLiteral("encrypted.xlsx"));
        officetest::writeBytes(file, bytes);
        return file;
    }

    QTemporaryDir m_dir;
};

TEST_P(XlsxEncryptedTest, TheDefaultPasswordOpensItAsTheWorkbookUnencrypted)
{
    const auto workbook = Workbook::open(write(compound(encrypted(QStringLiteral("VelvetSweatshop")))));
    ASSERT_EQ(workbook->sheetNames(), QStringList { QStringLiteral("Data") });
    officetest::expectCells(*workbook->sheet(QStringLiteral("Data")),
        { { 1, 1, "T001", CellKind::Text }, { 1, 2, "加急", CellKind::Text }, { 1, 3, "128.5", CellKind::Number } });
}

TEST_P(XlsxEncryptedTest, AnotherPasswordIsRefusedAsProtected)
{
    const QString file = write(compound(encrypted(QStringLiteral("店长的密码"))));
    EXPECT_EQ(officetest::refusal(file), QStringLiteral("工作簿有密码保护，无法读取：") + file);
}

// The description cut short, or the package claiming more than it holds: named, not taken for a
// password.
TEST_P(XlsxEncryptedTest, ADamagedEncryptionIsNamedWhereItIs)
{
    Encrypted cut = encrypted(QStringLiteral("VelvetSweatshop"));
    const bool agileMethod = GetParam() != Method::Standard;
    cut.info.truncate(agileMethod ? 200 : 60);
    QString file = write(compound(cut));
    EXPECT_EQ(officetest::refusal(file),
        QStringLiteral(
            "文件已损坏，无法读取：%1（加密工作簿的加密信息（EncryptionInfo）：第%2字节处的内容不完整或无效）")
            .arg(file)
            .arg(agileMethod ? 8 : 152));

    Encrypted overlong = encrypted(QStringLiteral("VelvetSweatshop"));
    overlong.package.replace(0, 4, officetest::biff::u32(quint32(overlong.package.size() + 4096)));
    file = write(compound(overlong));
    EXPECT_EQ(officetest::refusal(file),
        QStringLiteral("文件已损坏，无法读取：%1（加密工作簿的加密数据（EncryptedPackage）："
                       "第0字节处所写的数据长度超出了加密数据本身）")
            .arg(file));
}

INSTANTIATE_TEST_SUITE_P(
    Methods, XlsxEncryptedTest, ::testing::Values(Method::AgileSha512, Method::AgileSha1, Method::Standard));

// A package whose bytes changed after it was saved (a disk's or a transfer's fault, or an edit of
// the encrypted bytes) no longer matches the keyed hash its writer stored of it: refused as damaged
// before any of it is decrypted and read as a zip. The standard method stores no such hash.
struct Alteration {
    const char* name;
    Method method;
    std::function<void(QByteArray& package)> alter;
};

void PrintTo(const Alteration& alteration, std::ostream* out) { *out << alteration.name; }

class XlsxAlteredPackageTest : public ::testing::TestWithParam<Alteration> { };

TEST_P(XlsxAlteredPackageTest, IsRefusedAsDamaged)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString zip = dir.filePath(QStringLiteral("plain.xlsx"));
    officetest::writeZip(zip,
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>T001</t></is></c>)"
                                R"(<c r="C1"><v>128.5</v></c></row>)"));
    const bool sha512 = GetParam().method == Method::AgileSha512;
    Encrypted encrypted = agile(bytesOf(officetest::readBytes(zip)), QStringLiteral("VelvetSweatshop"),
        sha512 ? EVP_sha512() : EVP_sha1(), sha512 ? "SHA512" : "SHA1", sha512 ? 32 : 16);
    GetParam().alter(encrypted.package);
    const QString file = dir.filePath(QStringLiteral("encrypted.xlsx"));
    officetest::writeBytes(file, compound(encrypted));
    EXPECT_EQ(officetest::refusal(file),
        QStringLiteral("文件已损坏，无法读取：%1（加密工作簿的加密数据（EncryptedPackage）："
                       "内容与文件所存的校验值（dataIntegrity）不符，文件保存后被改动或损坏）")
            .arg(file));
}

INSTANTIATE_TEST_SUITE_P(Alterations, XlsxAlteredPackageTest,
    ::testing::Values(
        // The zip's first bytes, its first entry's header.
        Alteration { "FirstEncryptedByte", Method::AgileSha512, [](QByteArray& package) { package[8] ^= 0x01; } },
        Alteration {
            "MiddleByte", Method::AgileSha1, [](QByteArray& package) { package[package.size() / 2] ^= 0x40; } },
        // The last block: the end of the zip's directory.
        Alteration {
            "LastByte", Method::AgileSha512, [](QByteArray& package) { package[package.size() - 1] ^= 0x01; } },
        // The size in front, which the hash covers as well: the package read shorter.
        Alteration {
            "DeclaredSize", Method::AgileSha1, [](QByteArray& package) { package[0] = char(package[0] - 16); } }),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// An encrypted workbook whose formulas hold no results, as a web back-end writes them before an
// office program protects the file: LibreOffice calculates the package the program decrypted, read
// as the program reads it, never the encrypted file it would have to open again itself.
class XlsxEncryptedLibreOfficeTest : public testsupport::WithLibreOffice<::testing::Test> {
protected:
    QTemporaryDir m_dir;
};

TEST_F(XlsxEncryptedLibreOfficeTest, ItsFormulasAreCalculatedFromTheDecryptedPackage)
{
    ASSERT_TRUE(m_dir.isValid());
    const QString zip = m_dir.filePath(QStringLiteral("plain.xlsx"));
    officetest::writeZip(zip,
        officetest::minimalXlsx(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>T001</t></is></c>)"
                                R"(<c r="B1"><v>12</v></c><c r="C1"><v>128.5</v></c>)"
                                R"(<c r="D1"><f>B1*C1</f></c><c r="E1" t="str"><f>A1&amp;"-"&amp;B1</f></c></row>)"));
    const QString file = m_dir.filePath(QStringLiteral("订单.xlsx"));
    officetest::writeBytes(file,
        compound(
            agile(bytesOf(officetest::readBytes(zip)), QStringLiteral("VelvetSweatshop"), EVP_sha512(), "SHA512", 32)));
    const auto opened = importtest::openForImport(file, QStringLiteral("Data"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<Workbook>>(opened)) << std::get<QString>(opened).toStdString();
    officetest::expectCells(*std::get<std::unique_ptr<Workbook>>(opened)->sheet(QStringLiteral("Data")),
        { { 1, 1, "T001", CellKind::Text }, { 1, 2, "12", CellKind::Number }, { 1, 4, "1542", CellKind::Number },
            { 1, 5, "T001-12", CellKind::Text } });
}

// A description asking the password to be hashed ten million times (the format's most) is refused
// at once, not hashed for seconds.
TEST(XlsxEncryptedHostileTest, AnOverlongSpinCountIsRefusedWithoutTheWork)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Encrypted encrypted = agile(bytesOf("PK"), QStringLiteral("VelvetSweatshop"), EVP_sha512(), "SHA512", 32, 1);
    encrypted.info.replace(QByteArray("spinCount=\"1\""), QByteArray("spinCount=\"10000000\""));
    const QString file = dir.filePath(QStringLiteral("spin.xlsx"));
    officetest::writeBytes(file, compound(encrypted));
    EXPECT_EQ(officetest::refusal(file),
        QStringLiteral(
            "文件已损坏，无法读取：%1（加密工作簿的加密信息（EncryptionInfo）：第8字节处的内容不完整或无效）")
            .arg(file));
}

} // namespace
