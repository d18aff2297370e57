/*
 * Checks file lookup, first-line reading, text-file writing, errno messages and the string helpers
 * against real files and fixed tables. Each test that needs files builds them in its own TempDir,
 * then compares what the platform call returns, throws or leaves on disk. For text files the order
 * is AssignFile(), then Rewrite() or Append(), then WriteLn(), then CloseFile(), and failures
 * arrive as EInOutError. The tests depend on Linux: they read /proc/self/exe and use /dev/full to
 * get a disk that is always full.
 */
#include "Exception.h"
#include "FileSystem.h"
#include "StrUtils.h"
#include "TestSupport.h"
#include "TextFile.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

TEST(FileExists, OnlyThingsThatAreNotDirectories) {
    TempDir dir;
    WriteFile(dir / "file", "x");
    fs::create_directory(dir.Path() / "folder");
    fs::create_symlink(dir.Path() / "file", dir.Path() / "link-to-file");
    fs::create_symlink(dir.Path() / "folder", dir.Path() / "link-to-folder");
    // The target "nothing" is never created. Links are judged by what they lead to, so this one
    // counts as missing although the link itself exists.
    fs::create_symlink(dir.Path() / "nothing", dir.Path() / "dangling");
    EXPECT_TRUE(platform::FileExists(dir / "file"));
    EXPECT_TRUE(platform::FileExists(dir / "link-to-file"));
    EXPECT_FALSE(platform::FileExists(dir / "folder"));
    EXPECT_FALSE(platform::FileExists(dir / "link-to-folder"));
    EXPECT_FALSE(platform::FileExists(dir / "dangling"));
    EXPECT_FALSE(platform::FileExists(dir / "missing"));
}

TEST(Paths, CurrentDirAndExecutableFolder) {
    TempDir dir;
    testsupport::ScopedCurrentDir cwd(dir.Path());
    // The temporary directory may be reached through a symbolic link, while the system reports the
    // working directory with links resolved, hence the canonical path.
    EXPECT_EQ(platform::GetCurrentDir(), fs::canonical(dir.Path()).string());
    const std::string exe = fs::canonical("/proc/self/exe").string();
    // The + 1 keeps the final slash: "/a/b/prog" gives "/a/b/", so a file name can be appended
    // directly.
    EXPECT_EQ(platform::ExecutableFolder(), exe.substr(0, exe.rfind('/') + 1));
}

// Codes without a text of their own fall back to the number, as EIO does with 5. Three codes share
// "File access denied", so ErrorCode() has to keep the original errno to tell them apart.
TEST(EInOutError, MessagesForErrno) {
    const struct {
        int error;
        const char* message;
    } cases[] = {
        {ENOENT, "File not found"},    {EACCES, "File access denied"},
        {EPERM, "File access denied"}, {EISDIR, "File access denied"},
        {ENOSPC, "Disk full"},         {EIO, "I/O error 5"},
        {ENXIO, "I/O error 6"},
    };
    for (const auto& c : cases) {
        const platform::EInOutError error(c.error);
        EXPECT_STREQ(error.what(), c.message);
        EXPECT_EQ(error.ErrorCode(), c.error);
    }
}

// The limit counts characters, not bytes: "ééé" with a limit of 2 keeps four bytes. A lone line
// feed doesn't end the line, so "a\nb\nc" comes back in one piece. whole turns false only when
// characters of the line were left out, not when text follows its end.
TEST(ReadFirstLine, LineEndsAtCarriageReturnOrCtrlZ) {
    const struct {
        std::string content;
        std::size_t keep;
        std::string kept;
        bool whole;
    } cases[] = {
        {"SOLO\r\nnext", 63, "SOLO", true},
        {"SOLO\x1a\r\n", 63, "SOLO", true},
        {"SOLO", 63, "SOLO", true},
        {"a\nb\nc", 63, "a\nb\nc", true},
        {"", 63, "", true},
        {"\r\n", 63, "", true},
        {"\ufeffSOLO", 63, "\ufeffSOLO", true}, // a byte-order mark is text
        {"abcdef\r", 3, "abc", false},
        {"ééé", 2, "éé", false},
        {"ab\xC3", 3, "ab\xC3", true}, // a broken character counts as one
        {"\t x \r", 63, "\t x ", true},
    };
    TempDir dir;
    for (const auto& c : cases) {
        WriteFile(dir / "f", c.content);
        const platform::TFirstLine line = platform::ReadFirstLine(dir / "f", c.keep);
        EXPECT_EQ(line.kept, c.kept) << c.content;
        EXPECT_EQ(line.whole, c.whole) << c.content;
    }
}

TEST(ReadFirstLine, LongLineAcrossReadChunks) {
    TempDir dir;
    // The CR lies far beyond the first chunk; only the kept characters count.
    WriteFile(dir / "f", std::string(200000, 'z') + "\rSOLO");
    const platform::TFirstLine line = platform::ReadFirstLine(dir / "f", 63);
    EXPECT_EQ(line.kept, std::string(63, 'z'));
    EXPECT_FALSE(line.whole);
}

