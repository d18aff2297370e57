#pragma once

#include "PgServerName.h"

#include <initializer_list>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <string_view>

namespace dbclient::postgres {

struct PgResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// Why a connection could not be made.
struct PgConnectFailure {
    std::string message; // libpq's, on one line
    // The server answered (so the failure came from it: authentication, a missing database,
    // too many connections), as against no server reached, or none answering in time.
    bool reachedServer = false;
};

// One libpq connection to one database, with the session settings the value texts rely on.
class PgConnection {
public:
    // Seconds to wait for a server that does not answer.
    static constexpr int kConnectTimeoutSeconds = 10;

    // Connects to `database`; null with `failure` filled when it cannot. Raises
    // IncompatibleServer for a server older than PostgreSQL 10.
    static std::unique_ptr<PgConnection>
    TryOpen(const PgAddress& address, const std::string& database, PgConnectFailure& failure);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PGconn* Handle() const { return connection_; }
    bool Broken() const { return PQstatus(connection_) == CONNECTION_BAD; }

    // Runs a statement (several, without parameters); raises the client's error naming
    // `where` when it fails.
    PgResult Exec(const std::string& sql, const std::string& where) const;
    // One statement with text parameters $1, $2, ..., passed apart from the SQL.
    PgResult ExecParams(const std::string& sql, std::initializer_list<std::string_view> params,
                        const std::string& where) const;
    // Checks a result of Exec-like calls made elsewhere.
    PgResult Checked(PGresult* result, const std::string& where) const;

    // The identifier quoted by libpq, for pasting into SQL.
    std::string QuoteIdentifier(std::string_view name) const;

private:
    explicit PgConnection(PGconn* connection) : connection_(connection) {}

    PGconn* connection_;
};

} // namespace dbclient::postgres
