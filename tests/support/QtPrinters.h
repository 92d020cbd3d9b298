#pragma once

// How a failed assertion shows Qt's strings: gtest prints a type it has no printer for as the
// bytes of the object, so a QString came out as UTF-16 code units in hex. These print the text as
// UTF-8 in quotes, as gtest prints a std::string, with quotes, backslashes and control characters
// escaped; a workbook's cell kind by its name, an image by its size, format and a digest of its
// pixels. gtest finds them by argument-dependent lookup (Qt's types live in the global namespace,
// the cell kind in office), and every test file sees them: the test support library's users
// include this header first (tests/CMakeLists.txt).

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <iosfwd>

class QImage;

void PrintTo(const QString& text, std::ostream* out);
void PrintTo(QStringView text, std::ostream* out);
// The bytes as they are, in quotes; bytes that are not printable ASCII as \xNN.
void PrintTo(const QByteArray& bytes, std::ostream* out);
// "QImage(1588x2245 Format_RGB32, pixels 3f2a…)": two images of one size that differ show two
// digests; "QImage()" for a null image.
void PrintTo(const QImage& image, std::ostream* out);

namespace office {
// As platform/office/Workbook.h declares it (QtPrinters.cpp sees both, so the compiler holds them
// to one); prints the kind by its name, "Text".
enum class CellKind : quint8;
void PrintTo(CellKind kind, std::ostream* out);
} // namespace office
