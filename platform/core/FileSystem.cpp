#include "FileSystem.h"

#include "Exception.h"

#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The type bits of what the path names, links followed; nothing when it names nothing.
std::optional<mode_t> FileType(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_mode & S_IFMT;
}

} // namespace

bool FileExists(const std::string& path) {
    const auto type = FileType(path);
    return type && *type != S_IFDIR;
}

bool IsRegularFile(const std::string& path) {
    const auto type = FileType(path);
    return type && *type == S_IFREG;
}

bool IsRegularFileItself(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string GetCurrentDir() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            throw EInOutError(errno);
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string ExecutableFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) {
            throw EInOutError(errno);
        }
        if (static_cast<std::size_t>(n) < buffer.size()) {
            std::string path(buffer.data(), static_cast<std::size_t>(n));
            return path.substr(0, path.rfind('/') + 1);
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace platform
