/*
 * Runs ReadRtfText() over a table of small RTF documents and compares the UTF-8 text it returns.
 * The table moves from paragraph and table marks through character decoding and skipped
 * destinations to damaged input. Damage such as a truncated document still yields the text read so
 * far, whereas a wrong signature or too many nested groups yields no value at all. A last test
 * covers the form that fills a string of the caller and reports success as its result.
 */
#include "RtfReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using platform::ReadRtfText;

struct RtfCase {
    // Also becomes the end of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Holds raw bytes, not necessarily valid UTF-8: one case contains a bare 0xE9 that is decoded
    // through the code page.
    std::string rtf;
    std::optional<std::string> text; // nothing: not readable as RTF
};

// GoogleTest finds this by argument lookup and prints the case name in place of a dump of the
// struct's bytes.
void PrintTo(const RtfCase& c, std::ostream* os) {
    *os << c.name;
}

class RtfReaderCases : public testing::TestWithParam<RtfCase> {};

TEST_P(RtfReaderCases, GivesTheDocumentText) {
    const RtfCase& c = GetParam();
    // Comparing optionals keeps an empty document, which gives "", apart from unreadable input,
    // which gives no value.
    EXPECT_EQ(ReadRtfText(c.rtf), c.text);
}

// Opens the given number of groups in total, counting the one with the signature, and closes none
// of them. groups must be at least 1: with 0 the cast would turn -1 into a huge length.
std::string Nested(int groups, const std::string& inner) {
    return "{\\rtf1" + std::string(static_cast<std::size_t>(groups - 1), '{') + inner;
}

// A document as WordPad writes it: header, font and colour tables, generator, \par paragraphs.
const char* const kWordPad = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1036"
                             "{\\fonttbl{\\f0\\fnil\\fcharset0 Calibri;}"
                             "{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}}\r\n"
                             "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                             "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
                             "\\pard\\sa200\\sl276\\slmult1\\cf1\\f0\\fs22\\lang12 "
                             "Premi\\'e8re ligne\\cf0\\par\r\n"
                             "Deuxi\\'e8me \\b gras\\b0  ligne\\par\r\n"
                             "}\r\n";

