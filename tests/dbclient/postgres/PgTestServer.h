#pragma once

#include "TestSupport.h"
#include "TffCommsEngine.h"
#include "TffSession.h"

#include <atomic>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pgtest {

// A PostgreSQL server made by scripts/pg-throwaway: its address and the role the tests use.
struct PgServer {
    std::string host;
    std::string port;
    std::string user;
    std::string passFile;
    std::string ctl; // pg_ctl on this server, as its user
    std::string ServerName() const { return host + ":" + port; }
};

// The server named by ZIRU_TEST_PG*, if they are set.
std::optional<PgServer> ServerFromEnvironment();
// A loopback port nothing listens on.
std::string ClosedPort();

// Whether a PostgreSQL server binary is installed (/usr/lib/postgresql/*/bin/postgres).
bool ServerBinaryExists();

// Base of the tests that need the server: it fails them when the ZIRU_TEST_PG* variables
// are missing on a machine that has a server (scripts/test sets them), and skips them only
// on a machine without one.
class PgTest : public ::testing::Test {
protected:
    void SetUp() override;
    const PgServer& Server() const { return *server_; }
    // A name unique to this test process, for databases shared by parallel tests.
    static std::string Unique(const std::string& name);

private:
    std::optional<PgServer> server_;
};

// A comms engine and a session aimed at the test server over TCP/IP.
class PgSessionTest : public PgTest {
protected:
    void SetUp() override;

    dbclient::TffCommsEngine engine_;
    dbclient::TffSession session_{engine_};
};

// The client's credentials for `server` as libpq reads them (PGUSER, PGPASSFILE), for the
// scope; `passFile` replaces the server's pgpass.
class ClientCredentials {
public:
    explicit ClientCredentials(const PgServer& server, const std::string& passFile = {});

private:
    testsupport::ScopedEnv env_;
};

// A direct libpq connection for setting up fixtures, with the credentials given as keywords.
class PgAdmin {
public:
    PgAdmin(const PgServer& server, const std::string& database = "postgres");
    ~PgAdmin();
    PgAdmin(const PgAdmin&) = delete;
    PgAdmin& operator=(const PgAdmin&) = delete;

    // Runs SQL; raises std::runtime_error with the server's message when it fails.
    void Exec(const std::string& sql);
    // The first column of each row of a query.
    std::vector<std::string> Column(const std::string& sql);
    std::string Ident(const std::string& name) const;
    std::string Literal(const std::string& value) const;

private:
    PGconn* connection_;
};

// A database created for a test and dropped after it.
class ScratchDatabase {
public:
    ScratchDatabase(const PgServer& server, std::string name, const std::string& options = {});
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;
    const std::string& Name() const { return name_; }
    // Runs SQL in the database.
    void Exec(const std::string& sql) const;

private:
    const PgServer& server_;
    std::string name_;
};

// A private server of its own for a test that stops and starts it, so that no other test
// loses its server; stopped and removed at the end, whatever happens.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    const PgServer& Server() const { return server_; }
    // Runs pg_ctl on it ("stop -m immediate", "start"); true when it succeeded.
    bool Ctl(const std::string& arguments) const;

private:
    std::string dir_;
    PgServer server_;
};

// A loopback TCP proxy of the test's own between the client and a server. It forwards both
// ways until a connection's client asks for rows (a FETCH) for the `silentAtFetch`-th time;
// it then holds that request and forwards nothing more on that connection, its sockets kept
// open, as a network path that goes silent does, until Resume. Other connections go on.
class SilencingProxy {
public:
    SilencingProxy(const PgServer& server, int silentAtFetch);
    ~SilencingProxy();
    SilencingProxy(const SilencingProxy&) = delete;
    SilencingProxy& operator=(const SilencingProxy&) = delete;

    // "127.0.0.1:port", for ffserver.in.
    std::string ServerName() const;
    // Whether a connection has gone silent.
    bool Silent() const { return silent_; }
    // Forwards what was held and everything after it.
    void Resume();

private:
    struct Link;
    void Run();

    std::string serverHost_;
    int serverPort_;
    int silentAtFetch_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> silent_{false};
    std::atomic<bool> resume_{false};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace pgtest
