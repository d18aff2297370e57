#pragma once

#include "EffDatabaseError.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// The error code of the client's error that `work` raises; a failure when it raises none.
inline std::uint16_t ErrorCodeOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const dbclient::EffDatabaseError& error) {
        return error.ErrorCode();
    }
    ADD_FAILURE() << "no database error";
    return 0;
}

} // namespace testsupport
