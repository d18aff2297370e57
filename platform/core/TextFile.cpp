#include "TextFile.h"

#include "Exception.h"
#include "StrUtils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kCtrlZ = '\x1a';
constexpr std::size_t kFlushSize = 64 * 1024;

// What the path names, in words, for a refusal.
std::string KindOf(const std::string& path, bool followLink) {
    struct stat info {};
    if ((followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) {
        return "not a regular file";
    }
    switch (info.st_mode & S_IFMT) {
    case S_IFLNK:
        return "a symbolic link";
    case S_IFDIR:
        return "a folder";
    case S_IFIFO:
        return "a named pipe";
    case S_IFCHR:
    case S_IFBLK:
        return "a device";
    case S_IFSOCK:
        return "a socket";
    default:
        return "not a regular file";
    }
}

// What a file is opened for, as a refusal says it.
struct TUse {
    bool followLink;
    const char* refused;
};
constexpr TUse kReading{true, "not read"};
constexpr TUse kWriting{false, "not written to"};

[[noreturn]] void RaiseNotRegular(const std::string& path, int error, const TUse& use) {
    throw EInOutError(error, Quoted(path) + " is " + KindOf(path, use.followLink) +
                                 ", not a regular file: it is " + use.refused);
}

// Opens without blocking (a pipe with nobody at the other end, a device), and for writing
// without following a link in the last component; anything but a regular file is refused.
int OpenRegularOrRaise(const std::string& path, int flags, const TUse& use) {
    flags |= O_CLOEXEC | O_NONBLOCK | (use.followLink ? 0 : O_NOFOLLOW);
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        // ELOOP: a link; EISDIR: a folder; ENXIO: a pipe no one reads, a socket, a device gone.
        if (error == ELOOP || error == EISDIR || error == ENXIO) {
            RaiseNotRegular(path, error, use);
        }
        throw EInOutError(error);
    }
    return fd;
}

// The descriptor's file must be regular (pipes and devices open without failing).
void CheckRegular(int fd, const std::string& path, const TUse& use) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throw EInOutError(error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        RaiseNotRegular(path, EINVAL, use);
    }
}

void CloseOrRaise(int fd) {
    // Linux releases the descriptor even when close reports an error, so it is never retried.
    if (::close(fd) != 0 && errno != EINTR) {
        throw EInOutError(errno);
    }
}

} // namespace

TFirstLine ReadFirstLine(const std::string& path, std::size_t keepCodePoints) {
    const int fd = OpenRegularOrRaise(path, O_RDONLY, kReading);
    CheckRegular(fd, path, kReading);
    TFirstLine line;
    // Bytes kept may end inside a character that later bytes complete, so a little more than
    // the kept characters is held until the end and cut once.
    const std::size_t holdBytes = keepCodePoints * 4 + 4;
    std::vector<char> chunk(64 * 1024);
    std::size_t lineBytes = 0;
    bool ended = false;
    while (!ended) {
        if (lineBytes >= kFirstLineReadLimit) {
            line.whole = false;
            break;
        }
        const ssize_t n =
            ::read(fd, chunk.data(), std::min(chunk.size(), kFirstLineReadLimit - lineBytes));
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
        lineBytes += used;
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
    written_ = 0;
    fd_ = OpenRegularOrRaise(path_, flags, kWriting);
}

void TTextFile::Rewrite() {
    // Emptied only once it is known to be a regular file.
    Open(O_WRONLY | O_CREAT);
    const int fd = fd_;
    fd_ = -1;
    CheckRegular(fd, path_, kWriting);
    if (::ftruncate(fd, 0) != 0) {
        const int error = errno;
        ::close(fd);
        throw EInOutError(error);
    }
    fd_ = fd;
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
            UndoWrites(errno);
        }
        // A short write (the disk filling up) is followed by the write that says why.
        done += static_cast<std::size_t>(n);
        written_ += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void TTextFile::UndoWrites(int error) {
    buffer_.clear();
    if (written_ == 0) {
        throw EInOutError(error);
    }
    // The file ends with what this opening wrote (it appends, or was emptied first).
    struct stat info {};
    int undoError = 0;
    if (::fstat(fd_, &info) != 0) {
        undoError = errno;
    } else {
        const off_t before = info.st_size - static_cast<off_t>(written_);
        if (::ftruncate(fd_, before < 0 ? 0 : before) != 0) {
            undoError = errno;
        }
    }
    if (undoError == 0) {
        written_ = 0;
        throw EInOutError(error);
    }
    throw EInOutError(error, EInOutError::MessageFor(error) + "\r" + Quoted(path_) +
                                 " could not be put back to its length before the last write (" +
                                 EInOutError::MessageFor(undoError) + "): it ends with a cut line");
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
