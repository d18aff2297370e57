#include "TRichEdit.h"

#include "StrUtils.h"

namespace platform {

void TRichEdit::LoadFromBytes(std::string_view bytes) {
    text_.assign(bytes);
    SplitLines();
}

void TRichEdit::SplitLines() {
    lines_.clear();
    std::size_t start = 0;
    const std::size_t size = text_.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text_[i];
        if (c == '\r' || c == '\n') {
            lines_.emplace_back(start, i - start);
            if (c == '\r' && i + 1 < size && text_[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < size) {
        lines_.emplace_back(start, size - start);
    }
}

std::string_view TRichEdit::Line(int index) const {
    const auto& [offset, length] = lines_.at(static_cast<std::size_t>(index));
    const std::string_view line(text_.data() + offset, length);
    return line.substr(0, Utf8PrefixBytes(line, MaxLineLength));
}

} // namespace platform
