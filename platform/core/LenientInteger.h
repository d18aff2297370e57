#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Reads a whole number the way the class library's run time reads one, taking what it can:
// - blanks (and only blanks) at the start are skipped;
// - a "-" or "+" may come next, followed by decimal digits;
// - without a sign, "$", "x", "X" or "0x"/"0X" starts a hexadecimal number;
// - the digits run to the end of the text, or stop at the first character that is not one;
// - read to the end, the number (negative after "-"); stopped early, the digits before the
//   stop without their sign; no digit at all, 0;
// - a decimal digit after a value above 214748364, or a hexadecimal one after a value above
//   $FFFFFFF, stops the reading; the digits read give their 32-bit pattern, so eight hex
//   digits from 8 up are negative and a decimal beyond the 32-bit range wraps.
// Nothing tells where the text went wrong: only the value is of use.
std::int32_t ReadLenientInteger(std::string_view text);

} // namespace platform
