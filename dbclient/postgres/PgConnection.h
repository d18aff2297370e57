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
// It never blocks: every wait for the server polls its socket, lets the caller's wait hook
// run (TffWaitHook), and ends with ConnectionLost once the server has been silent too long.
class PgConnection {
public:
    // Seconds to wait for a server that does not answer a connection.
    static constexpr int kConnectTimeoutSeconds = 10;
    // Seconds of silence (no byte from the server) after which a statement's reply is given
    // up and the connection counts as lost. Statements here read a table forward or the
    // catalog, so the server sends something well within it; a record count over a table too
    // large to count in this time is the one reply that could take longer.
    static constexpr int kReplyTimeoutSeconds = 30;
    // TCP keepalives, so that a peer gone from the network is noticed even between
    // statements: the first probe after 10 s of quiet, then every 5 s, lost after 3 unanswered
    // (about 25 s); and data the server has not acknowledged for 30 s ends the connection.
    static constexpr int kKeepaliveIdleSeconds = 10;
    static constexpr int kKeepaliveIntervalSeconds = 5;
    static constexpr int kKeepaliveCount = 3;
    static constexpr int kUnacknowledgedTimeoutMs = 30000;

    // Connects to `database`; null with `failure` filled when it cannot. Raises
    // IncompatibleServer for a server older than PostgreSQL 10.
    static std::unique_ptr<PgConnection>
    TryOpen(const PgAddress& address, const std::string& database, PgConnectFailure& failure);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PGconn* Handle() const { return connection_; }
    // Gone, or given up while a reply was awaited (so it is never waited on again).
    bool Broken() const { return abandoned_ || PQstatus(connection_) == CONNECTION_BAD; }

    // Runs a statement (several, without parameters); raises the client's error naming
    // `where` when it fails.
    PgResult Exec(const std::string& sql, const std::string& where);
    // One statement with text parameters $1, $2, ..., passed apart from the SQL.
    PgResult ExecParams(const std::string& sql, std::initializer_list<std::string_view> params,
                        const std::string& where);
    // Sends a statement without waiting for its reply; false when it cannot be sent.
    bool Send(const std::string& sql);
    // Waits for every result of what was sent; raises for the first that failed, else
    // answers the last one.
    PgResult Collect(const std::string& where);

    // The identifier quoted by libpq, for pasting into SQL.
    std::string QuoteIdentifier(std::string_view name) const;

private:
    explicit PgConnection(PGconn* connection) : connection_(connection) {}
    // The next result of what was sent, null once there is none; waits as said above.
    PgResult NextResult(const std::string& where);
    // ConnectionLost for a reply that stopped coming.
    [[noreturn]] void RaiseAbandoned(const std::string& where);
    // The result when it succeeded; raises the client's error naming `where` otherwise, and
    // for no result at all.
    PgResult Checked(PGresult* result, const std::string& where) const;

    PGconn* connection_;
    bool abandoned_ = false;
};

} // namespace dbclient::postgres
