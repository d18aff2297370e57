#include "TRichEdit.h"

#include "RtfReader.h"
#include "StrUtils.h"

namespace platform {

void TRichEdit::LoadFromBytes(std::string_view bytes) {
    // Read into the spare buffer, so that `bytes` may even be a view of text_.
    if (!PlainText && bytes.starts_with("{\\rtf") && ReadRtfText(bytes, rtfText_)) {
        text_.swap(rtfText_);
    } else {
        text_.assign(bytes.data(), bytes.size());
    }
    SplitLines();
}

void TRichEdit::SplitLines() {
    lines_.clear();
    const char* const data = text_.data();
    const std::size_t size = text_.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            lines_.emplace_back(start, i - start);
            if (c == '\r' && i + 1 < size && data[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // A last line that is empty is not a line.
    if (start < size) {
        lines_.emplace_back(start, size - start);
    }
}

std::string_view TRichEdit::Line(int index) const {
    const auto& [offset, length] = lines_.at(static_cast<std::size_t>(index));
    const std::string_view line(text_.data() + offset, length);
    // A line of at most MaxLineLength bytes cannot hold more characters than that.
    if (length <= MaxLineLength) {
        return line;
    }
    return line.substr(0, Utf8PrefixBytes(line, MaxLineLength));
}

} // namespace platform
