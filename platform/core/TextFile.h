#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The first line of a text file: every byte up to the first CR or Ctrl-Z, or to the end of
// the file. A line feed does not end it. Only the first `keepCodePoints` characters are kept,
// so an endless first line is read without being held; `whole` tells whether `kept` is all of it.
struct TFirstLine {
    std::string kept;
    bool whole = true;
};

// Raises EInOutError when the file cannot be opened, read or closed.
TFirstLine ReadFirstLine(const std::string& path, std::size_t keepCodePoints);

// A text file written line by line: bound once to a path, then created, or opened at its end,
// written and closed again. Every step that fails raises EInOutError at once.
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

    std::string path_;
    std::string buffer_;
    int fd_ = -1;
};

} // namespace platform
