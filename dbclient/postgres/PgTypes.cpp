#include "PgTypes.h"

#include "DateUtils.h"

#include <array>
#include <utility>

namespace dbclient::postgres {

namespace {

// Built-in type OIDs (fixed by the server's catalog, the same in every version).
constexpr std::array<std::pair<unsigned, PgColumnType>, 17> kTypes{{
    {16, {TFieldType::ftBoolean, PgDecode::Boolean, {}}},  // bool
    {17, {TFieldType::ftBlob, PgDecode::Bytea, {}}},       // bytea
    {19, {TFieldType::ftString, PgDecode::Text, {}}},      // name
    {20, {TFieldType::ftLargeint, PgDecode::Integer, {}}}, // int8
    {21, {TFieldType::ftSmallint, PgDecode::Integer, {}}}, // int2
    {23, {TFieldType::ftInteger, PgDecode::Integer, {}}},  // int4
    {25, {TFieldType::ftMemo, PgDecode::Text, {}}},        // text
    {700, {TFieldType::ftFloat, PgDecode::Float, {}}},     // float4
    {701, {TFieldType::ftFloat, PgDecode::Float, {}}},     // float8
    // money's own text form follows the server's lc_monetary ("$1,234.50"): read it as numeric.
    {790, {TFieldType::ftCurrency, PgDecode::Float, "::numeric"}},
    {1042, {TFieldType::ftFixedChar, PgDecode::Text, {}}},     // bpchar: padded, as stored
    {1043, {TFieldType::ftString, PgDecode::Text, {}}},        // varchar
    {1082, {TFieldType::ftDate, PgDecode::Date, {}}},          // date
    {1083, {TFieldType::ftTime, PgDecode::Time, {}}},          // time
    {1114, {TFieldType::ftDateTime, PgDecode::Timestamp, {}}}, // timestamp
    // timestamptz comes with its offset; the field shows it in local time.
    {1184, {TFieldType::ftDateTime, PgDecode::TimestampZone, {}}},
    // numeric: the server's text keeps every digit.
    {1700, {TFieldType::ftFMTBcd, PgDecode::Text, {}}},
}};

} // namespace

PgColumnType ColumnTypeForOid(unsigned oid) {
    for (const auto& [known, type] : kTypes) {
        if (known == oid) {
            return type;
        }
    }
    // uuid, json, arrays, intervals, timetz, enums, ...: their text form.
    return {TFieldType::ftString, PgDecode::Text, {}};
}

bool OutsideFieldRange(PgDecode decode, std::string_view text) {
    // Years 1 to 9999 have four digits, then "-"; BC dates end in " BC"; infinity has no digit.
    const bool fourDigitYear = text.size() >= 10 && text[4] == '-' && !text.ends_with(" BC");
    switch (decode) {
    case PgDecode::Date:
        return !fourDigitYear;
    case PgDecode::Time:
        return text.starts_with("24:");
    case PgDecode::Timestamp:
        return !fourDigitYear;
    case PgDecode::TimestampZone:
        if (!fourDigitYear) {
            return true;
        }
        // Only the first and the last year can leave the range once in local time.
        if (text.starts_with("0001-") || text.starts_with("9999-")) {
            return !platform::ParseIsoDateTime(text).has_value();
        }
        return false;
    default:
        return false;
    }
}

} // namespace dbclient::postgres
