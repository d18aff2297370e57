/*
 * Reads an integer from the front of a text in one pass: blanks, then a sign or a hexadecimal
 * prefix, then digits gathered in an unsigned value.
 */
#include "LenientInteger.h"

#include "StrUtils.h"

namespace platform {

std::int32_t ReadLenientInteger(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && text[at] == ' ') {
        ++at;
    }
    bool negative = false;
    bool hex = false;
    if (at < text.size()) {
        const char first = text[at];
        if (first == '-' || first == '+') {
            negative = first == '-';
            ++at;
        } else if (first == '$' || first == 'x' || first == 'X') {
            hex = true;
            ++at;
        } else if (first == '0' && at + 1 < text.size() &&
                   (text[at + 1] == 'x' || text[at + 1] == 'X')) {
            hex = true;
            at += 2;
        }
    }
    // The value before a further digit stays at most this, so that the digit cannot carry
    // the value out of 32 bits.
    const std::uint32_t base = hex ? 16 : 10;
    const std::uint32_t limit = hex ? 0x0FFFFFFFu : 214748364u;
    std::uint32_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        const int digit = hex ? HexDigitValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        // Tested before the digit is added. "2147483649" passes with 214748364 exactly at the
        // limit and wraps to -2147483647.
        if (digit < 0 || value > limit) {
            return static_cast<std::int32_t>(value);
        }
        value = value * base + static_cast<std::uint32_t>(digit);
    }
    // Negating in unsigned arithmetic wraps, where a signed negation could overflow.
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

} // namespace platform
