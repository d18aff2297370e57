/*
 * Turns dates, times and numbers into text under one set of user settings. LoadFromEnvironment
 * builds a private locale object first, then reads from it the time pattern, the date pattern
 * (translated from strftime notation) and the decimal separator. Dates take two stages:
 * ParsePattern cuts a pattern into pieces, and AppendPieces writes them, turning to strftime for
 * month and day names. Floats go through up to three writers, from the cheapest to the most
 * general, until one accepts the value.
 */
#include "FormatSettings.h"

#include "StrUtils.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iterator>
#include <langinfo.h>
#include <locale.h>

namespace platform {

namespace {

// The environment's time and numeric categories, each falling back to "C" when the locale it
// names is not installed.
std::shared_ptr<__locale_struct> EnvironmentLocale() {
    locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    for (int mask : {LC_TIME_MASK, LC_NUMERIC_MASK}) {
        // On success newlocale takes over the base object passed in, so the old handle must be
        // neither used nor freed again; on failure the base is unchanged and keeps "C" for that
        // category.
        if (locale_t next = ::newlocale(mask, "", locale); next != static_cast<locale_t>(nullptr)) {
            locale = next;
        }
    }
    return {locale, [](locale_t l) {
                // shared_ptr runs its deleter even for a null pointer, hence the test.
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
    // January and February count with the year before, which puts the leap day at the end of the
    // counted year.
    int y = value.year - (value.month < 3 ? 1 : 0);
    // Keeps the table index in range for a month outside 1 to 12; tm_mon still has the month as
    // given.
    const int month = value.month >= 1 && value.month <= 12 ? value.month : 1;
    // For 15 March 2024: 2024 + 506 - 20 + 5 + 2 + 15 = 2532, and 2532 % 7 = 5, a Friday (0 is
    // Sunday). Adding 7 before the second remainder keeps a negative sum in 0 to 6.
    tm.tm_wday = ((y + y / 4 - y / 100 + y / 400 + offsets[month - 1] + value.day) % 7 + 7) % 7;
    return tm;
}

std::string LangInfo(nl_item item, locale_t locale) {
    const char* text = ::nl_langinfo_l(item, locale);
    return text != nullptr ? text : "";
}

// The locale's D_FMT (strftime) told in the class library's pattern language.
std::string DatePatternFromStrftime(std::string_view format, char& separator) {
    // With "%d.%m.%Y" the result is "dd/mm/yyyy" and the separator '.'; AppendPieces later puts
    // the '.' back where the '/' stands.
    std::string pattern;
    separator = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            const char c = format[i];
            // The first of these three marks becomes the separator. The same mark later on is
            // written as '/' too, while a different one is copied as it stands.
            if (c == '/' || c == '.' || c == '-') {
                if (separator == 0) {
                    separator = c;
                }
                pattern += c == separator ? '/' : c;
            } else {
                // Quoting keeps a literal letter from being read as a field: the "de" of "%d de
                // %B" would otherwise start with a day field.
                pattern += '"';
                pattern += c;
                pattern += '"';
            }
            continue;
        }
        char spec = format[++i];
        // The E and O modifiers are skipped, so "%Ey" is handled as "%y".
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

// Starts with a full "C" locale, so the object can format before LoadFromEnvironment is called;
// names then come out in English.
TFormatSettings::TFormatSettings()
    : locale_(::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)), [](locale_t l) {
          if (l != static_cast<locale_t>(nullptr)) {
              ::freelocale(l);
          }
      }) {
    ShortDateFormat = LongDateFormat = "mm/dd/yy";
}

void TFormatSettings::LoadFromEnvironment() {
    // The locale comes first, because the LangInfo calls below read through it. The cached pieces
    // of the short date need no reset: AppendShortDate compares formats on its next call.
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
    // strftime_l answers 0 when the text and its terminator do not fit, and the buffer is then
    // unspecified; taking n as the length gives an empty string instead of reading it.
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
    // ShortDateFormat is a public member that can be assigned directly, so this comparison is what
    // notices a change. The method is const but writes mutable members: calls on one object must
    // not overlap in different threads.
    if (shortDatePieces_.empty() || shortDateParsed_ != ShortDateFormat) {
        shortDatePieces_ = ParsePattern(ShortDateFormat);
        shortDateParsed_ = ShortDateFormat;
    }
    AppendPieces(out, shortDatePieces_, value);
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

// "yyyy-mm-dd" becomes five pieces: a y field of count 4, the text "-", an m field of count 2, the
// text "-" and a d field of count 2. No pattern is rejected.
std::vector<TFormatSettings::TPatternPiece>
TFormatSettings::ParsePattern(std::string_view pattern) {
    std::vector<TPatternPiece> pieces;
    const auto text = [&pieces](std::string_view piece) {
        if (pieces.empty() || pieces.back().kind != TPatternPiece::Kind::Text) {
            pieces.push_back({});
        }
        pieces.back().text.append(piece);
    };
    bool lastWasHour = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c == '"' || c == '\'') {
            // Quoted text, without its quotes; an unclosed quote runs to the end.
            const std::size_t end = pattern.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            text(pattern.substr(i + 1, stop - i - 1));
            // Steps over the closing quote; without one, i lands exactly on the end and the loop
            // stops.
            i = stop == pattern.size() ? stop : stop + 1;
            continue;
        }
        if (c == '/') {
            pieces.push_back({TPatternPiece::Kind::Separator, 0, 0, false, {}});
            ++i;
            continue;
        }
        // A run of one letter, either case, is one field.
        const char lower = static_cast<char>(c | 0x20);
        std::size_t n = 0;
        // Setting bit 0x20 also changes characters that are not letters ('[' becomes '{'), so the
        // range is tested after it; those keep n at 0.
        if (lower >= 'a' && lower <= 'z') {
            while (i + n < pattern.size() && (pattern[i + n] | 0x20) == lower) {
                ++n;
            }
        }
        if (n == 0 || std::string_view("ymdhnsz").find(lower) == std::string_view::npos) {
            text(pattern.substr(i, 1));
            i += 1;
            lastWasHour = false;
            continue;
        }
        pieces.push_back({TPatternPiece::Kind::Field, lower, n, lastWasHour, {}});
        lastWasHour = lower == 'h';
        i += n;
    }
    return pieces;
}

// Returns false for a field that is printed as a name, such as a month of three letters or more;
// number and digits are then not for use, and AppendField asks strftime.
bool TFormatSettings::TPatternPiece::Number(const TDateTimeParts& value, int& number,
                                            int& digits) const {
    digits = count >= 2 ? 2 : 1;
    switch (letter) {
    case 'y':
        number = count <= 2 ? value.year % 100 : value.year;
        digits = count <= 2 ? 2 : 4;
        return true;
    case 'm':
        number = afterHour ? value.minute : value.month;
        return afterHour || count <= 2;
    case 'd':
        number = value.day;
        return count <= 2;
    case 'h':
        number = value.hour;
        return true;
    case 'n':
        number = value.minute;
        return true;
    case 's':
        number = value.second;
        return true;
    case 'z':
        number = value.millisecond;
        // 7 milliseconds print as "7" for "z" or "zz" and as "007" from "zzz" on.
        digits = count < 3 ? 1 : 3;
        return true;
    default:
        return false;
    }
}

// The slower way, which AppendPieces takes for names and for numbers that its buffer has no room
// for or that lie outside 0 to 9999.
void TFormatSettings::AppendField(std::string& out, const TPatternPiece& field,
                                  const TDateTimeParts& value) const {
    int number = 0;
    int digits = 0;
    if (field.Number(value, number, digits)) {
        AppendInteger(out, number, digits);
    } else if (field.letter == 'm') {
        out += Strftime(field.count == 3 ? "%b" : "%B", value);
    } else if (field.letter == 'd') {
        out += Strftime(field.count == 3 ? "%a" : "%A", value);
    }
}

namespace {

// Writes 0 to 9999 with at least `digits` (at most 4) digits; answers how many it wrote.
std::size_t WriteSmallNumber(char* at, int number, int digits) {
    int n = number >= 1000 ? 4 : number >= 100 ? 3 : number >= 10 ? 2 : 1;
    // Pads with zeros: 7 with two digits takes two places, filled from the right as "07". No
    // terminator is written.
    n = std::max(n, digits);
    for (int i = n - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + number % 10);
        number /= 10;
    }
    return static_cast<std::size_t>(n);
}

} // namespace

