#include "PgTestServer.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace pgtest {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// The `export NAME=value` lines that pg-throwaway writes (values as printf %q gives them;
// the paths it writes need no quoting).
std::optional<PgServer> ServerFromEnvFile(const std::string& path) {
    std::ifstream in(path);
    PgServer server;
    std::string line;
    while (std::getline(in, line)) {
        const std::string prefix = "export ";
        const std::size_t equal = line.find('=');
        if (!line.starts_with(prefix) || equal == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(prefix.size(), equal - prefix.size());
        const std::string value = line.substr(equal + 1);
        if (name == "ZIRU_TEST_PGHOST") {
            server.host = value;
        } else if (name == "ZIRU_TEST_PGPORT") {
            server.port = value;
        } else if (name == "ZIRU_TEST_PGUSER") {
            server.user = value;
        } else if (name == "ZIRU_TEST_PGPASSFILE") {
            server.passFile = value;
        } else if (name == "ZIRU_TEST_PGCTL") {
            server.ctl = value;
        }
    }
    if (server.host.empty() || server.port.empty() || server.user.empty()) {
        return std::nullopt;
    }
    return server;
}

} // namespace

std::optional<PgServer> ServerFromEnvironment() {
    const auto host = Env("ZIRU_TEST_PGHOST");
    const auto port = Env("ZIRU_TEST_PGPORT");
    const auto user = Env("ZIRU_TEST_PGUSER");
    const auto passFile = Env("ZIRU_TEST_PGPASSFILE");
    if (!host || !port || !user || !passFile) {
        return std::nullopt;
    }
    return PgServer{*host, *port, *user, *passFile, Env("ZIRU_TEST_PGCTL").value_or("")};
}

bool ServerBinaryExists() {
    std::error_code error;
    for (fs::directory_iterator it("/usr/lib/postgresql", error), end; !error && it != end;
         it.increment(error)) {
        if (fs::exists(it->path() / "bin" / "postgres")) {
            return true;
        }
    }
    return false;
}

void PgTest::SetUp() {
    server_ = ServerFromEnvironment();
    if (server_) {
        return;
    }
    if (ServerBinaryExists()) {
        FAIL() << "ZIRU_TEST_PGHOST, ZIRU_TEST_PGPORT, ZIRU_TEST_PGUSER and ZIRU_TEST_PGPASSFILE "
                  "are not set although a PostgreSQL server is installed: run the tests through "
                  "scripts/test, or `scripts/pg-throwaway start DIR` and `source DIR/env` first";
    }
    GTEST_SKIP() << "no PostgreSQL server is installed (/usr/lib/postgresql/*/bin/postgres)";
}

std::string PgTest::Unique(const std::string& name) {
    return name + " " + std::to_string(::getpid());
}

void ScopedEnv::Set(const std::string& name, const std::optional<std::string>& value) {
    saved_.emplace_back(name, Env(name.c_str()));
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
}

ClientCredentials::ClientCredentials(const PgServer& server, const std::string& passFile) {
    env_.Set("PGUSER", server.user);
    env_.Set("PGPASSFILE", passFile.empty() ? server.passFile : passFile);
    env_.Set("PGPASSWORD", std::nullopt);
}

PgAdmin::PgAdmin(const PgServer& server, const std::string& database) {
    const char* keys[] = {"host", "port", "user", "passfile", "dbname", nullptr};
    const char* values[] = {server.host.c_str(),     server.port.c_str(), server.user.c_str(),
                            server.passFile.c_str(), database.c_str(),    nullptr};
    connection_ = PQconnectdbParams(keys, values, 0);
    if (PQstatus(connection_) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection_);
        PQfinish(connection_);
        throw std::runtime_error("fixture connection to " + database + ": " + message);
    }
    PQclear(PQexec(connection_, "SET client_min_messages TO warning"));
}

PgAdmin::~PgAdmin() {
    PQfinish(connection_);
}

void PgAdmin::Exec(const std::string& sql) {
    Column(sql);
}

std::vector<std::string> PgAdmin::Column(const std::string& sql) {
    PGresult* result = PQexec(connection_, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const std::string message = PQresultErrorMessage(result);
        PQclear(result);
        throw std::runtime_error(sql + ": " + message);
    }
    std::vector<std::string> values;
    for (int i = 0; i < PQntuples(result); ++i) {
        values.emplace_back(PQgetvalue(result, i, 0));
    }
    PQclear(result);
    return values;
}

std::string PgAdmin::Ident(const std::string& name) const {
    char* quoted = PQescapeIdentifier(connection_, name.c_str(), name.size());
    std::string result(quoted);
    PQfreemem(quoted);
    return result;
}

std::string PgAdmin::Literal(const std::string& value) const {
    char* quoted = PQescapeLiteral(connection_, value.c_str(), value.size());
    std::string result(quoted);
    PQfreemem(quoted);
    return result;
}

ScratchDatabase::ScratchDatabase(const PgServer& server, std::string name,
                                 const std::string& options)
    : server_(server), name_(std::move(name)) {
    PgAdmin admin(server_);
    admin.Exec("DROP DATABASE IF EXISTS " + admin.Ident(name_) + " WITH (FORCE)");
    admin.Exec("CREATE DATABASE " + admin.Ident(name_) + " " + options);
}

ScratchDatabase::~ScratchDatabase() {
    try {
        PgAdmin admin(server_);
        // A template cannot be dropped; nor can a database nobody may connect to be forced.
        admin.Exec("ALTER DATABASE " + admin.Ident(name_) +
                   " WITH IS_TEMPLATE false ALLOW_CONNECTIONS true");
        admin.Exec("DROP DATABASE IF EXISTS " + admin.Ident(name_) + " WITH (FORCE)");
    } catch (const std::exception& error) {
        ADD_FAILURE() << "cannot drop " << name_ << ": " << error.what();
    }
}

void ScratchDatabase::Exec(const std::string& sql) const {
    PgAdmin(server_, name_).Exec(sql);
}

PrivateServer::PrivateServer() {
    char pattern[] = "/tmp/ziru-pg-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        throw std::runtime_error("cannot make a folder for a private server");
    }
    dir_ = pattern;
    const std::string command =
        Quoted(ZIRU_PG_THROWAWAY) + " start " + Quoted(dir_) + " >/dev/null";
    if (std::system(command.c_str()) != 0) {
        std::system((Quoted(ZIRU_PG_THROWAWAY) + " stop " + Quoted(dir_)).c_str());
        throw std::runtime_error("pg-throwaway could not start a private server in " + dir_);
    }
    const auto server = ServerFromEnvFile(dir_ + "/env");
    if (!server) {
        throw std::runtime_error("no usable " + dir_ + "/env");
    }
    server_ = *server;
}

PrivateServer::~PrivateServer() {
    std::system((Quoted(ZIRU_PG_THROWAWAY) + " stop " + Quoted(dir_)).c_str());
}

bool PrivateServer::Ctl(const std::string& arguments) const {
    return std::system((Quoted(server_.ctl) + " " + arguments + " >/dev/null").c_str()) == 0;
}

void PgSessionTest::SetUp() {
    PgTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
        return;
    }
    engine_.SetServerName(Server().ServerName());
    engine_.SetProtocol(dbclient::ptTCPIP);
}

std::string ClosedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return std::to_string(ntohs(address.sin_port));
}

} // namespace pgtest
