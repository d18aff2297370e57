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

} // namespace dbclient::postgres
