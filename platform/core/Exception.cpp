#include "Exception.h"

#include <cerrno>

namespace platform {

EInOutError::EInOutError(int errnoValue)
    : Exception(MessageFor(errnoValue)), errorCode_(errnoValue) {}

EInOutError::EInOutError(int errnoValue, const std::string& message)
    : Exception(message), errorCode_(errnoValue) {}

std::string EInOutError::MessageFor(int errnoValue) {
    switch (errnoValue) {
    case ENOENT:
    case ENOTDIR:
        return "File not found";
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return "File access denied";
    case ENOSPC:
    case EDQUOT:
    case EFBIG: // the file may grow no further (a file-size limit): no room, as for a full disk
        return "Disk full";
    default:
        return "I/O error " + std::to_string(errnoValue);
    }
}

} // namespace platform
