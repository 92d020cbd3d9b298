#pragma once

// What the two encryptions a workbook gets under Excel's default password share: the password
// itself ("VelvetSweatshop", which Excel applies when a workbook is protected without one of the
// shop's), hashed as its UTF-16LE bytes, and the little-endian numbers hashed beside it. The .xls
// stream's RC4 and CryptoAPI (Decryption) and the .xlsx package's agile and standard AES
// (PackageDecryption) both derive their keys from these.

#include <cstdint>
#include <string>
#include <string_view>

namespace xlsreader {

using Bytes = std::basic_string<unsigned char>;

inline constexpr std::u16string_view DefaultPassword = u"VelvetSweatshop";

inline Bytes littleEndian(std::uint32_t value)
{
    return Bytes { std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
        std::uint8_t(value >> 24) };
}

// The default password as the key derivations hash it: UTF-16, low byte first.
inline Bytes passwordBytes()
{
    Bytes out;
    for (const char16_t unit : DefaultPassword) {
        out.push_back(std::uint8_t(unit));
        out.push_back(std::uint8_t(unit >> 8));
    }
    return out;
}

} // namespace xlsreader
