#include "RtfReader.h"

#include "StrUtils.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

namespace {

// Characters 0x80 to 0xFF of a single-byte code page. Bytes that a code page leaves undefined
// map to the control character of the same number, as the system's own conversion does.
using CodePage = std::array<char16_t, 128>;

constexpr CodePage kCp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
constexpr CodePage kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};
constexpr CodePage kCp1250 = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
constexpr CodePage kCp1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};
constexpr CodePage kCp1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Numbers without a table here get 1252. The result refers to a constant with static lifetime, so
// Parser can keep its address.
const CodePage& CodePageFor(std::int32_t number) {
    switch (number) {
    case 437:
        return kCp437;
    case 850:
        return kCp850;
    case 1250:
        return kCp1250;
    case 1251:
        return kCp1251;
    default:
        return kCp1252;
    }
}

// What ControlWord does for a known word. Char takes its character from Word::ch, while Unicode,
// FallbackCount and AnsiCodePage work with the number written after the word.
enum class Action : std::uint8_t {
    LineEnd,
    Tab,
    Char,
    Unicode,
    FallbackCount,
    Destination,
    Ansi,
    AnsiCodePage,
    Pc,
    Pca,
};

struct Word {
    std::string_view name;
    Action action;
    char16_t ch = 0;
};

// The control words that matter for the text; every other word is formatting and is ignored.
// Destinations drop the rest of their group. \bin is read apart: it matters in every group.
constexpr auto kWords = std::to_array<Word>({
    {"aftncn", Action::Destination},
    {"aftnsep", Action::Destination},
    {"aftnsepc", Action::Destination},
    {"annotation", Action::Destination},
    {"ansi", Action::Ansi},
    {"ansicpg", Action::AnsiCodePage},
    {"atnauthor", Action::Destination},
    {"atnid", Action::Destination},
    {"bkmkend", Action::Destination},
    {"bkmkstart", Action::Destination},
    {"bullet", Action::Char, 0x2022},
    {"cell", Action::Tab},
    {"colorschememapping", Action::Destination},
    {"colortbl", Action::Destination},
    {"datastore", Action::Destination},
    {"docvar", Action::Destination},
    {"emdash", Action::Char, 0x2014},
    {"emspace", Action::Char, 0x2003},
    {"endash", Action::Char, 0x2013},
    {"enspace", Action::Char, 0x2002},
    {"filetbl", Action::Destination},
    {"fldinst", Action::Destination},
    {"fonttbl", Action::Destination},
    {"footer", Action::Destination},
    {"footerf", Action::Destination},
    {"footerl", Action::Destination},
    {"footerr", Action::Destination},
    {"footnote", Action::Destination},
    {"ftncn", Action::Destination},
    {"ftnsep", Action::Destination},
    {"ftnsepc", Action::Destination},
    {"generator", Action::Destination},
    {"header", Action::Destination},
    {"headerf", Action::Destination},
    {"headerl", Action::Destination},
    {"headerr", Action::Destination},
    {"info", Action::Destination},
    {"latentstyles", Action::Destination},
    {"ldblquote", Action::Char, 0x201C},
    {"line", Action::LineEnd},
    {"listoverridetable", Action::Destination},
    {"listtable", Action::Destination},
    {"listtext", Action::Destination},
    {"lquote", Action::Char, 0x2018},
    {"ltrmark", Action::Char, 0x200E},
    {"nestcell", Action::Tab},
    {"nonshppict", Action::Destination},
    {"object", Action::Destination},
    {"par", Action::LineEnd},
    {"pc", Action::Pc},
    {"pca", Action::Pca},
    {"pict", Action::Destination},
    {"pn", Action::Destination},
    {"pntext", Action::Destination},
    {"private", Action::Destination},
    {"qmspace", Action::Char, 0x2005},
    {"rdblquote", Action::Char, 0x201D},
    {"revtbl", Action::Destination},
    {"row", Action::LineEnd},
    {"rquote", Action::Char, 0x2019},
    {"rsidtbl", Action::Destination},
    {"rtlmark", Action::Char, 0x200F},
    {"rxe", Action::Destination},
    {"sect", Action::LineEnd},
    {"stylesheet", Action::Destination},
    {"tab", Action::Tab},
    {"tc", Action::Destination},
    {"themedata", Action::Destination},
    {"txe", Action::Destination},
    {"u", Action::Unicode},
    {"uc", Action::FallbackCount},
    {"userprops", Action::Destination},
    {"xe", Action::Destination},
    {"xmlnstbl", Action::Destination},
    {"zwbo", Action::Char, 0x200B},
    {"zwj", Action::Char, 0x200D},
    {"zwnj", Action::Char, 0x200C},
});

