#include "FormatSettings.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <ctime>
#include <langinfo.h>
#include <locale.h>

namespace platform {

namespace {

// The environment's time and numeric categories, each falling back to "C" when the locale it
// names is not installed.
std::shared_ptr<__locale_struct> EnvironmentLocale() {
    locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    for (int mask : {LC_TIME_MASK, LC_NUMERIC_MASK}) {
        if (locale_t next = ::newlocale(mask, "", locale); next != static_cast<locale_t>(nullptr)) {
            locale = next;
        }
    }
    return {locale, [](locale_t l) {
                if (l != static_cast<locale_t>(nullptr)) {
                    ::freelocale(l);
                }
            }};
}

std::string TwoDigits(int value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

std::string Padded(int value, std::size_t width) {
    std::string text = std::to_string(value);
    while (text.size() < width) {
        text.insert(text.begin(), '0');
    }
    return text;
}

std::tm ToTm(const TDateTimeParts& value) {
    std::tm tm{};
    tm.tm_year = value.year - 1900;
    tm.tm_mon = value.month - 1;
    tm.tm_mday = value.day;
    tm.tm_hour = value.hour;
    tm.tm_min = value.minute;
    tm.tm_sec = value.second;
    // Day of the week, for patterns that name it (Sakamoto's rule).
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    int y = value.year - (value.month < 3 ? 1 : 0);
    const int month = value.month >= 1 && value.month <= 12 ? value.month : 1;
    tm.tm_wday = ((y + y / 4 - y / 100 + y / 400 + offsets[month - 1] + value.day) % 7 + 7) % 7;
    return tm;
}

std::string LangInfo(nl_item item, locale_t locale) {
    const char* text = ::nl_langinfo_l(item, locale);
    return text != nullptr ? text : "";
}

// The locale's D_FMT (strftime) told in the class library's pattern language.
std::string DatePatternFromStrftime(std::string_view format, char& separator) {
    std::string pattern;
    separator = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            const char c = format[i];
            if (c == '/' || c == '.' || c == '-') {
                if (separator == 0) {
                    separator = c;
                }
                pattern += c == separator ? '/' : c;
            } else {
                pattern += '"';
                pattern += c;
                pattern += '"';
            }
            continue;
        }
        char spec = format[++i];
        if (spec == 'E' || spec == 'O') {
            if (i + 1 == format.size()) {
                break;
            }
            spec = format[++i];
        }
        switch (spec) {
        case 'd':
            pattern += "dd";
            break;
        case 'e':
            pattern += "d";
            break;
        case 'm':
            pattern += "mm";
            break;
        case 'b':
        case 'h':
            pattern += "mmm";
            break;
        case 'B':
            pattern += "mmmm";
            break;
        case 'y':
            pattern += "yy";
            break;
        case 'Y':
            pattern += "yyyy";
            break;
        case 'a':
            pattern += "ddd";
            break;
        case 'A':
            pattern += "dddd";
            break;
        case 'F':
            pattern += "yyyy-mm-dd";
            break;
        case 'D':
            pattern += "mm/dd/yy";
            if (separator == 0) {
                separator = '/';
            }
            break;
        default:
            break;
        }
    }
    if (separator == 0) {
        separator = '/';
    }
    return pattern;
}

} // namespace

TFormatSettings::TFormatSettings()
    : locale_(::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)), [](locale_t l) {
          if (l != static_cast<locale_t>(nullptr)) {
              ::freelocale(l);
          }
      }) {
    ShortDateFormat = LongDateFormat = "mm/dd/yy";
}

void TFormatSettings::LoadFromEnvironment() {
    locale_ = EnvironmentLocale();
    timePattern_ = LangInfo(T_FMT, locale_.get());
    if (timePattern_.empty()) {
        timePattern_ = "%H:%M:%S";
    }
    ShortDateFormat = DatePatternFromStrftime(LangInfo(D_FMT, locale_.get()), DateSeparator);
    LongDateFormat = ShortDateFormat;
    DecimalSeparator = LangInfo(RADIXCHAR, locale_.get());
    if (DecimalSeparator.empty()) {
        DecimalSeparator = ".";
    }
}

std::string TFormatSettings::Strftime(const char* pattern, const TDateTimeParts& value) const {
    if (locale_ == nullptr) {
        return {};
    }
    const std::tm tm = ToTm(value);
    char buffer[256];
    const std::size_t n = ::strftime_l(buffer, sizeof buffer, pattern, &tm, locale_.get());
    return std::string(buffer, n);
}

