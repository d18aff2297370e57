// Feeds arbitrary bytes to the rich-text control and reads every line. Besides the sanitizers,
// it checks what the callers rely on: bounded output, whole characters, lines without breaks.

#include "RtfReader.h"
#include "StrUtils.h"
#include "TRichEdit.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // A byte of a valid sequence never counts as a character of its own.
        const std::size_t length = platform::Utf8PrefixBytes(text.substr(i), 1);
        if (length == 1) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte decides whether the rest is given the RTF signature, so that half of the
    // runs go deep into the reader even before the fuzzer has found "{\rtf" by itself.
    static std::string input;
    input.clear();
    if ((data[0] & 1) != 0) {
        input = "{\\rtf1 ";
    }
    input.append(reinterpret_cast<const char*>(data + 1), size - 1);

    static std::string text;
    if (platform::ReadRtfText(input, text)) {
        Check(text.size() <= 3 * input.size());
        Check(IsValidUtf8(text));
        Check(text.find('\r') == std::string::npos);
    }

    // One control for all runs, as the program keeps one for all values.
    static platform::TRichEdit rich;
    rich.LoadFromBytes(input);
    const int count = rich.LineCount();
    Check(count >= 0 && static_cast<std::size_t>(count) <= 3 * input.size());
    for (int i = 0; i < count; ++i) {
        const std::string_view line = rich.Line(i);
        Check(line.find_first_of("\r\n") == std::string_view::npos);
        Check(platform::Utf8PrefixBytes(line, platform::TRichEdit::MaxLineLength) == line.size());
    }
    return 0;
}
