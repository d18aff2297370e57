#pragma once

#include "TffServerEngine.h"

namespace dbclient::postgres {

// The TCP/IP transport: a PostgreSQL server named by the comms engine's server name
// ("host", "host:port", "[v6]:port"; empty for libpq's default server).
class PgTransport : public TffTransport {
public:
    // Raises ServerNotFound when the server cannot be reached or the name is no address,
    // IncompatibleServer for a server older than PostgreSQL 10.
    std::unique_ptr<TffServerConnection> Connect(const std::string& serverName) override;
};

} // namespace dbclient::postgres