// Looked up once for every control word of a document: an open-addressing hash table, so that
// the many formatting words that are not in it cost one or two probes.
constexpr std::size_t kWordSlots = 256;
// More than half of the slots stay empty, so a probe for an unknown word meets an empty one and
// FindWord ends. The bound also keeps an index plus one within the std::uint8_t of kWordTable.
static_assert(kWords.size() * 2 < kWordSlots);

// FNV-1a over the bytes of the name; the unsigned product is meant to wrap. The table is filled
// and searched with this same function, so a change here affects both alike.
constexpr std::uint32_t WordHash(std::string_view name) {
    std::uint32_t hash = 2166136261U;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619U;
    }
    return hash;
}

// Index into kWords plus one; 0 is an empty slot.
constexpr std::array<std::uint8_t, kWordSlots> kWordTable = [] {
    std::array<std::uint8_t, kWordSlots> table{};
    for (std::size_t i = 0; i < kWords.size(); ++i) {
        std::size_t slot = WordHash(kWords[i].name) % kWordSlots;
        // Linear probing: on a collision the word takes the next free slot, going round to 0 after
        // the last, and FindWord walks the same way.
        while (table[slot] != 0) {
            slot = (slot + 1) % kWordSlots;
        }
        table[slot] = static_cast<std::uint8_t>(i + 1);
    }
    return table;
}();

// Returns null for a word that is not in kWords. Case counts, so "Par" is not "par". The walk can
// stop at the first empty slot, because the word would have taken that slot if it were in the
// table.
const Word* FindWord(std::string_view name) {
    for (std::size_t slot = WordHash(name) % kWordSlots; kWordTable[slot] != 0;
         slot = (slot + 1) % kWordSlots) {
        const Word& word = kWords[kWordTable[slot] - 1];
        if (word.name == name) {
            return &word;
        }
    }
    return nullptr;
}

enum class ByteClass : std::uint8_t { Text, Markup, LineBreak, Other };

// Text: printable ASCII, copied in runs. Markup: braces and backslash. LineBreak: CR and LF,
// which RTF ignores. Other: control characters and bytes of the code page's upper half.
constexpr std::array<ByteClass, 256> kByteClass = [] {
    std::array<ByteClass, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        classes[c] = c >= 0x20 && c < 0x80 ? ByteClass::Text : ByteClass::Other;
    }
    // These overwrite what the loop has set, so they must follow it.
    classes['{'] = classes['}'] = classes['\\'] = ByteClass::Markup;
    classes['\r'] = classes['\n'] = ByteClass::LineBreak;
    return classes;
}();

