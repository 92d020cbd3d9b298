#pragma once

// A workbook stream encrypted with RC4, as a spreadsheet program writes it when a file is only
// protected against changes: the key then comes from the password every such program knows,
// "VelvetSweatshop", and the file opens without asking for one. Both RC4 methods of BIFF8 are
// read: the older one (MD5, version 1.1) and the CryptoAPI one (SHA-1, versions 2.2 to 4.2). A file
// encrypted with any other password, or with the XOR obfuscation of older versions, stays what it
// is: protected.

#include <string>
#include <string_view>

namespace xlsreader {

enum class Encryption {
    None, // no FILEPASS record ahead of the globals' end
    Decrypted, // `plain` holds the stream decrypted
    Locked, // encrypted with another password or another method
};

// Looks for the FILEPASS record in the globals of `stream` and, when the default password opens
// it, writes the whole stream into `plain` with every encrypted byte decrypted (record headers,
// and the records that are never encrypted, stay as they are). Throws DamagedFile when the
// records or the FILEPASS record are cut short.
Encryption decryptWorkbook(std::string_view stream, std::string& plain);

} // namespace xlsreader
