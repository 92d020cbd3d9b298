#pragma once

// How a failed assertion shows Qt's strings: gtest prints a type it has no printer for as the
// bytes of the object, so a QString came out as UTF-16 code units in hex. These print the text as
// UTF-8 in quotes, as gtest prints a std::string, with quotes, backslashes and control characters
// escaped. gtest finds them by argument-dependent lookup (Qt's types live in the global
// namespace), and every test file sees them: the test support library's users include this header
// first (tests/CMakeLists.txt).

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <iosfwd>

void PrintTo(const QString& text, std::ostream* out);
void PrintTo(QStringView text, std::ostream* out);
// The bytes as they are, in quotes; bytes that are not printable ASCII as \xNN.
void PrintTo(const QByteArray& bytes, std::ostream* out);
