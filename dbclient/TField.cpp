#include "TField.h"

#include "EffDatabaseError.h"
#include "FormatSettings.h"
#include "StrUtils.h"
#include "TffTable.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <optional>

namespace dbclient {

using platform::FormatSettings;
using platform::TDateTimeParts;

namespace {

void AppendInteger(std::int64_t value, std::string& out) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

bool ValidDate(int year, int month, int day) {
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

std::optional<TDateTimeParts> PartsFromNumber(const TffValue& value) {
    if (value.kind == TffValue::Kind::Integer) {
        // Unix time in seconds, as the engine's own date functions read it.
        if (value.integer < -62135596800 || value.integer >= 253402300800) {
            return std::nullopt;
        }
        return PartsFromUnixMs(value.integer * 1000);
    }
    if (value.kind == TffValue::Kind::Float && std::isfinite(value.real)) {
        // A Julian day number; day 2440587.5 began 1970-01-01.
        const double ms = std::round((value.real - 2440587.5) * 86400000.0);
        if (ms < -6.3e13 || ms > 2.6e14) {
            return std::nullopt;
        }
        return PartsFromUnixMs(static_cast<std::int64_t>(ms));
    }
    return std::nullopt;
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
bool ParseTime(std::string_view text, TDateTimeParts& parts, std::size_t& used) {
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

// An ISO 8601 date, with optional time ("T" or blank between) and zone. A value with a zone
// is an instant, shown in the user's local time.
std::optional<TDateTimeParts> ParseIsoDateTime(std::string_view text, bool allowTime) {
    TDateTimeParts parts;
    if (text.size() < 10 || !Digits(text, 0, 4, parts.year) || text[4] != '-' ||
        !Digits(text, 5, 2, parts.month) || text[7] != '-' || !Digits(text, 8, 2, parts.day) ||
        !ValidDate(parts.year, parts.month, parts.day)) {
        return std::nullopt;
    }
    parts.hour = parts.minute = parts.second = parts.millisecond = 0;
    std::string_view rest = text.substr(10);
    if (rest.empty()) {
        return parts;
    }
    if (!allowTime || (rest.front() != ' ' && rest.front() != 'T')) {
        return std::nullopt;
    }
    rest.remove_prefix(1);
    std::size_t used = 0;
    if (!ParseTime(rest, parts, used)) {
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
    const std::int64_t utcSeconds = DaysFromCivil(parts.year, parts.month, parts.day) * 86400 +
                                    parts.hour * 3600 + parts.minute * 60 + parts.second - offset;
    const auto seconds = static_cast<std::time_t>(utcSeconds);
    std::tm local{};
    if (::localtime_r(&seconds, &local) == nullptr) {
        return std::nullopt;
    }
    const int millisecond = parts.millisecond;
    parts.year = local.tm_year + 1900;
    parts.month = local.tm_mon + 1;
    parts.day = local.tm_mday;
    parts.hour = local.tm_hour;
    parts.minute = local.tm_min;
    parts.second = local.tm_sec;
    parts.millisecond = millisecond;
    if (!ValidDate(parts.year, parts.month, parts.day)) {
        return std::nullopt;
    }
    return parts;
}

std::string_view UpToNul(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    return nul == std::string_view::npos ? bytes : bytes.substr(0, nul);
}

void AppendNatural(const TffValue& value, std::string& out) {
    switch (value.kind) {
    case TffValue::Kind::Null:
        break;
    case TffValue::Kind::Integer:
        AppendInteger(value.integer, out);
        break;
    case TffValue::Kind::Float:
        FormatSettings().AppendFloat(out, value.real);
        break;
    case TffValue::Kind::Text:
    case TffValue::Kind::Blob:
        out.append(value.bytes);
        break;
    }
}

std::string Shown(const TffValue& value) {
    std::string text;
    AppendNatural(value, text);
    if (text.size() > 64) {
        text.resize(64);
        text += "...";
    }
    return text;
}

} // namespace

TField::TField(const TffTable& table, int index, std::string name, TFieldType type)
    : table_(table), index_(index), name_(std::move(name)), type_(type) {}

TffValue TField::CurrentValue() const {
    return table_.CurrentValue(index_);
}

bool TField::IsNull() const {
    return CurrentValue().kind == TffValue::Kind::Null;
}

std::string TField::AsString() const {
    std::string text;
    AppendText(text);
    return text;
}

void TField::AppendText(std::string& out) const {
    const TffValue value = CurrentValue();
    if (value.kind != TffValue::Kind::Null) {
        AppendValue(value, out);
    }
}

void TField::Mismatch(const TffValue& value, const char* expected) const {
    throw EDatabaseError("Table \"" + table_.TableName() + "\", field \"" + name_ + "\": \"" +
                         Shown(value) + "\" is not a valid " + expected);
}

void TStringField::AppendValue(const TffValue& value, std::string& out) const {
    if (value.kind == TffValue::Kind::Text || value.kind == TffValue::Kind::Blob) {
        out.append(UpToNul(value.bytes));
    } else {
        AppendNatural(value, out);
    }
}

void TIntegerField::AppendValue(const TffValue& value, std::string& out) const {
    switch (value.kind) {
    case TffValue::Kind::Integer:
        AppendInteger(value.integer, out);
        return;
    case TffValue::Kind::Float:
        if (std::isfinite(value.real) && value.real == std::trunc(value.real) &&
            std::fabs(value.real) < 9.2e18) {
            AppendInteger(static_cast<std::int64_t>(value.real), out);
            return;
        }
        break;
    case TffValue::Kind::Text:
        if (const auto parsed = platform::ParseInt64(value.bytes)) {
            AppendInteger(*parsed, out);
            return;
        }
        break;
    default:
        break;
    }
    Mismatch(value, "integer");
}

void TBooleanField::AppendValue(const TffValue& value, std::string& out) const {
    if (value.kind == TffValue::Kind::Integer) {
        out += value.integer != 0 ? "True" : "False";
        return;
    }
    if (value.kind == TffValue::Kind::Text) {
        for (const char* word : {"true", "t", "1"}) {
            if (platform::SameTextAscii(value.bytes, word)) {
                out += "True";
                return;
            }
        }
        for (const char* word : {"false", "f", "0"}) {
            if (platform::SameTextAscii(value.bytes, word)) {
                out += "False";
                return;
            }
        }
    }
    Mismatch(value, "Boolean");
}

void TFloatField::AppendValue(const TffValue& value, std::string& out) const {
    switch (value.kind) {
    case TffValue::Kind::Float:
        FormatSettings().AppendFloat(out, value.real);
        return;
    case TffValue::Kind::Integer:
        FormatSettings().AppendFloat(out, static_cast<double>(value.integer));
        return;
    case TffValue::Kind::Text:
        if (const auto parsed = platform::ParseDouble(value.bytes)) {
            FormatSettings().AppendFloat(out, *parsed);
            return;
        }
        break;
    default:
        break;
    }
    Mismatch(value, "floating-point number");
}

void TBCDField::AppendValue(const TffValue& value, std::string& out) const {
    switch (value.kind) {
    case TffValue::Kind::Integer:
        AppendInteger(value.integer, out);
        return;
    case TffValue::Kind::Float:
        FormatSettings().AppendFloat(out, value.real);
        return;
    case TffValue::Kind::Text:
        if (platform::IsPlainDecimal(value.bytes)) {
            FormatSettings().AppendDecimal(out, value.bytes);
            return;
        }
        if (value.bytes == "NaN") {
            out += "NAN";
            return;
        }
        if (value.bytes == "Infinity" || value.bytes == "-Infinity") {
            out += value.bytes.front() == '-' ? "-INF" : "INF";
            return;
        }
        break;
    default:
        break;
    }
    Mismatch(value, "decimal number");
}

TDateTimeParts TDateTimeField::Parts(const TffValue& value, const char* expected) const {
    std::optional<TDateTimeParts> parts;
    if (value.kind == TffValue::Kind::Text) {
        parts = ParseIsoDateTime(value.bytes, true);
    } else {
        parts = PartsFromNumber(value);
    }
    if (!parts) {
        Mismatch(value, expected);
    }
    return *parts;
}

void TDateTimeField::AppendValue(const TffValue& value, std::string& out) const {
    FormatSettings().AppendDateTime(out, Parts(value, "date and time"));
}

void TDateField::AppendValue(const TffValue& value, std::string& out) const {
    FormatSettings().AppendShortDate(out, Parts(value, "date"));
}

void TTimeField::AppendValue(const TffValue& value, std::string& out) const {
    TDateTimeParts parts;
    std::size_t used = 0;
    if (value.kind != TffValue::Kind::Text || !ParseTime(value.bytes, parts, used) ||
        used != value.bytes.size()) {
        Mismatch(value, "time");
    }
    FormatSettings().AppendLongTime(out, parts);
}

void TBytesField::AppendValue(const TffValue& value, std::string& out) const {
    AppendNatural(value, out);
}

void TVariantField::AppendValue(const TffValue& value, std::string& out) const {
    AppendNatural(value, out);
}

std::string_view TBlobField::AsBytes() const {
    const TffValue value = CurrentValue();
    if (value.kind == TffValue::Kind::Text || value.kind == TffValue::Kind::Blob) {
        return value.bytes;
    }
    if (value.kind == TffValue::Kind::Null) {
        return {};
    }
    // A number stored in a blob column: its text stands for its bytes.
    numberText_.clear();
    AppendNatural(value, numberText_);
    return numberText_;
}

void TBlobField::AppendValue(const TffValue& value, std::string& out) const {
    AppendNatural(value, out);
}

std::unique_ptr<TField> CreateField(const TffTable& table, int index, const TffFieldDef& def) {
    const auto make = [&](auto* tag) -> std::unique_ptr<TField> {
        using T = std::remove_pointer_t<decltype(tag)>;
        return std::make_unique<T>(table, index, def.Name, def.DataType);
    };
    switch (def.DataType) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
        return make(static_cast<TStringField*>(nullptr));
    case TFieldType::ftSmallint:
        return make(static_cast<TSmallintField*>(nullptr));
    case TFieldType::ftInteger:
        return make(static_cast<TIntegerField*>(nullptr));
    case TFieldType::ftWord:
        return make(static_cast<TWordField*>(nullptr));
    case TFieldType::ftLargeint:
        return make(static_cast<TLargeintField*>(nullptr));
    case TFieldType::ftAutoInc:
        return make(static_cast<TAutoIncField*>(nullptr));
    case TFieldType::ftBoolean:
        return make(static_cast<TBooleanField*>(nullptr));
    case TFieldType::ftFloat:
        return make(static_cast<TFloatField*>(nullptr));
    case TFieldType::ftCurrency:
        return make(static_cast<TCurrencyField*>(nullptr));
    case TFieldType::ftBCD:
        return make(static_cast<TBCDField*>(nullptr));
    case TFieldType::ftFMTBcd:
        return make(static_cast<TFMTBCDField*>(nullptr));
    case TFieldType::ftDate:
        return make(static_cast<TDateField*>(nullptr));
    case TFieldType::ftTime:
        return make(static_cast<TTimeField*>(nullptr));
    case TFieldType::ftDateTime:
        return make(static_cast<TDateTimeField*>(nullptr));
    case TFieldType::ftBytes:
        return make(static_cast<TBytesField*>(nullptr));
    case TFieldType::ftVarBytes:
        return make(static_cast<TVarBytesField*>(nullptr));
    case TFieldType::ftBlob:
        return make(static_cast<TBlobField*>(nullptr));
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
        return make(static_cast<TMemoField*>(nullptr));
    case TFieldType::ftGraphic:
        return make(static_cast<TGraphicField*>(nullptr));
    case TFieldType::ftVariant:
        return make(static_cast<TVariantField*>(nullptr));
    }
    return make(static_cast<TVariantField*>(nullptr));
}

} // namespace dbclient
