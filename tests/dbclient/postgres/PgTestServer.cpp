#include "PgTestServer.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace pgtest {

namespace fs = std::filesystem;
using testsupport::Env;

namespace {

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
    // pg_ctl's own words go to the test's output, which is shown only when a test fails.
    return std::system((Quoted(server_.ctl) + " " + arguments + " >&2").c_str()) == 0;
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

struct SilencingProxy::Link {
    int client = -1;
    int server = -1;
    int fetches = 0;
    bool silent = false;
    std::string held; // from the client, not yet forwarded
};

namespace {

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int CountFetches(const std::string& bytes) {
    int count = 0;
    for (std::size_t at = bytes.find("FETCH "); at != std::string::npos;
         at = bytes.find("FETCH ", at + 1)) {
        ++count;
    }
    return count;
}

} // namespace

SilencingProxy::SilencingProxy(const PgServer& server, int silentAtFetch)
    : serverHost_(server.host), serverPort_(std::stoi(server.port)), silentAtFetch_(silentAtFetch) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("the proxy cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
}

SilencingProxy::~SilencingProxy() {
    stop_ = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::string SilencingProxy::ServerName() const {
    return "127.0.0.1:" + std::to_string(port_);
}

void SilencingProxy::Resume() {
    resume_ = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], &byte, 1);
}

void SilencingProxy::Run() {
    std::vector<Link> links;
    const auto close = [](Link& link) {
        ::close(link.client);
        ::close(link.server);
        link.client = link.server = -1;
    };
    while (!stop_) {
        if (resume_.exchange(false)) {
            for (Link& link : links) {
                if (link.silent) {
                    link.silent = false;
                    silentAtFetch_ = 0; // once only
                    if (!SendAll(link.server, link.held.data(), link.held.size())) {
                        close(link);
                    }
                    link.held.clear();
                }
            }
            silent_ = false;
        }
        std::erase_if(links, [](const Link& link) { return link.client < 0; });
        std::vector<pollfd> fds{{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        std::vector<std::size_t> owners{0, 0};
        for (std::size_t i = 0; i < links.size(); ++i) {
            if (!links[i].silent) {
                fds.push_back({links[i].client, POLLIN, 0});
                fds.push_back({links[i].server, POLLIN, 0});
                owners.push_back(i);
                owners.push_back(i);
            }
        }
        if (::poll(fds.data(), fds.size(), 1000) <= 0) {
            continue;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            char drain[16];
            [[maybe_unused]] const ssize_t n = ::read(wake_[0], drain, sizeof drain);
        }
        for (std::size_t f = 2; f < fds.size(); ++f) {
            Link& link = links[owners[f]];
            if (fds[f].revents == 0 || link.client < 0 || link.silent) {
                continue;
            }
            const bool fromClient = fds[f].fd == link.client;
            char buffer[65536];
            const ssize_t n = ::recv(fds[f].fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                close(link);
                continue;
            }
            std::string bytes(buffer, static_cast<std::size_t>(n));
            if (fromClient && silentAtFetch_ > 0) {
                link.fetches += CountFetches(bytes);
                if (link.fetches >= silentAtFetch_) {
                    link.silent = true;
                    link.held = std::move(bytes);
                    silent_ = true;
                    continue;
                }
            }
            if (!SendAll(fromClient ? link.server : link.client, bytes.data(), bytes.size())) {
                close(link);
            }
        }
        if ((fds[0].revents & POLLIN) != 0) {
            Link link;
            link.client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            link.server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<std::uint16_t>(serverPort_));
            ::inet_pton(AF_INET, serverHost_.c_str(), &address.sin_addr);
            if (link.client < 0 || link.server < 0 ||
                ::connect(link.server, reinterpret_cast<sockaddr*>(&address), sizeof address) !=
                    0) {
                close(link);
            } else {
                links.push_back(link);
            }
        }
    }
    for (Link& link : links) {
        close(link);
    }
}

} // namespace pgtest
