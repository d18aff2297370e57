#include "PgTransport.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"

namespace dbclient::postgres {

std::unique_ptr<TffServerConnection> PgTransport::Connect(const std::string& serverName) {
    throw EffDatabaseError(ffErr::ServerNotFound, "\"" + serverName + "\"");
}

} // namespace dbclient::postgres
