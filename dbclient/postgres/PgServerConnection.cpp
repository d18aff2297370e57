#include "PgServerConnection.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "PgCursor.h"
#include "StrUtils.h"

namespace dbclient::postgres {

namespace {

constexpr const char* kAliases = "SELECT datname FROM pg_catalog.pg_database "
                                 "WHERE datallowconn AND NOT datistemplate ORDER BY datname";

constexpr const char* kTables =
    "SELECT c.relname FROM pg_catalog.pg_class c "
    "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
    "AND pg_catalog.pg_table_is_visible(c.oid) ORDER BY c.relname";

constexpr const char* kAliasState =
    "SELECT datallowconn, pg_catalog.has_database_privilege(oid, 'CONNECT') "
    "FROM pg_catalog.pg_database WHERE datname::text = $1::text";

std::vector<std::string> Column(const PgResult& result) {
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(PQntuples(result.get())));
    for (int i = 0; i < PQntuples(result.get()); ++i) {
        values.emplace_back(PQgetvalue(result.get(), i, 0));
    }
    return values;
}

} // namespace

PgServerConnection::PgServerConnection(PgAddress address)
    : address_(std::move(address)), maintenance_(OpenMaintenance()) {}

std::unique_ptr<PgConnection> PgServerConnection::OpenMaintenance() const {
    PgConnectFailure failure;
    if (auto connection = PgConnection::TryOpen(address_, "postgres", failure)) {
        return connection;
    }
    // Only a server that answered can be missing the database; a server that did not would
    // just make the user wait twice.
    if (failure.reachedServer) {
        PgConnectFailure second;
        if (auto connection = PgConnection::TryOpen(address_, "template1", second)) {
            return connection;
        }
    }
    throw EffDatabaseError(ffErr::ServerNotFound, address_.label + " (" + failure.message + ")");
}

std::unique_ptr<PgConnection> PgServerConnection::OpenAlias(const std::string& alias) const {
    PgConnectFailure failure;
    if (auto connection = PgConnection::TryOpen(address_, alias, failure)) {
        return connection;
    }
    RaiseAliasFailure(alias, failure);
}

void PgServerConnection::RaiseAliasFailure(const std::string& alias,
                                           const PgConnectFailure& failure) const {
    const std::string where = "alias " + platform::Quoted(alias) + " on " + address_.label;
    if (!failure.reachedServer) {
        throw EffDatabaseError(ffErr::ServerNotFound, where + " (" + failure.message + ")");
    }
    // libpq gives no SQLSTATE for a failed connection: ask the server what is wrong with
    // the database, on a connection of its own (the session's may be as gone as this one).
    std::unique_ptr<PgConnection> probe;
    try {
        probe = OpenMaintenance();
    } catch (const EffDatabaseError&) {
        throw EffDatabaseError(ffErr::ServerNotFound, where + " (" + failure.message + ")");
    }
    const PgResult state = probe->ExecParams(kAliasState, {alias}, where);
    if (PQntuples(state.get()) == 0) {
        throw EffDatabaseError(ffErr::AliasNotFound, where);
    }
    if (std::string_view(PQgetvalue(state.get(), 0, 0)) != "t" ||
        std::string_view(PQgetvalue(state.get(), 0, 1)) != "t") {
        throw EffDatabaseError(ffErr::AccessDenied, where + " (" + failure.message + ")");
    }
    throw EffDatabaseError(ffErr::ServerError, where + " (" + failure.message + ")");
}

std::vector<std::string> PgServerConnection::AliasNames() {
    const std::string where = "aliases of " + address_.label;
    // The server may have restarted since the session connected: one new connection, then.
    if (maintenance_->Broken()) {
        maintenance_ = OpenMaintenance();
    }
    try {
        return Column(maintenance_->Exec(kAliases, where));
    } catch (const EffDatabaseError& error) {
        if (error.ErrorCode() != ffErr::ConnectionLost) {
            throw;
        }
    }
    maintenance_ = OpenMaintenance();
    return Column(maintenance_->Exec(kAliases, where));
}

std::vector<std::string> PgServerConnection::TableNames(const std::string& alias) {
    const std::unique_ptr<PgConnection> connection = OpenAlias(alias);
    return Column(connection->Exec(kTables, "tables of alias " + platform::Quoted(alias)));
}

std::unique_ptr<TffCursor> PgServerConnection::OpenTable(const std::string& alias,
                                                         const std::string& table) {
    return std::make_unique<PgCursor>(OpenAlias(alias), alias, table);
}

} // namespace dbclient::postgres
