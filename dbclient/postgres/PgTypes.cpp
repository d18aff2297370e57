#include "PgTypes.h"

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
    {1042, {TFieldType::ftFixedChar, PgDecode::Text, {}}}, // bpchar: padded, as stored
    {1043, {TFieldType::ftString, PgDecode::Text, {}}},    // varchar
    {1082, {TFieldType::ftDate, PgDecode::Text, {}}},      // date
    {1083, {TFieldType::ftTime, PgDecode::Text, {}}},      // time
    {1114, {TFieldType::ftDateTime, PgDecode::Text, {}}},  // timestamp
    // timestamptz comes with its offset; the field shows it in local time.
    {1184, {TFieldType::ftDateTime, PgDecode::Text, {}}},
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

} // namespace dbclient::postgres
