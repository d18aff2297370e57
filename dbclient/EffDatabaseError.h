#pragma once

#include "Exception.h"

#include <cstdint>
#include <string>

namespace dbclient {

// The data-set layer's error (closed data set, a value that does not fit its field, ...).
class EDatabaseError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// The database client's error: its 16-bit code tells failures apart. The message is the
// client's text for the code, followed by what the failure concerns.
class EffDatabaseError : public EDatabaseError {
public:
    explicit EffDatabaseError(std::uint16_t code, const std::string& detail = {});
    std::uint16_t ErrorCode() const { return errorCode_; }

private:
    std::uint16_t errorCode_;
};

// The data-set layer's text for an operation on a closed data set.
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";

} // namespace dbclient