void TFormatSettings::AppendPieces(std::string& out, const std::vector<TPatternPiece>& pieces,
                                   const TDateTimeParts& value) const {
    // Gathered on the stack and appended at once: an export writes dates by the million.
    char gathered[64];
    std::size_t size = 0;
    const auto flush = [&] {
        out.append(gathered, size);
        size = 0;
    };
    for (const TPatternPiece& piece : pieces) {
        const std::size_t room = sizeof gathered - size;
        int number = 0;
        int digits = 0;
        switch (piece.kind) {
        case TPatternPiece::Kind::Text:
            // Text longer than the free room goes straight to out, but what was gathered must be
            // flushed before it to keep the order.
            if (piece.text.size() <= room) {
                std::memcpy(gathered + size, piece.text.data(), piece.text.size());
                size += piece.text.size();
            } else {
                flush();
                out += piece.text;
            }
            break;
        case TPatternPiece::Kind::Separator:
            if (room == 0) {
                flush();
            }
            // Read at writing time and not stored in the pieces, so a changed DateSeparator takes
            // effect without parsing again.
            gathered[size++] = DateSeparator;
            break;
        case TPatternPiece::Kind::Field:
            // WriteSmallNumber may write four characters and handles 0 to 9999 alone, hence the
            // tests on room and range.
            if (room >= 4 && piece.Number(value, number, digits) && number >= 0 && number <= 9999) {
                size += WriteSmallNumber(gathered + size, number, digits);
            } else {
                flush();
                AppendField(out, piece, value);
            }
            break;
        }
    }
    flush();
}

