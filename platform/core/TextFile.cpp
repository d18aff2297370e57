#include "TextFile.h"

#include "Exception.h"
#include "StrUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kCtrlZ = '\x1a';
constexpr std::size_t kFlushSize = 64 * 1024;

int OpenOrRaise(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw EInOutError(errno);
    }
    return fd;
}

void CloseOrRaise(int fd) {
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    if (::close(fd) != 0 && errno != EINTR) {
        throw EInOutError(errno);
    }
}

} // namespace

TFirstLine ReadFirstLine(const std::string& path, std::size_t keepCodePoints) {
    const int fd = OpenOrRaise(path, O_RDONLY);
    TFirstLine line;
    // Bytes kept may end inside a character that later bytes complete, so a little more than
    // the kept characters is held until the end and cut once.
    const std::size_t holdBytes = keepCodePoints * 4 + 4;
    std::vector<char> chunk(64 * 1024);
    bool ended = false;
    while (!ended) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int error = errno;
            ::close(fd);
            throw EInOutError(error);
        }
        if (n == 0) {
            break;
        }
        std::size_t used = 0;
        for (; used < static_cast<std::size_t>(n); ++used) {
            if (chunk[used] == kCarriageReturn || chunk[used] == kCtrlZ) {
                ended = true;
                break;
            }
        }
        const std::size_t room = holdBytes - std::min(holdBytes, line.kept.size());
        if (used > room) {
            line.whole = false;
        }
        line.kept.append(chunk.data(), std::min(used, room));
    }
    CloseOrRaise(fd);
    const std::size_t keptBytes = Utf8PrefixBytes(line.kept, keepCodePoints);
    if (keptBytes < line.kept.size()) {
        line.whole = false;
        line.kept.resize(keptBytes);
    }
    return line;
}

TTextFile::~TTextFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void TTextFile::AssignFile(const std::string& path) {
    path_ = path;
}

void TTextFile::Open(int flags) {
    if (fd_ >= 0) {
        CloseFile();
    }
    buffer_.clear();
    fd_ = OpenOrRaise(path_, flags);
}

void TTextFile::Rewrite() {
    Open(O_WRONLY | O_CREAT | O_TRUNC);
}

void TTextFile::Append() {
    Open(O_WRONLY | O_APPEND);
}

void TTextFile::Write(std::string_view bytes) {
    if (fd_ < 0) {
        throw EInOutError(EBADF);
    }
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushSize) {
        Flush();
    }
}

void TTextFile::WriteLn(std::string_view bytes) {
    Write(bytes);
    Write("\r\n");
}

void TTextFile::Flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw EInOutError(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void TTextFile::CloseFile() {
    if (fd_ < 0) {
        throw EInOutError(EBADF);
    }
    const int fd = fd_;
    try {
        Flush();
    } catch (...) {
        fd_ = -1;
        buffer_.clear();
        ::close(fd);
        throw;
    }
    fd_ = -1;
    CloseOrRaise(fd);
}

} // namespace platform
