#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Groups deeper than this make a document unreadable.
inline constexpr int MaxRtfGroupDepth = 256;

// The text of an RTF document as UTF-8, paragraphs and line breaks ended by "\n", tabs as TAB;
// markup, formatting and skipped destinations (font table, pictures, "\*" groups...) give
// nothing. False when the bytes cannot be read as RTF, `text` then holding no useful text.
// `text` is replaced and keeps its capacity, so a caller that reads many documents does not
// allocate again.
bool ReadRtfText(std::string_view rtf, std::string& text);

// The same, into a new string; nothing when it cannot be read.
std::optional<std::string> ReadRtfText(std::string_view rtf);

} // namespace platform
