#pragma once

// How a failed assertion shows Qt's strings: gtest prints a type it has no printer for as the
// bytes of the object, so a QString came out as UTF-16 code units in hex. These print the text as
// UTF-8 in quotes, as gtest prints a std::string, with quotes, backslashes and control characters
// escaped; a workbook's cell kind by its name, an image by its size, format and a digest of its
// pixels. gtest finds them by argument-dependent lookup (Qt's types live in the global namespace,
// the cell kind in office), and every test file sees them: the test support library's users
// include this header first (tests/CMakeLists.txt). Every other enum of ours prints as its
// enumerator, "office::CalculationOutcome::End::Cancelled", as written in the test.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <type_traits>
#include <utility>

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

namespace testsupport::detail {

// The enumerator `V` as the compiler spells it in the function's name, or nothing when `V` is
// no enumerator ("(office::CellKind)9"): how a test's enum is named without a list of names.
template <auto V> constexpr std::string_view enumeratorName()
{
    const std::string_view function = __PRETTY_FUNCTION__;
    const std::size_t start = function.find("V = ") + 4;
    const std::string_view name = function.substr(start, function.find_first_of(";]", start) - start);
    return name.starts_with('(') ? std::string_view() : name;
}

// The values looked for; our enums count from 0 and none has more than a few dozen enumerators.
inline constexpr int FirstEnumerator = -8;
inline constexpr int EnumeratorsLookedFor = 136;

// The enum type `E` as the compiler spells it, "office::CalculationOutcome::End".
template <typename E> constexpr std::string_view enumTypeName()
{
    const std::string_view function = __PRETTY_FUNCTION__;
    const std::size_t start = function.find("E = ") + 4;
    return function.substr(start, function.find_first_of(";]", start) - start);
}

template <typename E, std::size_t... I>
constexpr std::array<std::string_view, sizeof...(I)> enumeratorNames(std::index_sequence<I...>)
{
    return { enumeratorName<static_cast<E>(FirstEnumerator + int(I))>()... };
}

void printEnumNumber(std::string_view type, std::intmax_t value, std::ostream* out);
void printEnumName(std::string_view name, std::ostream* out);

} // namespace testsupport::detail

// An enum of ours by its enumerator's name; a value with no name as its type and number. Scoped
// enums only (ours are): every value of their underlying type is one of theirs, so the names can
// be looked for in a constant expression, which a C library's plain enum (lxw_error) refuses.
template <typename E>
requires(std::is_enum_v<E> && !std::is_convertible_v<E, std::underlying_type_t<E>>) void PrintTo(
    const E& value, std::ostream* out)
{
    namespace detail = testsupport::detail;
    static constexpr auto names = detail::enumeratorNames<E>(std::make_index_sequence<detail::EnumeratorsLookedFor>());
    const auto number = static_cast<std::intmax_t>(static_cast<std::underlying_type_t<E>>(value));
    const std::intmax_t index = number - detail::FirstEnumerator;
    if (index >= 0 && index < std::intmax_t(names.size()) && !names[std::size_t(index)].empty())
        detail::printEnumName(names[std::size_t(index)], out);
    else
        detail::printEnumNumber(detail::enumTypeName<E>(), number, out);
}

// gtest looks a printer up in the namespace of the type it prints: each of ours sees the one above.
#define QV_ENUM_PRINTER_IN(space)                                                                                      \
    namespace space {                                                                                                  \
        using ::PrintTo;                                                                                               \
    }
QV_ENUM_PRINTER_IN(accounts)
QV_ENUM_PRINTER_IN(db)
QV_ENUM_PRINTER_IN(db::versions)
QV_ENUM_PRINTER_IN(imports)
QV_ENUM_PRINTER_IN(office)
QV_ENUM_PRINTER_IN(office::detail)
QV_ENUM_PRINTER_IN(orders)
QV_ENUM_PRINTER_IN(platform)
QV_ENUM_PRINTER_IN(quillon)
QV_ENUM_PRINTER_IN(report)
QV_ENUM_PRINTER_IN(selection)
QV_ENUM_PRINTER_IN(shell)
QV_ENUM_PRINTER_IN(ui)
QV_ENUM_PRINTER_IN(warehouse)
QV_ENUM_PRINTER_IN(warehouse::lists)
QV_ENUM_PRINTER_IN(waybill)
QV_ENUM_PRINTER_IN(waybill::carriers)
QV_ENUM_PRINTER_IN(xlsreader)
#undef QV_ENUM_PRINTER_IN
