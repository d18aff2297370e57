#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The first line of a text file: every byte up to the first CR or Ctrl-Z, or to the end of
// the file. A line feed does not end it. Only the first `keepCodePoints` characters are kept;
// `whole` tells whether `kept` is all of it.
struct TFirstLine {
    std::string kept;
    bool whole = true;
};

// Bytes of a first line read at most: far beyond any line worth keeping, so that a huge file
// without a line end is not read to its end. A longer line is not whole.
inline constexpr std::size_t kFirstLineReadLimit = 64 * 1024;

// Raises EInOutError when the file cannot be opened, read or closed, and when it is no regular
// file (a pipe or a device could block the reader or never end), naming the path. A link is
// followed.
TFirstLine ReadFirstLine(const std::string& path, std::size_t keepCodePoints);

// A text file written line by line: bound once to a path, then created, or opened at its end,
// written and closed again. Every step that fails raises EInOutError at once.
// The path must name a regular file itself: a symbolic link is never followed, and a folder,
// pipe or device is refused by Rewrite, with an error naming the path, before anything is
// written. Append, once a line, refuses links, folders and pipes no one reads without a system
// call of its own; what it opens is the file Rewrite checked unless someone swaps it meanwhile.
// No open blocks.
// A write that fails (a full disk) puts the file back to its length at the last Rewrite or
// Append, so that what one opening wrote, a line, is in the file whole or not at all.
class TTextFile {
public:
    TTextFile() = default;
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;
    ~TTextFile();

    void AssignFile(const std::string& path);
    const std::string& FileName() const { return path_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Creates the file, or empties an existing one, and leaves it open for writing.
    void Rewrite();
    // Opens the existing file for writing at its end; nothing in it is changed.
    void Append();
    void Write(std::string_view bytes);
    // The bytes, then CR LF.
    void WriteLn(std::string_view bytes);
    // Writes what is buffered and closes; a failure of either raises.
    void CloseFile();

private:
    void Open(int flags);
    void Flush();
    // Takes back what this opening wrote, after a write failed with `error`; raises.
    [[noreturn]] void UndoWrites(int error);

    std::string path_;
    std::string buffer_;
    int fd_ = -1;
    std::size_t written_ = 0; // bytes written since the file was opened
};

} // namespace platform
