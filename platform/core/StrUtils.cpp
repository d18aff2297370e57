/*
 * Works on text as raw bytes, independent of locale: cutting UTF-8 by characters, ASCII-only case
 * handling, trimming, quoting, and converting numbers both ways. Cutting walks the text through
 * one sequence check that yields at least 1, so malformed input still moves forward. Parsing
 * shares one template that accepts a number only if it uses up the whole text. No state is kept
 * between calls.
 */
#include "StrUtils.h"

#include <charconv>

namespace platform {

namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 1 when it is not one.
std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    // Bytes 80 to C1 and F5 to FF cannot lead a sequence, so they count as single bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 1;
    }
    // A sequence cut off by the end of the text counts byte by byte; this also keeps the reads
    // below in bounds.
    if (i + length > text.size()) {
        return 1;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            return 1;
        }
    }
    // In range, since length is at least 2 here.
    const auto second = static_cast<unsigned char>(text[i + 1]);
    // Overlong forms, surrogates and code points above U+10FFFF are not characters.
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
        return 1;
    }
    return length;
}

} // namespace

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxCodePoints) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < maxCodePoints && i < text.size(); ++n) {
        const auto c = static_cast<unsigned char>(text[i]);
        // With a limit of 2, "a" followed by C3 A9 gives 1 + 2 = 3 bytes; a lone C3 would advance
        // by 1.
        i += c < 0x80 ? 1 : SequenceLength(text, i);
    }
    return i;
}

std::string Utf8Left(std::string_view text, std::size_t maxCodePoints) {
    return std::string(text.substr(0, Utf8PrefixBytes(text, maxCodePoints)));
}

std::string AsciiUpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') {
            x = static_cast<char>(x - 'a' + 'A');
        }
        if (y >= 'a' && y <= 'z') {
            y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y) {
            return false;
        }
    }
    return true;
}

void AppendInteger(std::string& out, std::int64_t value, int minDigits) {
    // Filled from the end, then appended at once.
    char digits[24];
    char* const end = digits + sizeof digits;
    char* p = end;
    // Negating in unsigned arithmetic keeps the smallest int64 value defined, as its magnitude
    // does not fit in int64.
    std::uint64_t rest =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // Runs at least once, so zero gives "0".
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    // Stops with one byte left for the sign, so padding reaches 23 digits at most. For -7 and
    // minDigits 3: "7", "007", then "-007".
    while (end - p < minDigits && p > digits + 1) {
        *--p = '0';
    }
    if (value < 0) {
        *--p = '-';
    }
    out.append(p, end);
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted.append(text);
    quoted += '"';
    return quoted;
}

std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and be
    // trimmed as blanks.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32) {
        --end;
    }
    return text.substr(begin, end - begin);
}

namespace {

template <class T> std::optional<T> ParseWhole(std::string_view text) {
    // from_chars takes a minus sign but not a plus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects empty text, a lone "+", out-of-range values and leftovers: "12x" stops at the x,
    // short of the end.
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int64_t> ParseInt64(std::string_view text) {
    return ParseWhole<std::int64_t>(text);
}

std::optional<double> ParseDouble(std::string_view text) {
    return ParseWhole<double>(text);
}

} // namespace platform
