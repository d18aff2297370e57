#include "TField.h"

#include "DateUtils.h"
#include "EffDatabaseError.h"
#include "FormatSettings.h"
#include "StrUtils.h"
#include "TffTable.h"

#include <cmath>
#include <optional>

namespace dbclient {

using platform::FormatSettings;
using platform::TDateTimeParts;

namespace {

std::optional<TDateTimeParts> PartsFromNumber(const TffValue& value) {
    if (value.kind == TffValue::Kind::Integer) {
        // Unix time in seconds, as the engine's own date functions read it.
        return platform::PartsFromUnixSeconds(value.integer);
    }
    if (value.kind == TffValue::Kind::Float) {
        return platform::PartsFromJulianDay(value.real);
    }
    return std::nullopt;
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
        platform::AppendInteger(out, value.integer);
        break;
    case TffValue::Kind::Float:
        FormatSettings().AppendFloat(out, value.real);
        break;
    case TffValue::Kind::Text:
    case TffValue::Kind::Blob:
    case TffValue::Kind::ServerText:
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
    if (value.kind == TffValue::Kind::ServerText) {
        out.append(value.bytes);
    } else if (value.kind != TffValue::Kind::Null) {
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
        platform::AppendInteger(out, value.integer);
        return;
    case TffValue::Kind::Float:
        if (std::isfinite(value.real) && value.real == std::trunc(value.real) &&
            std::fabs(value.real) < 9.2e18) {
            platform::AppendInteger(out, static_cast<std::int64_t>(value.real));
            return;
        }
        break;
    case TffValue::Kind::Text:
        if (const auto parsed = platform::ParseInt64(value.bytes)) {
            platform::AppendInteger(out, *parsed);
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
        platform::AppendInteger(out, value.integer);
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
        parts = platform::ParseIsoDateTime(value.bytes);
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
    std::optional<TDateTimeParts> parts;
    if (value.kind == TffValue::Kind::Text) {
        parts = platform::ParseIsoTime(value.bytes);
    }
    if (!parts) {
        Mismatch(value, "time");
    }
    FormatSettings().AppendLongTime(out, *parts);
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