std::string TFormatSettings::FormatShortDate(const TDateTimeParts& value) const {
    return FormatPattern(ShortDateFormat, value);
}

std::string TFormatSettings::FormatLongTime(const TDateTimeParts& value) const {
    return Strftime(timePattern_.c_str(), value);
}

std::string TFormatSettings::FormatDateTime(const TDateTimeParts& value) const {
    std::string text = FormatShortDate(value);
    if (value.HasTimeOfDay()) {
        text += ' ';
        text += FormatLongTime(value);
    }
    return text;
}

std::string TFormatSettings::FormatPattern(std::string_view pattern, const TDateTimeParts& value) const {
    std::string out;
    bool lastWasHour = false;
    std::size_t i = 0;
    auto runOf = [&](char c) {
        std::size_t n = 0;
        while (i + n < pattern.size() && (pattern[i + n] | 0x20) == c) {
            ++n;
        }
        return n;
    };
    while (i < pattern.size()) {
        const char c = pattern[i];
        const char lower = static_cast<char>(c | 0x20);
        if (c == '"' || c == '\'') {
            const std::size_t end = pattern.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop == pattern.size() ? stop : stop + 1;
            continue;
        }
        if (c == '/') {
            out += DateSeparator;
            ++i;
            continue;
        }
        const std::size_t n = (lower >= 'a' && lower <= 'z') ? runOf(lower) : 0;
        switch (n == 0 ? '\0' : lower) {
        case 'y':
            out += n <= 2 ? TwoDigits(value.year % 100) : Padded(value.year, 4);
            break;
        case 'm':
            if (lastWasHour) {
                out += n == 1 ? std::to_string(value.minute) : TwoDigits(value.minute);
            } else if (n <= 2) {
                out += n == 1 ? std::to_string(value.month) : TwoDigits(value.month);
            } else {
                out += Strftime(n == 3 ? "%b" : "%B", value);
            }
            break;
        case 'd':
            if (n <= 2) {
                out += n == 1 ? std::to_string(value.day) : TwoDigits(value.day);
            } else {
                out += Strftime(n == 3 ? "%a" : "%A", value);
            }
            break;
        case 'h':
            out += n == 1 ? std::to_string(value.hour) : TwoDigits(value.hour);
            break;
        case 'n':
            out += n == 1 ? std::to_string(value.minute) : TwoDigits(value.minute);
            break;
        case 's':
            out += n == 1 ? std::to_string(value.second) : TwoDigits(value.second);
            break;
        case 'z':
            out += n < 3 ? std::to_string(value.millisecond) : Padded(value.millisecond, 3);
            break;
        default:
            out += c;
            i += 1;
            lastWasHour = false;
            continue;
        }
        lastWasHour = lower == 'h';
        i += n;
    }
    return out;
}

std::string TFormatSettings::FloatToStr(double value) const {
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    if (value == 0) {
        return "0";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::string sign;
    if (text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, ePos)) {
        if (c != '.') {
            digits += c;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(ePos + 1);
    if (!exponentText.empty() && exponentText.front() == '+') {
        exponentText.remove_prefix(1);
    }
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    std::string out = sign;
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                out += digits + std::string(whole - digits.size(), '0');
            } else {
                out += digits.substr(0, whole) + DecimalSeparator + digits.substr(whole);
            }
        } else {
            out += "0" + DecimalSeparator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        }
        return out;
    }
    out += digits.substr(0, 1);
    if (digits.size() > 1) {
        out += DecimalSeparator + digits.substr(1);
    }
    out += "E" + std::to_string(exponent);
    return out;
}

std::string TFormatSettings::DecimalToStr(std::string_view plainDecimal) const {
    std::string out;
    out.reserve(plainDecimal.size() + DecimalSeparator.size());
    for (char c : plainDecimal) {
        if (c == '.') {
            out += DecimalSeparator;
        } else {
            out += c;
        }
    }
    return out;
}

bool IsPlainDecimal(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        text.remove_prefix(1);
    }
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

TFormatSettings& FormatSettings() {
    static TFormatSettings* settings = [] {
        auto* created = new TFormatSettings;
        created->LoadFromEnvironment();
        return created;
    }();
    return *settings;
}

} // namespace platform
