#include "PgServerName.h"

#include <algorithm>

namespace dbclient::postgres {

namespace {

bool ValidPort(std::string_view port) {
    if (port.empty() || port.size() > 5 ||
        !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    const int value = std::stoi(std::string(port));
    return value >= 1 && value <= 65535;
}

// libpq reads a comma as a list of hosts, and a NUL would cut the name short.
bool ValidHost(std::string_view host) {
    return !host.empty() && host.find(',') == std::string_view::npos &&
           host.find('\0') == std::string_view::npos;
}

} // namespace

std::string ServerLabel(std::string_view serverName) {
    if (serverName.empty()) {
        return "the default server";
    }
    return "server \"" + std::string(serverName) + "\"";
}

std::optional<PgAddress> ParseServerName(std::string_view serverName) {
    PgAddress address;
    address.label = ServerLabel(serverName);
    if (serverName.empty()) {
        return address;
    }
    std::string_view host = serverName;
    std::string_view port = kDefaultPort;
    if (serverName.front() == '[') {
        const std::size_t close = serverName.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = serverName.substr(1, close - 1);
        const std::string_view rest = serverName.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                return std::nullopt;
            }
            port = rest.substr(1);
        }
    } else if (std::count(serverName.begin(), serverName.end(), ':') == 1) {
        const std::size_t colon = serverName.find(':');
        host = serverName.substr(0, colon);
        port = serverName.substr(colon + 1);
    }
    if (!ValidHost(host) || !ValidPort(port)) {
        return std::nullopt;
    }
    address.host = host;
    address.port = port;
    return address;
}

} // namespace dbclient::postgres
