#pragma once

#include "TffServerEngine.h"

#include <string_view>

namespace dbclient::sqlite {

// The field type for a column's declared type.
TFieldType FieldTypeForDeclaredType(std::string_view declaredType);

} // namespace dbclient::sqlite
