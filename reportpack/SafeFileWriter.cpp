/*
 * Saves a byte array under a file name with blocking POSIX calls. Write makes the temporary file,
 * sets its mode, writes and flushes the data, closes it and only then renames it. The flush has to
 * precede the rename, or a crash could leave the target's name on incomplete data.
 */
#include "SafeFileWriter.h"

#include "Exception.h"
#include "RPStrings.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace reportpack {

namespace {

// "a.rpf" gives ".", "/a.rpf" gives "/" and "/tmp/a.rpf" gives "/tmp".
std::string FolderOf(const std::string& fileName) {
    const std::size_t slash = fileName.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

// A write may take fewer bytes than asked, so the loop goes on from where it stopped.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The mode a new file gets: an existing target's own, else what the umask leaves of 0666.
mode_t ModeFor(const std::string& fileName) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        return info.st_mode & 07777;
    }
    // The umask can be read only by setting it, hence the second call that restores it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

void SafeFileWriter::Write(const std::string& fileName, const QByteArray& bytes) {
    const auto fail = [&fileName] {
        return platform::Exception(RPStrings::Format(RPStrings::CannotCreateFile, fileName));
    };
    if (fileName.empty() || fileName.back() == '/') {
        throw fail();
    }
    const std::string folder = FolderOf(fileName);
    const std::string base = fileName.substr(fileName.rfind('/') + 1);
    // Staying in the target's folder keeps the rename within one directory; mkostemp fills in the
    // X's in place.
    std::string temp = folder + "/." + base + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        throw fail();
    }
    bool ok = ::fchmod(fd, ModeFor(fileName)) == 0 &&
              WriteAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())) &&
              ::fsync(fd) == 0;
    // Closing comes first in the expression so that the descriptor is released after a failure
    // too.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), fileName.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        throw fail();
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace reportpack
