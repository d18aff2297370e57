#include "DateUtils.h"

#include <cmath>
#include <ctime>

namespace platform {

namespace {

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

// Days from 1970-01-01 to a civil date and back (proleptic Gregorian).
std::int64_t DaysFromCivil(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy =
        (153 * static_cast<unsigned>(m + (m > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
}

// Milliseconds since 1970-01-01 00:00 to a date and time.
std::optional<TDateTimeParts> PartsFromUnixMs(std::int64_t ms) {
    constexpr std::int64_t kDay = 86400000;
    constexpr std::int64_t kLimit = 253402300800000; // 10000-01-01
    constexpr std::int64_t kFirst = -62135596800000; // 0001-01-01
    if (ms < kFirst || ms >= kLimit) {
        return std::nullopt;
    }
    std::int64_t days = ms / kDay;
    std::int64_t rest = ms % kDay;
    if (rest < 0) {
        rest += kDay;
        days -= 1;
    }
    TDateTimeParts parts;
    CivilFromDays(days, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(rest / 3600000);
    parts.minute = static_cast<int>(rest / 60000 % 60);
    parts.second = static_cast<int>(rest / 1000 % 60);
    parts.millisecond = static_cast<int>(rest % 1000);
    return parts;
}

bool Digits(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size()) {
        return false;
    }
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "HH:MM[:SS[.fff...]]" at the start of `text`; the length read goes to `used`.
bool ParseTimePrefix(std::string_view text, TDateTimeParts& parts, std::size_t& used) {
    if (!Digits(text, 0, 2, parts.hour) || text.size() < 5 || text[2] != ':' ||
        !Digits(text, 3, 2, parts.minute)) {
        return false;
    }
    used = 5;
    parts.second = 0;
    parts.millisecond = 0;
    if (used < text.size() && text[used] == ':') {
        if (!Digits(text, 6, 2, parts.second)) {
            return false;
        }
        used = 8;
        if (used < text.size() && text[used] == '.') {
            ++used;
            int scale = 100;
            const std::size_t start = used;
            while (used < text.size() && text[used] >= '0' && text[used] <= '9') {
                parts.millisecond += (text[used] - '0') * scale;
                scale /= 10;
                ++used;
            }
            if (used == start) {
                return false;
            }
        }
    }
    return parts.hour < 24 && parts.minute < 60 && parts.second < 60;
}

// A zone suffix "Z", "+HH", "+HH:MM", "+HHMM" (or "-"), as seconds east of UTC.
bool ParseZone(std::string_view text, int& offsetSeconds) {
    if (text == "Z" || text == "z") {
        offsetSeconds = 0;
        return true;
    }
    if (text.size() < 3 || (text[0] != '+' && text[0] != '-')) {
        return false;
    }
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    if (!Digits(text, 1, 2, hours)) {
        return false;
    }
    std::string_view rest = text.substr(3);
    if (!rest.empty() && rest.front() == ':') {
        rest.remove_prefix(1);
    }
    if (!rest.empty()) {
        if (!Digits(rest, 0, 2, minutes)) {
            return false;
        }
        rest.remove_prefix(2);
        if (!rest.empty() && rest.front() == ':') {
            rest.remove_prefix(1);
        }
        if (!rest.empty()) {
            if (rest.size() != 2 || !Digits(rest, 0, 2, seconds)) {
                return false;
            }
        }
    }
    offsetSeconds = (hours * 3600 + minutes * 60 + seconds) * (text[0] == '-' ? -1 : 1);
    return hours < 24 && minutes < 60 && seconds < 60;
}

// The local date and time of a UTC one given with its zone's offset.
std::optional<TDateTimeParts> LocalFromZoned(TDateTimeParts parts, int offsetSeconds) {
    const std::int64_t utcSeconds = DaysFromCivil(parts.year, parts.month, parts.day) * 86400 +
                                    parts.hour * 3600 + parts.minute * 60 + parts.second -
                                    offsetSeconds;
    const auto seconds = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        return std::nullopt;
    }
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    if (!IsValidDate(parts.year, parts.month, parts.day)) {
        return std::nullopt;
    }
    return parts;
}

} // namespace

std::optional<TDateTimeParts> PartsFromUnixSeconds(std::int64_t seconds) {
    if (seconds < -62135596800 || seconds >= 253402300800) {
        return std::nullopt;
    }
    return PartsFromUnixMs(seconds * 1000);
}

std::optional<TDateTimeParts> PartsFromJulianDay(double julianDay) {
    if (!std::isfinite(julianDay)) {
        return std::nullopt;
    }
    const double ms = std::round((julianDay - 2440587.5) * 86400000.0);
    if (ms < -6.3e13 || ms > 2.6e14) {
        return std::nullopt;
    }
    return PartsFromUnixMs(static_cast<std::int64_t>(ms));
}

std::optional<TDateTimeParts> ParseIsoTime(std::string_view text) {
    TDateTimeParts parts;
    std::size_t used = 0;
    if (!ParseTimePrefix(text, parts, used) || used != text.size()) {
        return std::nullopt;
    }
    return parts;
}

std::optional<TDateTimeParts> ParseIsoDateTime(std::string_view text) {
    TDateTimeParts parts;
    if (text.size() < 10 || !Digits(text, 0, 4, parts.year) || text[4] != '-' ||
        !Digits(text, 5, 2, parts.month) || text[7] != '-' || !Digits(text, 8, 2, parts.day) ||
        !IsValidDate(parts.year, parts.month, parts.day)) {
        return std::nullopt;
    }
    parts.hour = parts.minute = parts.second = parts.millisecond = 0;
    std::string_view rest = text.substr(10);
    if (rest.empty()) {
        return parts;
    }
    if (rest.front() != ' ' && rest.front() != 'T') {
        return std::nullopt;
    }
    rest.remove_prefix(1);
    std::size_t used = 0;
    if (!ParseTimePrefix(rest, parts, used)) {
        return std::nullopt;
    }
    rest.remove_prefix(used);
    if (rest.empty()) {
        return parts;
    }
    int offset = 0;
    if (!ParseZone(rest, offset)) {
        return std::nullopt;
    }
    return LocalFromZoned(parts, offset);
}

} // namespace platform
