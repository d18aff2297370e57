#include "SqliteTypes.h"

#include "StrUtils.h"

#include <array>
#include <string>
#include <utility>

namespace dbclient::sqlite {

namespace {

// Declared type names (upper case, without their size) and their field types.
constexpr std::array<std::pair<std::string_view, TFieldType>, 40> kDeclaredTypes{{
    {"INT", TFieldType::ftLargeint},
    {"INTEGER", TFieldType::ftLargeint},
    {"BIGINT", TFieldType::ftLargeint},
    {"INT8", TFieldType::ftLargeint},
    {"UNSIGNED BIG INT", TFieldType::ftLargeint},
    {"MEDIUMINT", TFieldType::ftInteger},
    {"SMALLINT", TFieldType::ftSmallint},
    {"INT2", TFieldType::ftSmallint},
    {"TINYINT", TFieldType::ftSmallint},
    {"WORD", TFieldType::ftWord},
    {"AUTOINC", TFieldType::ftAutoInc},
    {"BOOLEAN", TFieldType::ftBoolean},
    {"BOOL", TFieldType::ftBoolean},
    {"BIT", TFieldType::ftBoolean},
    {"REAL", TFieldType::ftFloat},
    {"DOUBLE", TFieldType::ftFloat},
    {"DOUBLE PRECISION", TFieldType::ftFloat},
    {"FLOAT", TFieldType::ftFloat},
    {"CURRENCY", TFieldType::ftCurrency},
    {"MONEY", TFieldType::ftCurrency},
    {"NUMERIC", TFieldType::ftBCD},
    {"DECIMAL", TFieldType::ftBCD},
    {"DATE", TFieldType::ftDate},
    {"TIME", TFieldType::ftTime},
    {"DATETIME", TFieldType::ftDateTime},
    {"TIMESTAMP", TFieldType::ftDateTime},
    {"CHAR", TFieldType::ftFixedChar},
    {"CHARACTER", TFieldType::ftFixedChar},
    {"NCHAR", TFieldType::ftFixedChar},
    {"NATIVE CHARACTER", TFieldType::ftFixedChar},
    {"VARCHAR", TFieldType::ftString},
    {"NVARCHAR", TFieldType::ftString},
    {"VARYING CHARACTER", TFieldType::ftString},
    {"STRING", TFieldType::ftString},
    {"TEXT", TFieldType::ftMemo},
    {"CLOB", TFieldType::ftMemo},
    {"MEMO", TFieldType::ftMemo},
    {"BLOB", TFieldType::ftBlob},
    {"GRAPHIC", TFieldType::ftGraphic},
    {"BYTES", TFieldType::ftBytes},
}};

// "varchar (30)" -> "VARCHAR": upper case, size dropped, blanks collapsed.
std::string NormalisedName(std::string_view declared) {
    const std::size_t paren = declared.find('(');
    const std::string upper = platform::AsciiUpperCase(declared.substr(0, paren));
    std::string name;
    for (char c : upper) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!name.empty() && name.back() != ' ') {
                name += ' ';
            }
        } else {
            name += c;
        }
    }
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    return name;
}

} // namespace

TFieldType FieldTypeForDeclaredType(std::string_view declaredType) {
    const std::string name = NormalisedName(declaredType);
    if (name.empty()) {
        return TFieldType::ftVariant;
    }
    for (const auto& [known, type] : kDeclaredTypes) {
        if (name == known) {
            return type;
        }
    }
    if (name == "IMAGE" || name == "PICTURE") {
        return TFieldType::ftGraphic;
    }
    if (name == "BINARY") {
        return TFieldType::ftBytes;
    }
    if (name == "VARBINARY") {
        return TFieldType::ftVarBytes;
    }
    // Any other name: the engine's own affinity rules, in its order.
    const auto has = [&name](std::string_view part) {
        return name.find(part) != std::string::npos;
    };
    if (has("INT")) {
        return TFieldType::ftLargeint;
    }
    if (has("CHAR")) {
        return TFieldType::ftString;
    }
    if (has("CLOB") || has("TEXT")) {
        return TFieldType::ftMemo;
    }
    if (has("BLOB")) {
        return TFieldType::ftBlob;
    }
    if (has("REAL") || has("FLOA") || has("DOUB")) {
        return TFieldType::ftFloat;
    }
    return TFieldType::ftVariant;
}

} // namespace dbclient::sqlite