TEST(ReadFirstLine, MissingFileRaises) {
    TempDir dir;
    // A missing file has to throw, since an empty file already gives an empty line with whole set.
    EXPECT_THROW(platform::ReadFirstLine(dir / "absent", 63), platform::EInOutError);
}

TEST(TextFile, CreateAppendAndKeepEveryByte) {
    TempDir dir;
    platform::TTextFile file;
    file.AssignFile(dir / "out.txt");
    file.Rewrite();
    file.CloseFile();
    EXPECT_EQ(ReadFile(dir / "out.txt"), "");
    // Each round reopens the file with Append(), so the assigned name has to survive CloseFile().
    // The Ctrl-Z inside the second line must neither end the file nor be overwritten by the next
    // append, and the empty string still writes its CR LF.
    for (const std::string& line : {std::string("a|b|"),
                                    std::string("x\x1a"
                                                "y"),
                                    std::string()}) {
        file.Append();
        file.WriteLn(line);
        file.CloseFile();
    }
    EXPECT_EQ(ReadFile(dir / "out.txt"), std::string("a|b|\r\nx\x1a"
                                                     "y\r\n\r\n"));
    // Creating again empties it.
    file.Rewrite();
    file.CloseFile();
    EXPECT_EQ(ReadFile(dir / "out.txt"), "");
}

TEST(TextFile, FailuresRaiseTheirIoError) {
    TempDir dir;
    platform::TTextFile file;
    file.AssignFile(dir / "absent.txt");
    try {
        file.Append();
        // Reached only if Append() didn't throw; it must not create the absent file instead.
        FAIL();
    } catch (const platform::EInOutError& error) {
        EXPECT_STREQ(error.what(), "File not found");
    }
    fs::create_directory(dir.Path() / "folder");
    // The same object is assigned again after a failed open, so that failure must leave it usable.
    file.AssignFile(dir / "folder");
    try {
        file.Rewrite();
        FAIL();
    } catch (const platform::EInOutError& error) {
        // A folder gets a message naming the path instead of the general errno text. The slash
        // binds tighter than the plus signs, so the path is built before the quotes are joined to
        // it.
        EXPECT_EQ(error.Message(), "\"" + dir / "folder" +
                                       "\" is a folder, not a regular file: it is not written to");
    }
    // A full disk shows when the buffered line is written out, at the latest when closing.
    file.AssignFile("/dev/full");
    file.Append();
    // This stands outside the try block: one short line has to stay in the buffer, and an
    // exception here would fail the test.
    file.WriteLn("line");
    try {
        file.CloseFile();
        FAIL();
    } catch (const platform::EInOutError& error) {
        EXPECT_STREQ(error.what(), "Disk full");
    }
    // A close that throws must still leave the file closed.
    EXPECT_FALSE(file.IsOpen());
}

TEST(StrUtils, CutsAndCases) {
    // "été" is five bytes long; its first two characters take three, and the cut never splits a
    // character.
    EXPECT_EQ(platform::Utf8Left("été", 2), "ét");
    EXPECT_EQ(platform::Utf8Left("😀x", 1), "😀");
    EXPECT_EQ(platform::Utf8Left("\xFF\xFEz", 2), "\xFF\xFE");
    EXPECT_EQ(platform::Utf8Left("\xE2\x82", 1),
              "\xE2"); // truncated sequence: a byte is a character
    // Only a to z change; the bytes of é pass through as they are.
    EXPECT_EQ(platform::AsciiUpperCase("sécurité"), "SéCURITé");
    // The length 11 is given because the text starts with a NUL, which would otherwise end it at
    // once. Control characters are trimmed like spaces, but the no-break space below is kept.
    EXPECT_EQ(platform::Trim(std::string_view("\0 \t a b \x1f\r\n", 11)), "a b");
    EXPECT_EQ(platform::Trim("\u00a0x\u00a0"), "\u00a0x\u00a0");
    EXPECT_EQ(platform::Trim("   "), "");
}

// minDigits counts digits without the sign, so -7 with 3 becomes "-007", and longer numbers are
// never cut. INT64_MIN is listed because its magnitude doesn't fit in an int64_t, so plain
// negation would overflow.
TEST(StrUtils, AppendIntegerKeepsTheSignBeforeItsZeros) {
    const struct {
        std::int64_t value;
        int minDigits;
        const char* text;
    } cases[] = {
        {0, 1, "0"},
        {7, 2, "07"},
        {2003, 4, "2003"},
        {12345, 2, "12345"},
        {-7, 3, "-007"},
        {INT64_MAX, 1, "9223372036854775807"},
        {INT64_MIN, 1, "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        // The leading "x" shows that the number is appended and earlier content kept.
        std::string out = "x";
        platform::AppendInteger(out, c.value, c.minDigits);
        EXPECT_EQ(out, std::string("x") + c.text) << c.value;
    }
}

} // namespace
