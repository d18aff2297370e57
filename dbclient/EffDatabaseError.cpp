#include "EffDatabaseError.h"

#include "ErrorCodes.h"

namespace dbclient {

namespace {

std::string Compose(std::uint16_t code, const std::string& detail) {
    std::string text = ffGetErrorText(code);
    if (text.empty()) {
        text = "Database error " + std::to_string(code);
    }
    if (!detail.empty()) {
        text += ": " + detail;
    }
    return text;
}

} // namespace

EffDatabaseError::EffDatabaseError(std::uint16_t code, const std::string& detail)
    : EDatabaseError(Compose(code, detail)), errorCode_(code) {}

} // namespace dbclient
