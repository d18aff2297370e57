#pragma once

#include "TffServerEngine.h"

#include <string_view>

namespace dbclient::postgres {

// How a column's text-format value becomes the value the fields read.
enum class PgDecode {
    Boolean, // "t" / "f" -> Integer 1 / 0
    Integer, // decimal digits -> Integer
    Float,   // a number, "NaN", "Infinity", "-Infinity" -> Float
    Text,    // the text as the server gives it
    Bytea,   // "\x..." hex -> Blob bytes
    // ISO texts of dates and times; those the fields cannot show -> ServerText
    Date,
    Time,
    Timestamp,
    TimestampZone,
};

struct PgColumnType {
    TFieldType fieldType;
    PgDecode decode;
    // Appended to the column in the select list when its own text form is unusable.
    std::string_view selectCast;
};

// The field type and decoding of a column of the type `oid` (a domain resolved to its base
// type). A type not in the table reads as a string of its text form.
PgColumnType ColumnTypeForOid(unsigned oid);

// Whether the server's ISO text of a date or time value (DateStyle ISO) is one the fields
// cannot show in their own forms: infinity and -infinity, years before 1 ("... BC") or after
// 9999, the time 24:00:00, and a time stamp with a zone that local time moves out of years 1
// to 9999. Ordinary values are told by a look at a few bytes.
bool OutsideFieldRange(PgDecode decode, std::string_view text);

} // namespace dbclient::postgres
