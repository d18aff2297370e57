#include "FormatSettings.h"

#include "StrUtils.h"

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
        DecimalSeparator.assign(1, '.');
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
    std::string out;
    AppendShortDate(out, value);
    return out;
}

std::string TFormatSettings::FormatLongTime(const TDateTimeParts& value) const {
    std::string out;
    AppendLongTime(out, value);
    return out;
}

std::string TFormatSettings::FormatDateTime(const TDateTimeParts& value) const {
    std::string out;
    AppendDateTime(out, value);
    return out;
}

std::string TFormatSettings::FormatPattern(std::string_view pattern,
                                           const TDateTimeParts& value) const {
    std::string out;
    AppendPattern(out, pattern, value);
    return out;
}

std::string TFormatSettings::FloatToStr(double value) const {
    std::string out;
    AppendFloat(out, value);
    return out;
}

std::string TFormatSettings::DecimalToStr(std::string_view plainDecimal) const {
    std::string out;
    AppendDecimal(out, plainDecimal);
    return out;
}

void TFormatSettings::AppendShortDate(std::string& out, const TDateTimeParts& value) const {
    AppendPattern(out, ShortDateFormat, value);
}

void TFormatSettings::AppendLongTime(std::string& out, const TDateTimeParts& value) const {
    out += Strftime(timePattern_.c_str(), value);
}

void TFormatSettings::AppendDateTime(std::string& out, const TDateTimeParts& value) const {
    AppendShortDate(out, value);
    if (value.HasTimeOfDay()) {
        out += ' ';
        AppendLongTime(out, value);
    }
}

std::size_t TFormatSettings::AppendQuoted(std::string& out, std::string_view pattern,
                                          std::size_t at) {
    const char quote = pattern[at];
    const std::size_t end = pattern.find(quote, at + 1);
    const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
    out.append(pattern.substr(at + 1, stop - at - 1));
    return stop == pattern.size() ? stop : stop + 1;
}

bool TFormatSettings::AppendField(std::string& out, char letter, std::size_t count, bool afterHour,
                                  const TDateTimeParts& value) const {
    const int width = count >= 2 ? 2 : 1;
    switch (letter) {
    case 'y':
        if (count <= 2) {
            AppendInteger(out, value.year % 100, 2);
        } else {
            AppendInteger(out, value.year, 4);
        }
        return true;
    case 'm':
        if (afterHour) {
            AppendInteger(out, value.minute, width);
        } else if (count <= 2) {
            AppendInteger(out, value.month, width);
        } else {
            out += Strftime(count == 3 ? "%b" : "%B", value);
        }
        return true;
    case 'd':
        if (count <= 2) {
            AppendInteger(out, value.day, width);
        } else {
            out += Strftime(count == 3 ? "%a" : "%A", value);
        }
        return true;
    case 'h':
        AppendInteger(out, value.hour, width);
        return true;
    case 'n':
        AppendInteger(out, value.minute, width);
        return true;
    case 's':
        AppendInteger(out, value.second, width);
        return true;
    case 'z':
        AppendInteger(out, value.millisecond, count < 3 ? 1 : 3);
        return true;
    default:
        return false;
    }
}

void TFormatSettings::AppendPattern(std::string& out, std::string_view pattern,
                                    const TDateTimeParts& value) const {
    bool lastWasHour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '"' || c == '\'') {
            i = AppendQuoted(out, pattern, i);
            continue;
        }
        if (c == '/') {
            out += DateSeparator;
            ++i;
            continue;
        }
        // A run of one letter, either case, is one field ("mm" after an hour is minutes).
        const char lower = static_cast<char>(c | 0x20);
        std::size_t n = 0;
        if (lower >= 'a' && lower <= 'z') {
            while (i + n < pattern.size() && (pattern[i + n] | 0x20) == lower) {
                ++n;
            }
        }
        if (n == 0 || !AppendField(out, lower, n, lastWasHour, value)) {
            out += c;
            i += 1;
            lastWasHour = false;
            continue;
        }
        lastWasHour = lower == 'h';
        i += n;
    }
}

