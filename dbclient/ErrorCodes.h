#pragma once

#include <cstdint>
#include <string>

namespace dbclient {

// The client's error codes. Every code the client raises has its text in ffGetErrorText.
namespace ffErr {
inline constexpr std::uint16_t NoCode = 0;
inline constexpr std::uint16_t TableNotFound = 10024;
inline constexpr std::uint16_t InvalidTableName = 10025;
inline constexpr std::uint16_t AliasNotFound = 10231;
inline constexpr std::uint16_t NotADatabase = 10241;
inline constexpr std::uint16_t NeedsRecovery = 10242;
inline constexpr std::uint16_t AccessDenied = 10243;
inline constexpr std::uint16_t ReadFailed = 10258;
inline constexpr std::uint16_t CommsEngineActive = 10496;
inline constexpr std::uint16_t ServerNotFound = 11278;
inline constexpr std::uint16_t ConnectionLost = 11280;
inline constexpr std::uint16_t IncompatibleServer = 12039;
inline constexpr std::uint16_t ServerError = 12050;
} // namespace ffErr

// The client's text for a code: at most 127 characters, empty when it has none.
std::string ffGetErrorText(std::uint16_t code);

} // namespace dbclient
