#include "Exception.h"

#include <cerrno>

namespace platform {

EInOutError::EInOutError(int errnoValue)
    : Exception(MessageFor(errnoValue)), errorCode_(errnoValue) {}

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
        return "Disk full";
    default:
        return "I/O error " + std::to_string(errnoValue);
    }
}

} // namespace platform
