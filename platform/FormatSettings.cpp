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

// Appends a non-negative number with at least `width` digits.
void AppendNumber(std::string& out, int value, int width) {
    // Filled from the end, then appended at once.
    char digits[16];
    char* end = digits + sizeof digits;
    char* p = end;
    unsigned rest = value < 0 ? 0u : static_cast<unsigned>(value);
    do {
        *--p = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && p > digits);
    while (end - p < width && p > digits) {
        *--p = '0';
    }
    out.append(p, end);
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

void TFormatSettings::AppendPattern(std::string& out, std::string_view pattern,
                                    const TDateTimeParts& value) const {
    bool lastWasHour = false;
    std::size_t i = 0;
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
        std::size_t n = 0;
        if (lower >= 'a' && lower <= 'z') {
            while (i + n < pattern.size() && (pattern[i + n] | 0x20) == lower) {
                ++n;
            }
        }
        const int width = n >= 2 ? 2 : 1;
        switch (n == 0 ? '\0' : lower) {
        case 'y':
            if (n <= 2) {
                AppendNumber(out, value.year % 100, 2);
            } else {
                AppendNumber(out, value.year, 4);
            }
            break;
        case 'm':
            if (lastWasHour) {
                AppendNumber(out, value.minute, width);
            } else if (n <= 2) {
                AppendNumber(out, value.month, width);
            } else {
                out += Strftime(n == 3 ? "%b" : "%B", value);
            }
            break;
        case 'd':
            if (n <= 2) {
                AppendNumber(out, value.day, width);
            } else {
                out += Strftime(n == 3 ? "%a" : "%A", value);
            }
            break;
        case 'h':
            AppendNumber(out, value.hour, width);
            break;
        case 'n':
            AppendNumber(out, value.minute, width);
            break;
        case 's':
            AppendNumber(out, value.second, width);
            break;
        case 'z':
            AppendNumber(out, value.millisecond, n < 3 ? 1 : 3);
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
    // Most values of a table print in plain notation: the shortest fixed form that reads back
    // as the same value is the answer whenever it has at most fifteen significant digits.
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-5 && magnitude < 1e15) {
        char fixed[48];
        const auto written =
            std::to_chars(fixed, fixed + sizeof fixed, value, std::chars_format::fixed);
        if (written.ec == std::errc()) {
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
            if (significant <= 15) {
                const std::string_view text(fixed, static_cast<std::size_t>(written.ptr - fixed));
                const std::size_t point = text.find('.');
                out.append(text.substr(0, point));
                if (point != std::string_view::npos) {
                    out += DecimalSeparator;
                    out.append(text.substr(point + 1));
                }
                return;
            }
        }
    }
    // Fifteen significant digits, rounded once: d.dddddddddddddde[+-]x. The shortest form
    // that reads back as the same value is the same digits whenever it has at most fifteen,
    // and is much cheaper to make.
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
    const char* p = buffer;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    char digits[20];
    std::size_t count = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits[count++] = *p;
        }
    }
    while (count > 1 && digits[count - 1] == '0') {
        --count;
    }
    int exponent = 0;
    const char* e = p + 1;
    if (*e == '+') {
        ++e;
    }
    std::from_chars(e, result.ptr, exponent);

    const std::string_view kept(digits, count);
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const auto whole = static_cast<std::size_t>(exponent) + 1;
            if (count <= whole) {
                out.append(kept);
                out.append(whole - count, '0');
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
    if (count > 1) {
        out += DecimalSeparator;
        out.append(kept.substr(1));
    }
    out += 'E';
    char exponentText[8];
    const auto written = std::to_chars(exponentText, exponentText + sizeof exponentText, exponent);
    out.append(exponentText, written.ptr);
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
