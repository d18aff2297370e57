#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Length in bytes of the first `maxCodePoints` characters of UTF-8 text. A byte that does not
// start a valid sequence counts as one character, so any byte string can be cut safely.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxCodePoints);

// The first `maxCodePoints` characters, never cut inside one.
std::string Utf8Left(std::string_view text, std::size_t maxCodePoints);

// Upper-cases a to z only; every other byte (accented letters included) stays.
std::string AsciiUpperCase(std::string_view text);

// Equal ignoring the case of ASCII letters.
bool SameTextAscii(std::string_view a, std::string_view b);

// Appends a whole number in decimal: "-" before a negative one, then at least `minDigits`
// digits, zeros in front.
void AppendInteger(std::string& out, std::int64_t value, int minDigits = 1);

// The text between double quotes, as messages name a file, an alias or a table.
std::string Quoted(std::string_view text);

// Without the leading and trailing bytes of code 0 to 32.
std::string_view Trim(std::string_view text);

// A whole text read as a number (an optional sign, nothing else around it); nothing when it
// is not one. Floating-point texts may also be "NaN", "Infinity" or "-Infinity".
std::optional<std::int64_t> ParseInt64(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

// The value of a hexadecimal digit, or -1.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace platform
