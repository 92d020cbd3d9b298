#pragma once

// An .xlsx saved encrypted: a compound file holding the package's encryption ("EncryptionInfo")
// and the package encrypted ("EncryptedPackage"). A spreadsheet program that protects a workbook
// only against changes encrypts it with the password every such program knows, "VelvetSweatshop",
// and opens it again without asking; so is it read here. Both of the AES methods Office writes
// are read: the "agile" one (an XML description, a key of its own encrypted with a key made from
// the password by SHA-512 or another SHA, the package in 4096-byte segments, AES-CBC) and the
// "standard" one (a binary description, the key made from the password by SHA-1, the package in
// AES-ECB). A file encrypted with any other password, or by another method, stays protected.
//
// Every size and count in the description is checked against the stream holding it, and the
// work the password's key takes is bounded, so a hostile file ends in DamagedEncryption, never in
// a read outside it or minutes of hashing. An agile package is checked against the keyed hash
// (HMAC) its writer stored of it before any of it is decrypted: a package whose bytes changed
// after it was saved is damaged, not a workbook of whatever the changed bytes decrypt to.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace xlsreader {

enum class EncryptionFault {
    Description, // the description ("EncryptionInfo") is cut short or invalid at `offset`
    PackageLength, // the package's size (at `offset` of "EncryptedPackage") exceeds its bytes
    PackageAltered, // the package's bytes are not those its stored keyed hash was made of
};

// Where an encrypted package is damaged: in which of its two streams, at which byte of it, and how.
struct DamagedEncryption {
    EncryptionFault fault = EncryptionFault::Description;
    std::size_t offset = 0;
};

enum class PackageEncryption {
    Decrypted, // `plain` holds the package (a zip)
    Locked, // encrypted with another password or by a method not read here
};

// Decrypts the package in `package` (the "EncryptedPackage" stream) by the description in `info`
// (the "EncryptionInfo" stream) with the default password. Throws DamagedEncryption where either
// is cut short or describes what no Office file holds.
PackageEncryption decryptPackage(std::string_view info, std::string_view package, std::string& plain);

} // namespace xlsreader