INSTANTIATE_TEST_SUITE_P(
    Documents, RtfReaderCases,
    testing::Values(
        RtfCase{"WordPad", kWordPad, "Première ligne\nDeuxième gras ligne\n"},
        RtfCase{"FinalParEndsLastParagraph", R"({\rtf1 a\par b\par})", "a\nb\n"},
        RtfCase{"NoFinalPar", R"({\rtf1 a\par\par b})", "a\n\nb"},
        RtfCase{"EmptyDocument", R"({\rtf1})", ""},
        RtfCase{"TabLineAndTableCells", R"({\rtf1 a\tab b\line c\par A\cell B\cell\row})",
                "a\tb\nc\nA\tB\t\n"},
        RtfCase{"EscapedLineBreakIsPar", "{\\rtf1 a\\\r\nb\\\nc}", "a\nb\nc"},
        RtfCase{"RawLineBreaksIgnored", "{\\rtf1 a\r\nb\rc\nd}", "abcd"},
        RtfCase{"ControlWordDelimiters", R"({\rtf1 \b bold\b0  plain\fs-24x})", "bold plainx"},

        // Characters through the code page, \u and the named ones.
        RtfCase{"HexThroughAnsiCpg1252", R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80\'96})", "café €–"},
        RtfCase{"HexWithoutAnsiCpgIs1252", R"({\rtf1 \'E9\'9c\'81})", "éœ\u0081"},
        RtfCase{"HexThroughPc437", R"({\rtf1\pc \'82\'b0\'e1})", "é░ß"},
        RtfCase{"HexThroughAnsiCpg850", R"({\rtf1\ansi\ansicpg850 \'82\'d5})", "éı"},
        RtfCase{"HexThroughAnsiCpg1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8})", "При"},
        RtfCase{"UnknownCodePageFallsBackTo1252", R"({\rtf1\ansi\ansicpg932 \'e9})", "é"},
        RtfCase{"RawHighBytesThroughCodePage", "{\\rtf1 caf\xe9}", "café"},
        RtfCase{"ControlCharactersDropped", "{\\rtf1 a\x01\\'0d\\'0a\\u13 ?b\\'09c}", "ab\tc"},
        RtfCase{"BadHexLeftAsText", R"({\rtf1 \'zz\'4g})", "zz4g"},
        RtfCase{"UnicodeWithDefaultFallback", R"({\rtf1 \u233?t\u-3?})", "ét\ufffd"},
        RtfCase{"Uc0KeepsFollowingText", R"({\rtf1\uc0 \u233 x\u8364y})", "éx€y"},
        RtfCase{"Uc2SkipsTwoHexOrChars", R"({\rtf1\uc2 \u233\'e9\'e9x\u233 abc})", "éxéc"},
        RtfCase{"FallbackControlWordCountsOne", R"({\rtf1 \u233\'e9\par x\u233\b y})", "é\nxéy"},
        RtfCase{"FallbackEndsAtGroupEnd", R"({\rtf1 {\uc3\u233 a}b})", "éb"},
        RtfCase{"UcRestoredAtGroupEnd", R"({\rtf1 {\uc0 \u233}\u233?})", "éé"},
        RtfCase{"HugeUcOnlySkips", R"({\rtf1\uc2147483647 \u233 abc{d}})", "éd"},
        RtfCase{"SurrogatePair", R"({\rtf1 \u-10179?\u-8704?!})", "😀!"},
        RtfCase{"LoneSurrogates", R"({\rtf1 \u55357?x\u56832?\u55357?})", "\ufffdx\ufffd\ufffd"},
        RtfCase{"OutOfRangeUnicode", R"({\rtf1 \u70000?\u-99999999999?\u123456789012345?})",
                "\ufffd\ufffd\ufffd"},
        RtfCase{"Symbols", R"({\rtf1 a\~b\-c\_d \{\}\\ \emdash\endash\bullet})",
                "a\u00a0bc\u2011d {}\\ —–•"},
        RtfCase{"Quotes", R"({\rtf1 \lquote a\rquote \ldblquote b\rdblquote})", "‘a’“b”"},

        // Destinations dropped with their content.
        RtfCase{"StarDestinations", R"({\rtf1 a{\*\unknown x{y}z}b{\*\fldinst HYPERLINK}c})",
                "abc"},
        RtfCase{"FieldResultKept", R"({\rtf1 {\field{\*\fldinst HYPERLINK}{\fldrslt link}}})",
                "link"},
        RtfCase{"PictWithHexData",
                "{\\rtf1 x{\\pict\\wmetafile8\\picw10\\pich10 0a0b7b7d5c\r\n7b7d}y}", "xy"},
        RtfCase{"InfoStylesheetHeaderFooter",
                R"({\rtf1{\stylesheet{\s0 Normal;}}{\info{\title T\'e9\u233?}{\author A}})"
                R"({\header H}{\footer F}{\footnote N}body})",
                "body"},
        RtfCase{"BinBytesLookLikeMarkup", R"({\rtf1 a{\pict\bin6 }}{\\{}b\bin3 }{\c})", "abc"},

        // Damaged documents.
        RtfCase{"Truncated", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}Hello\par Wor)", "Hello\nWor"},
        RtfCase{"TruncatedInsideDestination", R"({\rtf1 a{\pict 0a0b)", "a"},
        RtfCase{"TruncatedHex", "{\\rtf1 ab\\'e", "abe"},
        RtfCase{"TruncatedAfterBackslash", "{\\rtf1 ab\\", "ab"},
        RtfCase{"ExtraClosingBraceEndsDocument", R"({\rtf1 a}b}c)", "a"},
        RtfCase{"HugeBinStopsAtEnd", R"({\rtf1 a\bin99999999999 bc}d)", "a"},
        RtfCase{"NegativeBinSkipsNothing", R"({\rtf1 a\bin-5 bc})", "abc"},
        RtfCase{"LongParameterSaturates",
                R"({\rtf1 \fs123456789012345678901234567890 x\bin-99999999999999 y})", "xy"},
        RtfCase{"DepthAtLimit", Nested(256, "x"), "x"},
        RtfCase{"DepthBeyondLimit", Nested(257, "x"), std::nullopt},
        RtfCase{"DepthBeyondLimitInsideDestination", Nested(2, "\\*" + Nested(256, "")),
                std::nullopt},
        RtfCase{"NotRtfWord", R"({\rtfgarbage here})", std::nullopt},
        RtfCase{"NotRtfAtAll", "plain text", std::nullopt},
        RtfCase{"SignatureIsCaseSensitive", R"({\RTF1 a})", std::nullopt}),
    [](const testing::TestParamInfo<RtfCase>& test) { return std::string(test.param.name); });

TEST(RtfReader, ReusesTheCallersBuffer) {
    // The old content must vanish: the reader replaces the string and doesn't append to it.
    std::string text = "left over from before";
    ASSERT_TRUE(ReadRtfText(R"({\rtf1 new})", text));
    EXPECT_EQ(text, "new");
    // Only the result is checked here; what the string holds after a failure isn't fixed by this
    // test.
    EXPECT_FALSE(ReadRtfText("no rtf", text));
}

} // namespace
