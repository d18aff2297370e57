#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The hidden rich-text control: it is given the bytes of a value and yields its lines.
// Bytes that begin with "{\rtf" are read as rich text (its text, not its markup); anything
// else, or rich text that cannot be read, as plain text. CR LF, a lone CR or a lone LF ends a
// line; a last empty line is not counted; a line yields at most MaxLineLength characters.
// Lines are never wrapped: one line per paragraph.
class TRichEdit {
public:
    static constexpr std::size_t MaxLineLength = 4096;

    // When set, rich text too is read as plain text, its bytes as they are.
    bool PlainText = false;

    // Replaces everything the control held.
    void LoadFromBytes(std::string_view bytes);

    int LineCount() const { return static_cast<int>(lines_.size()); }
    // Line `index` (0 first) without its line break, at most MaxLineLength characters.
    std::string_view Line(int index) const;

private:
    void SplitLines();

    // Buffers kept from one value to the next: a control loaded once per record should not
    // allocate again once they have grown to the largest value.
    std::string text_;
    std::string rtfText_; // where rich text is read, swapped with text_ when it could be
    std::vector<std::pair<std::size_t, std::size_t>> lines_; // offset, length in text_
};

} // namespace platform
