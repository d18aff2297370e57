#pragma once

#include "TffServerEngine.h"

namespace dbclient::postgres {

// The TCP/IP transport: a PostgreSQL server named by the comms engine's server name.
class PgTransport : public TffTransport {
public:
    std::unique_ptr<TffServerConnection> Connect(const std::string& serverName) override;
};

} // namespace dbclient::postgres