void TFormatSettings::AppendPattern(std::string& out, std::string_view pattern,
                                    const TDateTimeParts& value) const {
    AppendPieces(out, ParsePattern(pattern), value);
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
    // Negative zero equals 0 too, and so prints without a sign.
    if (value == 0) {
        out += '0';
        return;
    }
    // A writer that returns false has left out untouched, so the next one can start from the same
    // place.
    if (!AppendFewDecimals(out, value) && !AppendShortestFixed(out, value)) {
        AppendFifteenDigits(out, value);
    }
}

bool TFormatSettings::AppendFewDecimals(std::string& out, double value) const {
    // value × 10^k is then a whole number below 1E15 that reads back as the value. Below 1E15
    // at most one number of k decimals reads back as the value, so it is the shortest form
    // unless a form of fewer decimals was missed, which shows as a last digit 0.
    static constexpr double kPowers[] = {1, 10, 100, 1000, 10000};
    for (std::size_t k = 0; k < std::size(kPowers); ++k) {
        const double scaled = value * kPowers[k];
        // Below 1E15 a whole number is exact in a double and fits std::int64_t. A larger k only
        // makes the product bigger, so giving up here is final.
        if (!(std::fabs(scaled) < 1e15)) {
            return false;
        }
        if (scaled != std::trunc(scaled)) {
            continue;
        }
        const auto whole = static_cast<std::int64_t>(scaled);
        // Dividing back shows whether rounding in the product turned a near miss into a whole
        // number.
        if (static_cast<double>(whole) / kPowers[k] != value || (k > 0 && whole % 10 == 0)) {
            return false;
        }
        char digits[24];
        const auto written =
            std::to_chars(digits, digits + sizeof digits, whole < 0 ? -whole : whole);
        std::string_view text(digits, static_cast<std::size_t>(written.ptr - digits));
        if (whole < 0) {
            out += '-';
        }
        if (k == 0) {
            out.append(text);
            return true;
        }
        // 0.05 gives k = 2 and the digit "5": a zero, the separator, one more zero, then the 5.
        if (text.size() <= k) {
            out += '0';
            out += DecimalSeparator;
            out.append(k - text.size(), '0');
            out.append(text);
            return true;
        }
        // 12.5 gives k = 1 and "125", split one digit from the end into "12" and "5".
        out.append(text.substr(0, text.size() - k));
        out += DecimalSeparator;
        out.append(text.substr(text.size() - k));
        return true;
    }
    return false;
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
        // Zeros before the first nonzero digit do not count: 0.00123 has three significant digits.
        if (*q >= '1' && *q <= '9') {
            leading = false;
        }
        if (*q >= '0' && *q <= '9' && !leading) {
            ++significant;
        }
    }
    // The sum 0.1 + 0.2 needs 0.30000000000000004 to read back, seventeen digits;
    // AppendFifteenDigits then rounds it to 0.3.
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

    // A view into this object, valid as long as the object lives.
    std::string_view Digits() const { return {digits, count}; }
};

// The value must be finite: the loop that collects digits runs up to the 'e', which the text of an
// infinity or NaN lacks. AppendFloat answers those beforehand.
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
    // One digit before the point and fourteen after it make fifteen. The double itself is
    // converted again, not its shortest text, which would round twice.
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
    // At least one digit stays, since AppendFifteenDigits reads the first one with front().
    while (number.count > 1 && number.digits[number.count - 1] == '0') {
        --number.count;
    }
    const char* e = p + 1;
    // from_chars accepts a '-' but no '+'. "1.5e+20" ends as digits "15" and exponent 20.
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
    // Tested on the rounded exponent: 999999999999999.9 rounds up to 1 with exponent 15 and is
    // printed as "1E15".
    if (exponent >= -5 && exponent < 15) {
        // Plain notation.
        if (exponent >= 0) {
            // The number of digits before the point. Digits "12345" with exponent 3 split into
            // "1234" and "5"; digits "15" with exponent 3 are filled up to "1500".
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
            // Digits "25" with exponent -3 need two zeros after the point: 0.0025.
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
            // The separator is a string because a locale may use more than one byte for it. Other
            // characters pass through unchecked.
            out += DecimalSeparator;
        } else {
            out += c;
        }
    }
}

// The point may come first or last: "5.", ".5" and "+1" pass, while "", "-", ".", "1.2.3" and
// "1e5" do not.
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

// The first call creates the object and loads the locale, once even with several threads. It is
// never deleted, so code that runs during program exit can still use it.
TFormatSettings& FormatSettings() {
    static TFormatSettings* settings = [] {
        auto* created = new TFormatSettings;
        created->LoadFromEnvironment();
        return created;
    }();
    return *settings;
}

} // namespace platform
