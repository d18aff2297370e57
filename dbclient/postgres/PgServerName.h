#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dbclient::postgres {

// Where the comms engine's server name points: host and port as libpq takes them. An empty
// host leaves both to libpq's own defaults.
struct PgAddress {
    std::string host;
    std::string port;
    // How messages name the server.
    std::string label;
};

inline constexpr const char* kDefaultPort = "5432";

// "host", "host:port" or "[v6]:port" (port 5432 when none is given); a bare IPv6 address,
// colons and all, is the host alone; empty is libpq's default server. Empty when the name
// cannot be an address (a bad port, a list of hosts).
std::optional<PgAddress> ParseServerName(std::string_view serverName);

// How a message names the server behind a server name.
std::string ServerLabel(std::string_view serverName);

} // namespace dbclient::postgres
