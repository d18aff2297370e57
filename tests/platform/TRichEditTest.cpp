/*
 * Checks how TRichEdit turns loaded bytes into lines, either as plain text or, when they start
 * with a readable RTF signature, as the text of that document. LoadFromBytes() replaces the
 * content, and LineCount() and Line() then read it back. Input that looks like RTF but can't be
 * read falls back to plain text, byte for byte. Each line is limited to 4096 characters, and the
 * tests place characters of several bytes right at that limit.
 */
#include "TRichEdit.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using platform::TRichEdit;

// Copies each line into a string of its own, so the result stays valid after the control is loaded
// again or destroyed.
std::vector<std::string> LinesOf(const TRichEdit& rich) {
    std::vector<std::string> lines;
    for (int i = 0; i < rich.LineCount(); ++i) {
        lines.emplace_back(rich.Line(i));
    }
    return lines;
}

// The control lives only for this call, which is why copies are returned.
std::vector<std::string> Load(std::string_view bytes) {
    TRichEdit rich;
    rich.LoadFromBytes(bytes);
    return LinesOf(rich);
}

struct LinesCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) {
    *os << c.name;
}

// Has no state of its own; it only ties the table below to its test.
class RichEditLines : public testing::TestWithParam<LinesCase> {};

TEST_P(RichEditLines, SplitsTheValue) {
    const LinesCase& c = GetParam();
    EXPECT_EQ(Load(c.bytes), c.lines);
}

// A break ends a line and doesn't start another, so "a\r\n" is one line and "\r\n" one empty line.
// CR LF counts as one break but LF CR as two: in MixedBreaks, "d\n\re" gives "d", "" and "e".
// TooDeepRtfIsPlainText opens 301 groups, more than the RTF reader accepts, so the markup itself
// appears as lines.
INSTANTIATE_TEST_SUITE_P(
    Values, RichEditLines,
    testing::Values(
        LinesCase{"Empty", "", {}}, LinesCase{"OneLineWithoutBreak", "a", {"a"}},
        LinesCase{"LastEmptyLineNotCounted", "a\r\n", {"a"}}, LinesCase{"OnlyABreak", "\r\n", {""}},
        LinesCase{"BlankLinesOnly", "\r\n\n\r", {"", "", ""}},
        LinesCase{"EmptyLineBetween", "a\r\n\r\nb", {"a", "", "b"}},
        LinesCase{"LoneCr", "a\rb\r", {"a", "b"}}, LinesCase{"LoneLf", "a\nb", {"a", "b"}},
        LinesCase{"MixedBreaks", "a\rb\nc\r\nd\n\re", {"a", "b", "c", "d", "", "e"}},
        LinesCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
        LinesCase{"NotTrimmed", " \tx \x01", {" \tx \x01"}},
        LinesCase{"BytesPassUnchanged", "caf\xe9\xff\r\né", {"caf\xe9\xff", "é"}},
        LinesCase{"RtfParagraphs", R"({\rtf1 a\par b\par})", {"a", "b"}},
        LinesCase{"RtfEmptyParagraph", R"({\rtf1 a\par\par b\line c})", {"a", "", "b", "c"}},
        LinesCase{"RtfEmptyDocument", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}})", {}},
        LinesCase{"RtfAccentAsUtf8", R"({\rtf1\ansi\ansicpg1252 \'e9t\'e9\par})", {"été"}},
        LinesCase{"UnreadableRtfIsPlainText",
                  "{\\rtfX garbage\r\nline 2\r\n",
                  {"{\\rtfX garbage", "line 2"}},
        LinesCase{"TooDeepRtfIsPlainText",
                  "{\\rtf1" + std::string(300, '{') + "x\r\ny",
                  {"{\\rtf1" + std::string(300, '{') + "x", "y"}},
        LinesCase{"RtfSignatureOnlyAtStart", " {\\rtf1 a}", {" {\\rtf1 a}"}}),
    [](const testing::TestParamInfo<LinesCase>& test) { return std::string(test.param.name); });

struct CutCase {
    const char* name;
    // Must contain no line break, because the test expects exactly two lines after adding its own.
    std::string line;
    std::string expected;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name;
}

class RichEditLongLines : public testing::TestWithParam<CutCase> {};