void TFormatSettings::AppendFloat(std::string& out, double value) const {
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    if (value == 0) {
        out += '0';
        return;
    }
    if (!AppendShortestFixed(out, value)) {
        AppendFifteenDigits(out, value);
    }
}

bool TFormatSettings::AppendShortestFixed(std::string& out, double value) const {
    // Most values of a table print in plain notation: the shortest fixed form that reads back
    // as the same value is the answer whenever it has at most fifteen significant digits.
    const double magnitude = std::fabs(value);
    if (magnitude < 1e-5 || magnitude >= 1e15) {
        return false;
    }
    char fixed[48];
    const auto written =
        std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed);
    if (written.ec != std::errc()) {
        return false;
    }
    std::size_t significant = 0;
    bool leading = true;
    for (const char* q = fixed; q < written.ptr; ++q) {
        if (*q >= '1' && *q <= '9') {
            leading = false;
        }
        if (*q >= '0' && *q <= '9' && !leading) {
            ++significant;
        }
    }
    if (significant > 15) {
        return false;
    }
    const std::string_view text(fixed, static_cast<std::size_t>(written.ptr - fixed));
    const std::size_t point = text.find('.');
    out.append(text.substr(0, point));
    if (point != std::string_view::npos) {
        out += DecimalSeparator;
        out.append(text.substr(point + 1));
    }
    return true;
}

namespace {

// A value rounded once to at most fifteen significant digits: its sign, its digits without
// trailing zeros, and the power of ten of the first digit.
struct TFifteenDigits {
    bool negative = false;
    char digits[20] = {};
    std::size_t count = 0;
    int exponent = 0;

    std::string_view Digits() const { return {digits, count}; }
};

TFifteenDigits FifteenDigits(double value) {
    // d.dddddddddddddde[+-]x. The shortest form that reads back as the same value is the same
    // digits whenever it has at most fifteen, and is much cheaper to make.
    char buffer[40];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::size_t significant = 0;
    for (const char* q = buffer; q < result.ptr && *q != 'e'; ++q) {
        significant += *q >= '0' && *q <= '9' ? 1 : 0;
    }
    if (significant > 15) {
        result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    }
    TFifteenDigits number;
    const char* p = buffer;
    if (*p == '-') {
        number.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            number.digits[number.count++] = *p;
        }
    }
    while (number.count > 1 && number.digits[number.count - 1] == '0') {
        --number.count;
    }
    const char* e = p + 1;
    if (*e == '+') {
        ++e;
    }
    std::from_chars(e, result.ptr, number.exponent);
    return number;
}

} // namespace

void TFormatSettings::AppendFifteenDigits(std::string& out, double value) const {
    const TFifteenDigits number = FifteenDigits(value);
    if (number.negative) {
        out += '-';
    }
    const std::string_view kept = number.Digits();
    const int exponent = number.exponent;
    if (exponent >= -5 && exponent < 15) {
        // Plain notation.
        if (exponent >= 0) {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            if (kept.size() <= whole) {
                out.append(kept);
                out.append(whole - kept.size(), '0');
            } else {
                out.append(kept.substr(0, whole));
                out += DecimalSeparator;
                out.append(kept.substr(whole));
            }
        } else {
            out += '0';
            out += DecimalSeparator;
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out.append(kept);
        }
        return;
    }
    out += kept.front();
    if (kept.size() > 1) {
        out += DecimalSeparator;
        out.append(kept.substr(1));
    }
    out += 'E';
    AppendInteger(out, exponent);
}

void TFormatSettings::AppendDecimal(std::string& out, std::string_view plainDecimal) const {
    for (char c : plainDecimal) {
        if (c == '.') {
            out += DecimalSeparator;
        } else {
            out += c;
        }
    }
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
