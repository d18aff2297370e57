#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Base of every failure the program reports; the message is shown to the user as is.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A failed file operation. ErrorCode is the errno that caused it.
class EInOutError : public Exception {
public:
    explicit EInOutError(int errnoValue);
    // The same failure told in a text of its own (one that names the file, say).
    EInOutError(int errnoValue, const std::string& message);
    int ErrorCode() const { return errorCode_; }

    // The French program shows the class library's English texts for these.
    static std::string MessageFor(int errnoValue);

private:
    int errorCode_;
};

} // namespace platform
