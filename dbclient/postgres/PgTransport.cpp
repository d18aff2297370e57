#include "PgTransport.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "PgServerConnection.h"
#include "PgServerName.h"

namespace dbclient::postgres {

std::unique_ptr<TffServerConnection> PgTransport::Connect(const std::string& serverName) {
    std::optional<PgAddress> address = ParseServerName(serverName);
    if (!address) {
        throw EffDatabaseError(ffErr::ServerNotFound,
                               ServerLabel(serverName) + " is not a host, host:port or [v6]:port");
    }
    return std::make_unique<PgServerConnection>(std::move(*address));
}

} // namespace dbclient::postgres