TEST_P(RichEditLongLines, YieldAtMost4096Characters) {
    const CutCase& c = GetParam();
    TRichEdit rich;
    // The second line shows that the excess is dropped, not wrapped into a further line.
    rich.LoadFromBytes(c.line + "\r\nnext");
    ASSERT_EQ(rich.LineCount(), 2);
    EXPECT_EQ(rich.Line(0), c.expected);
    EXPECT_EQ(rich.Line(1), "next");
}

std::string Repeat(std::string_view piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// One character short of the limit, so whatever follows becomes the 4096th. In
// TruncatedSequenceCountsOne that is the lone byte 0xE2; 0x82 is then the 4097th and is dropped
// along with "c".
const std::string kA4095(4095, 'a');

INSTANTIATE_TEST_SUITE_P(
    Lines, RichEditLongLines,
    testing::Values(
        CutCase{"Ascii5000", std::string(5000, 'x'), std::string(4096, 'x')},
        CutCase{"Exactly4096", std::string(4096, 'x'), std::string(4096, 'x')},
        // The 4096th character is two bytes long: it is kept whole.
        CutCase{"TwoByteCharacterAtTheCut", kA4095 + "é" + std::string(904, 'b'), kA4095 + "é"},
        // The 4097th character starts at byte 4096: nothing of it is kept.
        CutCase{"ThreeByteCharacterAfterTheCut", std::string(4096, 'a') + "€" + "bbb",
                std::string(4096, 'a')},
        CutCase{"MultiByteOnly", Repeat("€", 5000), Repeat("€", 4096)},
        CutCase{"InvalidBytesCountOne", std::string(5000, '\xff'), std::string(4096, '\xff')},
        CutCase{"TruncatedSequenceCountsOne", kA4095 + "\xe2\x82" + "c", kA4095 + "\xe2"}),
    [](const testing::TestParamInfo<CutCase>& test) { return std::string(test.param.name); });

// The limit applies to the decoded text: 5000 escapes of four bytes each become 5000 characters,
// of which 4096 remain, taking 8192 bytes.
TEST(RichEdit, LongRtfParagraphIsCutLikePlainText) {
    EXPECT_EQ(Load("{\\rtf1 " + Repeat("\\'e9", 5000) + "\\par x}"),
              (std::vector<std::string>{Repeat("é", 4096), "x"}));
}

// Alternates plain text and RTF, so lines left behind by either kind of load would show up.
TEST(RichEdit, LoadReplacesEverything) {
    TRichEdit rich;
    rich.LoadFromBytes("a\r\nb\r\nc");
    rich.LoadFromBytes(R"({\rtf1 d\par})");
    EXPECT_EQ(LinesOf(rich), std::vector<std::string>{"d"});
    rich.LoadFromBytes("e\nf");
    EXPECT_EQ(LinesOf(rich), (std::vector<std::string>{"e", "f"}));
    rich.LoadFromBytes("");
    EXPECT_EQ(rich.LineCount(), 0);
}

TEST(RichEdit, LoadsFromAViewOfItsOwnLines) {
    TRichEdit rich;
    // The escaped braces and backslashes decode to a first line that is itself an RTF document.
    rich.LoadFromBytes(R"({\rtf1 \{\\rtf1 inner\\par x\}\par plain\par})");
    ASSERT_EQ(LinesOf(rich), (std::vector<std::string>{R"({\rtf1 inner\par x})", "plain"}));
    // The argument may point into the text the control holds, so the load must not discard that
    // text before it has finished reading. This call takes the RTF path, the next one the plain
    // path.
    rich.LoadFromBytes(rich.Line(0));
    EXPECT_EQ(LinesOf(rich), (std::vector<std::string>{"inner", "x"}));
    rich.LoadFromBytes(rich.Line(1));
    EXPECT_EQ(LinesOf(rich), std::vector<std::string>{"x"});
}

TEST(RichEdit, PlainTextModeReadsRtfAsBytes) {
    TRichEdit rich;
    // Set before loading, since the choice between RTF and plain text is made there. Without it
    // the same bytes would give "a" and "b", and the "c" after the closing brace would be lost.
    rich.PlainText = true;
    rich.LoadFromBytes("{\\rtf1 a\\par b}\r\nc");
    EXPECT_EQ(LinesOf(rich), (std::vector<std::string>{"{\\rtf1 a\\par b}", "c"}));
}

} // namespace
