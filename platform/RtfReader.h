#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The text of an RTF document, paragraphs ended by "\n"; nothing when it cannot be read.
std::optional<std::string> ReadRtfText(std::string_view rtf);

} // namespace platform
