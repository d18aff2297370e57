#pragma once

#include <cstdint>
#include <string>

namespace dbclient {
class TffCommsEngine;
class TffSession;
} // namespace dbclient

namespace connection {

// Finds "ffserver.in" (current directory, then ../exec/, then exec/ under the first folder
// ending in ".win"), and connects through StartSession. True when the file was read and the
// comms engine and then the session became active. Database errors while connecting are
// reported (when ShowMessages) and answered false; every other error passes to the caller.
bool ConnectServer(dbclient::TffCommsEngine& engine, dbclient::TffSession& session,
                   bool ShowMessages);

// Reads the server's name from the first line of `path` and connects.
bool StartSession(dbclient::TffCommsEngine& engine, dbclient::TffSession& session,
                  const std::string& path, bool ShowMessages);

// The path ConnectServer takes when neither of the first two candidates exists.
std::string FallbackConfigPath(const std::string& currentDir);

// The French messages, as the dialogs show them (lines separated by CR).
namespace messages {
std::string MissingFile(const std::string& path);
std::string ServerNotFound(const std::string& serverName);
std::string WrongVersion(const std::string& serverName);
std::string Unexpected(unsigned errorCode, const std::string& clientText);
// The message for a database error raised while connecting, chosen by its code.
std::string ForConnectError(std::uint16_t errorCode, const std::string& serverName);
} // namespace messages

} // namespace connection
