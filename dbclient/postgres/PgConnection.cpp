#include "PgConnection.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "PgErrors.h"
#include "ProgramIdentity.h"
#include "TffWaitHook.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <poll.h>
#include <string>
#include <vector>

namespace dbclient::postgres {

namespace {

using Clock = std::chrono::steady_clock;

// What the value texts rely on, whatever the server's or the role's defaults: ISO dates,
// exact floats, intervals and bytea in the forms the fields and the decoder read.
constexpr const char* kSessionSettings = "SET DateStyle TO ISO; SET extra_float_digits TO 3; "
                                         "SET IntervalStyle TO postgres; SET bytea_output TO hex";

bool PastTransport(ConnStatusType status) {
    return status != CONNECTION_STARTED && status != CONNECTION_NEEDED &&
           status != CONNECTION_MADE && status != CONNECTION_BAD;
}

// One turn of a wait: the socket polled for at most one hook interval. Answers what it is
// ready for (poll's revents), 0 when the turn passed, -1 when poll itself failed (errno set).
int PollOnce(int socket, short events, Clock::time_point deadline) {
    pollfd entry{};
    entry.fd = socket;
    entry.events = events;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int ready =
        ::poll(&entry, 1,
               static_cast<int>(std::clamp<std::int64_t>(left, 0, dbclient::kWaitHookIntervalMs)));
    if (ready < 0) {
        return errno == EINTR ? 0 : -1;
    }
    return ready == 0 ? 0 : entry.revents;
}

// Waits until the socket is ready as libpq asks, or the deadline passes; the wait hook runs
// meanwhile.
bool WaitForSocket(int socket, PostgresPollingStatusType want, Clock::time_point deadline) {
    const short events = want == PGRES_POLLING_READING ? POLLIN : POLLOUT;
    for (;;) {
        const int ready = PollOnce(socket, events, deadline);
        if (ready != 0) {
            return true; // ready, or a socket failure for libpq to see and report
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        waiting::WhileWaiting();
    }
}

} // namespace

std::unique_ptr<PgConnection> PgConnection::TryOpen(const PgAddress& address,
                                                    const std::string& database,
                                                    PgConnectFailure& failure) {
    // Keywords, never a conninfo string: nothing in a name can add options. User and
    // password come from libpq's own sources (PGUSER, PGPASSFILE, ~/.pgpass).
    const std::string timeout = std::to_string(kConnectTimeoutSeconds);
    std::vector<const char*> keys;
    std::vector<const char*> values;
    const auto add = [&](const char* key, const std::string& value) {
        keys.push_back(key);
        values.push_back(value.c_str());
    };
    if (!address.host.empty()) {
        add("host", address.host);
        add("port", address.port);
    }
    add("dbname", database);
    add("connect_timeout", timeout);
    static const std::string kOn = "1";
    static const std::string kIdle = std::to_string(kKeepaliveIdleSeconds);
    static const std::string kInterval = std::to_string(kKeepaliveIntervalSeconds);
    static const std::string kCount = std::to_string(kKeepaliveCount);
    static const std::string kUserTimeout = std::to_string(kUnacknowledgedTimeoutMs);
    add("keepalives", kOn);
    add("keepalives_idle", kIdle);
    add("keepalives_interval", kInterval);
    add("keepalives_count", kCount);
    add("tcp_user_timeout", kUserTimeout);
    static const std::string kApplicationName = platform::ApplicationName;
    static const std::string kEncoding = "UTF8";
    add("application_name", kApplicationName);
    add("client_encoding", kEncoding);
    keys.push_back(nullptr);
    values.push_back(nullptr);

    PGconn* handle = PQconnectStartParams(keys.data(), values.data(), /*expand_dbname=*/0);
    if (handle == nullptr) {
        throw std::bad_alloc();
    }
    std::unique_ptr<PgConnection> connection(new PgConnection(handle));
    // The server's notices and warnings ("terminating connection ...") are no concern of the
    // user's; libpq would print them on stderr.
    PQsetNoticeProcessor(
        handle, [](void*, const char*) {}, nullptr);

    // The connection is driven here rather than by PQconnectdbParams, to learn whether the
    // server answered before it failed; the time-out then is ours, counted afresh whenever
    // libpq moves on (to the next address of a host, or the next step).
    PostgresPollingStatusType polling = PGRES_POLLING_WRITING;
    ConnStatusType status = PQstatus(handle);
    int socket = PQsocket(handle);
    auto deadline = Clock::now() + std::chrono::seconds(kConnectTimeoutSeconds);
    while (status != CONNECTION_BAD && polling != PGRES_POLLING_OK &&
           polling != PGRES_POLLING_FAILED) {
        if (socket >= 0 && !WaitForSocket(socket, polling, deadline)) {
            // A server that does not answer in time counts as none.
            failure.message = "timeout expired after " + timeout + " s";
            failure.reachedServer = false;
            return nullptr;
        }
        polling = PQconnectPoll(handle);
        const ConnStatusType now = PQstatus(handle);
        failure.reachedServer = failure.reachedServer || PastTransport(now);
        if (now != status || PQsocket(handle) != socket) {
            status = now;
            socket = PQsocket(handle);
            deadline = Clock::now() + std::chrono::seconds(kConnectTimeoutSeconds);
        }
    }
    if (PQstatus(handle) != CONNECTION_OK) {
        failure.message = OneLine(PQerrorMessage(handle));
        return nullptr;
    }
    failure.reachedServer = true;
    // From here on nothing blocks: sends are flushed and replies read as the socket allows.
    if (PQsetnonblocking(handle, 1) != 0) {
        failure.message = OneLine(PQerrorMessage(handle));
        return nullptr;
    }

    if (PQserverVersion(handle) < 100000) {
        throw EffDatabaseError(ffErr::IncompatibleServer,
                               address.label + " runs PostgreSQL " +
                                   std::to_string(PQserverVersion(handle)) +
                                   "; version 10 or later is needed");
    }
    connection->Exec(kSessionSettings, address.label);
    return connection;
}

PgConnection::~PgConnection() {
    PQfinish(connection_);
}

PgResult PgConnection::Checked(PGresult* raw, const std::string& where) const {
    PgResult result(raw);
    const ExecStatusType status =
        result != nullptr ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        RaiseFailure(connection_, result.get(), where);
    }
    return result;
}

PgResult PgConnection::Exec(const std::string& sql, const std::string& where) {
    if (!Send(sql)) {
        RaiseFailure(connection_, nullptr, where);
    }
    return Collect(where);
}

PgResult PgConnection::ExecParams(const std::string& sql,
                                  std::initializer_list<std::string_view> params,
                                  const std::string& where) {
    std::vector<std::string> texts(params.begin(), params.end());
    std::vector<const char*> values;
    values.reserve(texts.size());
    for (const std::string& text : texts) {
        values.push_back(text.c_str());
    }
    if (abandoned_ || PQsendQueryParams(connection_, sql.c_str(), static_cast<int>(values.size()),
                                        nullptr, values.data(), nullptr, nullptr, 0) == 0) {
        RaiseFailure(connection_, nullptr, where);
    }
    return Collect(where);
}

bool PgConnection::Send(const std::string& sql) {
    if (abandoned_ || PQsendQuery(connection_, sql.c_str()) == 0) {
        return false;
    }
    // What the socket takes now; the rest goes while the reply is awaited.
    return PQflush(connection_) >= 0;
}

PgResult PgConnection::Collect(const std::string& where) {
    PgResult last;
    PgResult failed;
    while (PgResult result = NextResult(where)) {
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            if (failed == nullptr) {
                failed = std::move(result);
            }
            continue;
        }
        last = std::move(result);
    }
    if (failed != nullptr || Broken()) {
        RaiseFailure(connection_, failed.get(), where);
    }
    return Checked(last.release(), where);
}

