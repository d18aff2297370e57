#pragma once

#include <cstddef>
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

// Without the leading and trailing bytes of code 0 to 32.
std::string_view Trim(std::string_view text);

} // namespace platform
