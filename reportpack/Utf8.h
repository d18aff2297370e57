#pragma once

#include <cstddef>
#include <string_view>

namespace reportpack {

// Strict UTF-8 (Qt's check): no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// Code points of valid UTF-8 text.
std::size_t CodePointCount(std::string_view text);

} // namespace reportpack