PgResult PgConnection::NextResult(const std::string& where) {
    if (abandoned_) {
        RaiseAbandoned(where);
    }
    auto lastHeard = Clock::now();
    auto lastHook = lastHeard;
    for (;;) {
        const int flushed = PQflush(connection_); // 0: all sent, 1: more to send
        if (flushed < 0) {
            RaiseFailure(connection_, nullptr, where);
        }
        if (flushed == 0 && PQisBusy(connection_) == 0) {
            return PgResult(PQgetResult(connection_));
        }
        const auto silentUntil = lastHeard + std::chrono::seconds(kReplyTimeoutSeconds);
        const short events = static_cast<short>(POLLIN | (flushed == 1 ? POLLOUT : 0));
        const int ready = PollOnce(PQsocket(connection_), events, silentUntil);
        if (ready < 0) {
            abandoned_ = true;
            throw EffDatabaseError(ffErr::ConnectionLost,
                                   where + " (" + std::strerror(errno) + ")");
        }
        const auto now = Clock::now();
        if ((ready & (POLLIN | POLLERR | POLLHUP)) != 0) {
            if (PQconsumeInput(connection_) == 0) {
                RaiseFailure(connection_, nullptr, where);
            }
            lastHeard = now;
        } else if (ready == 0 && now >= silentUntil) {
            // A reply is under way and will never be read: the connection is done with.
            abandoned_ = true;
            RaiseAbandoned(where);
        }
        // Only a wait that lasts lets the caller's events in, not every packet of a reply.
        if (now - lastHook >= std::chrono::milliseconds(kWaitHookIntervalMs)) {
            lastHook = now;
            try {
                waiting::WhileWaiting();
            } catch (...) {
                abandoned_ = true;
                throw;
            }
        }
    }
}

void PgConnection::RaiseAbandoned(const std::string& where) {
    throw EffDatabaseError(ffErr::ConnectionLost, where + " (no answer from the server for " +
                                                      std::to_string(kReplyTimeoutSeconds) + " s)");
}

std::string PgConnection::QuoteIdentifier(std::string_view name) const {
    char* quoted = PQescapeIdentifier(connection_, name.data(), name.size());
    if (quoted == nullptr) {
        throw EffDatabaseError(ffErr::InvalidTableName, "\"" + std::string(name) + "\" (" +
                                                            OneLine(PQerrorMessage(connection_)) +
                                                            ")");
    }
    std::string result(quoted);
    PQfreemem(quoted);
    return result;
}

} // namespace dbclient::postgres