constexpr bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Encodes one code point in one to four bytes according to its size: U+20AC takes three, E2 82 AC.
// Callers must not pass half of a surrogate pair, which would be encoded as it is; Utf16 sorts
// those out beforehand.
void AppendUtf8(std::string& out, char32_t cp) {
    char buffer[4];
    std::size_t length = 0;
    if (cp < 0x80) {
        buffer[length++] = static_cast<char>(cp);
    } else if (cp < 0x800) {
        buffer[length++] = static_cast<char>(0xC0 | (cp >> 6));
        buffer[length++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        buffer[length++] = static_cast<char>(0xE0 | (cp >> 12));
        buffer[length++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buffer[length++] = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        buffer[length++] = static_cast<char>(0xF0 | (cp >> 18));
        buffer[length++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        buffer[length++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buffer[length++] = static_cast<char>(0x80 | (cp & 0x3F));
    }
    out.append(buffer, length);
}

constexpr char32_t kReplacement = 0xFFFD;
// Writers use \uc0 to \uc2; a larger count only ever skips more.
constexpr std::int32_t kMaxFallbackCount = 64;
// More digits than a 32-bit parameter holds only saturate it.
constexpr std::int64_t kParameterLimit = 10'000'000'000;

// State that a group inherits from its parent and that its end restores.
// Trivial, so that the stack of outer groups costs nothing until it is used.
struct Group {
    std::int32_t fallbackCount; // characters after \uN that stand in for it (\ucN)
    bool skipped;               // inside a destination whose text is dropped
};

// One pass over the document; each step consumes at least one byte, and output grows by at most
// three bytes for each byte read, so the text stays proportional to the input.
class Parser {
public:
    // Keeps a view of the input and a reference to the output, so both must outlive the parser.
    Parser(std::string_view rtf, std::string& out) : in_(rtf), out_(out) {}

    bool Run() {
        // The caller's string is emptied before the input is read, so the input must not be a view
        // into that same string.
        out_.clear();
        constexpr std::string_view signature = "{\\rtf";
        // The signature must stand at the very first byte. A letter right after it would make a
        // longer control word: "{\rtf1" passes, "{\rtfx" does not.
        if (!in_.starts_with(signature) ||
            (in_.size() > signature.size() && IsLetter(in_[signature.size()]))) {
            return false;
        }
        while (pos_ < in_.size()) {
            const auto byte = static_cast<unsigned char>(in_[pos_]);
            switch (kByteClass[byte]) {
            case ByteClass::Text:
                TextRun();
                break;
            case ByteClass::LineBreak:
                // A bare line break does not use up a fallback character either.
                ++pos_;
                break;
            case ByteClass::Other:
                ++pos_;
                if (fallbackLeft_ > 0) {
                    --fallbackLeft_;
                } else if (!group_.skipped) {
                    Byte(byte);
                }
                break;
            case ByteClass::Markup:
                ++pos_;
                if (byte == '{') {
                    // Tested before the push, since outer_ has exactly MaxRtfGroupDepth entries.
                    // The text written so far stays in the output when this returns false.
                    if (depth_ == MaxRtfGroupDepth) {
                        return false;
                    }
                    outer_[depth_++] = group_;
                    // A brace ends the fallback text, so a count left over must not eat characters
                    // of the new group.
                    fallbackLeft_ = 0;
                } else if (byte == '}') {
                    fallbackLeft_ = 0;
                    // depth_ is at least 1 here: the signature makes the first byte a '{', and the
                    // loop returns as soon as the depth is back at 0.
                    group_ = outer_[--depth_];
                    if (depth_ == 0) {
                        // The document's group is closed; whatever follows is not part of it.
                        FlushSurrogate();
                        return true;
                    }
                } else {
                    Control();
                }
                break;
            }
        }
        // Missing closing braces: the text read so far is the document.
        FlushSurrogate();
        return true;
    }

private:
    void TextRun() {
        // Dropped text is passed over up to the next brace or backslash, line breaks and control
        // bytes included.
        if (group_.skipped) {
            while (pos_ < in_.size() &&
                   kByteClass[static_cast<unsigned char>(in_[pos_])] != ByteClass::Markup) {
                ++pos_;
            }
            return;
        }
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            ++pos_;
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() &&
               kByteClass[static_cast<unsigned char>(in_[pos_])] == ByteClass::Text) {
            ++pos_;
        }
        // A waiting high surrogate must be answered before the run is added, or its replacement
        // would land after the run.
        FlushSurrogate();
        // ASCII bytes are the same in UTF-8, so the run needs no conversion.
        out_.append(in_.data() + start, pos_ - start);
    }

    // After a backslash.
    void Control() {
        if (pos_ == in_.size()) {
            return;
        }
        const char c = in_[pos_];
        // A backslash before a non-letter makes a symbol of that one character; Symbol reads on by
        // itself where it needs more.
        if (!IsLetter(c)) {
            ++pos_;
            Symbol(c);
            return;
        }
        const std::size_t start = pos_;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) {
            ++pos_;
        }
        const std::string_view name = in_.substr(start, pos_ - start);
        bool negative = false;
        // The minus belongs to the word only when a digit follows; in "\par-" it is text.
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        bool hasParameter = false;
        std::int64_t value = 0;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            hasParameter = true;
            // Digits past the limit are still consumed, so that they do not show up as text, but
            // value stops growing and cannot overflow.
            if (value < kParameterLimit) {
                value = value * 10 + (in_[pos_] - '0');
            }
            ++pos_;
        }
        if (negative) {
            value = -value;
        }
        value = std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
        // One blank ends the word and is part of it; a second blank is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') {
            ++pos_;
        }
        ControlWord(name, hasParameter, static_cast<std::int32_t>(value));
    }

    void ControlWord(std::string_view name, bool hasParameter, std::int32_t parameter) {
        // In a skipped destination (a picture, the font table...) only \bin still matters.
        const bool lookUp = fallbackLeft_ == 0 && !group_.skipped;
        const Word* word = lookUp ? FindWord(name) : nullptr;
        if (name == "bin") {
            // Raw bytes, whatever they look like; never past the end of the input.
            const std::size_t count = hasParameter && parameter > 0
                                          ? static_cast<std::size_t>(parameter)
                                          : std::size_t{0};
            // The bytes are jumped over as a block, since a brace among them would upset the group
            // depth.
            pos_ += std::min(count, in_.size() - pos_);
            // The word and its data together count as one fallback character.
            if (fallbackLeft_ > 0) {
                --fallbackLeft_;
            }
            return;
        }
        // A control word stands for one character of the fallback text after \uN.
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            return;
        }
        // Null for words that are not in the table, and for whatever stands in a skipped group.
        if (word == nullptr) {
            return;
        }
        switch (word->action) {
        case Action::LineEnd:
            LineEnd();
            break;
        case Action::Tab:
            CodePoint(U'\t');
            break;
        case Action::Char:
            CodePoint(word->ch);
            break;
        case Action::Unicode:
            if (hasParameter) {
                // A signed 16-bit value: negative ones stand for 32768 to 65535.
                std::int64_t unit = parameter;
                // -10179 becomes 55357 (0xD83D), a high surrogate.
                if (unit < 0) {
                    unit += 65536;
                }
                // What is still outside the range, such as 70000, is not a UTF-16 unit.
                if (unit < 0 || unit > 0xFFFF) {
                    CodePoint(kReplacement);
                } else {
                    Utf16(static_cast<char16_t>(unit));
                }
                fallbackLeft_ = group_.fallbackCount;
            }
            break;
        case Action::FallbackCount:
            group_.fallbackCount =
                hasParameter ? std::clamp<std::int32_t>(parameter, 0, kMaxFallbackCount) : 1;
            break;
        case Action::Destination:
            // Holds until the closing brace restores the parent's state; inner groups inherit it
            // through the copy made at their opening brace.
            group_.skipped = true;
            break;
        case Action::Ansi:
            codePage_ = &CodePageFor(1252);
            break;
        case Action::AnsiCodePage:
            if (hasParameter) {
                // codePage_ is not part of Group: a change made inside a group remains in force
                // after the group ends.
                codePage_ = &CodePageFor(parameter);
            }
            break;
        case Action::Pc:
            codePage_ = &CodePageFor(437);
            break;
        case Action::Pca:
            codePage_ = &CodePageFor(850);
            break;
        }
    }

    void Symbol(char c) {
        if (c == '\'') {
            // Stays -1 unless two hex digits follow. "\'e9" gives 14 * 16 + 9 = 233; if either
            // digit is invalid, pos_ does not move and the characters are read again as ordinary
            // input.
            int byte = -1;
            if (pos_ + 1 < in_.size()) {
                const int high = HexDigitValue(in_[pos_]);
                const int low = HexDigitValue(in_[pos_ + 1]);
                if (high >= 0 && low >= 0) {
                    byte = high * 16 + low;
                    pos_ += 2;
                }
            }
            // The whole \'hh counts as one fallback character.
            if (fallbackLeft_ > 0) {
                --fallbackLeft_;
            } else if (byte >= 0 && !group_.skipped) {
                Byte(static_cast<unsigned char>(byte));
            }
            return;
        }
        if (fallbackLeft_ > 0) {
            --fallbackLeft_;
            return;
        }
        if (group_.skipped) {
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            CodePoint(static_cast<char32_t>(c));
            break;
        case '~':
            // The no-break space; the \_ below gives the non-breaking hyphen.
            CodePoint(0x00A0);
            break;
        case '_':
            CodePoint(0x2011);
            break;
        case '*':
            // \* introduces a destination that a reader may ignore if it does not know it. Here
            // the group is dropped without looking at the word that follows, known or not.
            group_.skipped = true;
            break;
        case '\r':
        case '\n':
            // Unlike a bare line break, one after a backslash ends a line. In a CR LF pair the CR
            // does so, and Run then drops the LF.
            LineEnd();
            break;
        case '\t':
            CodePoint(U'\t');
            break;
        default:
            // \- (optional hyphen), \: \| and unknown symbols give no text.
            break;
        }
    }

    // One byte of text in the document's code page.
    void Byte(unsigned char byte) {
        // The tables cover the upper half alone, so index 0 stands for byte 0x80; lower bytes are
        // taken as ASCII.
        CodePoint(byte < 0x80 ? char32_t{byte} : char32_t{(*codePage_)[byte - 0x80]});
    }

    void Utf16(char16_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            FlushSurrogate();
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_ != 0) {
                // 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                const char32_t cp = 0x10000 + ((char32_t{highSurrogate_} - 0xD800) << 10) +
                                    (char32_t{unit} - 0xDC00);
                highSurrogate_ = 0;
                AppendUtf8(out_, cp);
            } else {
                // A low half with no high half before it.
                AppendUtf8(out_, kReplacement);
            }
        } else {
            CodePoint(unit);
        }
    }

    // Control characters other than TAB are not text: lines end only where the markup says so.
    void CodePoint(char32_t cp) {
        // Comes first even if cp itself is then dropped as a control character, because the pair
        // is broken either way.
        FlushSurrogate();
        if (cp >= 0x20 || cp == U'\t') {
            AppendUtf8(out_, cp);
        }
    }

    void LineEnd() {
        FlushSurrogate();
        // Written directly, because CodePoint would drop the '\n'.
        out_.push_back('\n');
    }

    // A high surrogate not followed by its low half.
    void FlushSurrogate() {
        if (highSurrogate_ != 0) {
            highSurrogate_ = 0;
            AppendUtf8(out_, kReplacement);
        }
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::string& out_;
    Group group_{1, false};
    std::array<Group, MaxRtfGroupDepth> outer_; // written before it is read
    // Number of open groups; outer_[0] to outer_[depth_ - 1] hold the states to restore.
    int depth_ = 0;
    // Applies until a word such as \ansicpg or \pc chooses another.
    const CodePage* codePage_ = &kCp1252;
    // Fallback characters still to drop. It is 0 throughout a skipped group: braces reset it, and
    // the words that start skipping act only when it is 0.
    std::int32_t fallbackLeft_ = 0;
    // The value 0, which is no surrogate, means that none is waiting.
    char16_t highSurrogate_ = 0;
};

} // namespace

// The caller's string is overwritten and can be reused for the next document. After false it may
// hold part of the text, so its content must not be taken for the document.
bool ReadRtfText(std::string_view rtf, std::string& text) {
    return Parser(rtf, text).Run();
}

std::optional<std::string> ReadRtfText(std::string_view rtf) {
    std::string text;
    // Here the partial text of a refused document is discarded with the local string.
    if (!ReadRtfText(rtf, text)) {
        return std::nullopt;
    }
    return text;
}

} // namespace platform
