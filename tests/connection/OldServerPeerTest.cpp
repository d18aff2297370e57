// Connection failures that only a server of another kind can show (one too old, one that fails
// every statement), from a small peer of our own that speaks the start of PostgreSQL's
// frontend/backend protocol, version 3.
#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "TestSupport.h"
#include "TffCommsEngine.h"
#include "TffSession.h"
#include "Vexa_FF.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kSslRequest = 80877103;
constexpr std::uint32_t kGssEncRequest = 80877104;
constexpr std::uint32_t kProtocol3 = 196608;

void PutInt32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

std::uint32_t GetInt32(const std::string& in, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(in[at + i]);
    }
    return value;
}

// One backend message: its type, its length (itself included) and its body.
std::string Message(char type, const std::string& body) {
    std::string out(1, type);
    PutInt32(out, static_cast<std::uint32_t>(body.size() + 4));
    return out + body;
}

std::string Zero(const std::string& text) {
    return text + '\0';
}

// What the peer answers.
struct PeerScript {
    std::string serverVersion;
    // Every query is answered with an error of this SQLSTATE; none: with success.
    std::optional<std::string> queryError;
};

// Listens on a free loopback port and serves one connection after another until destroyed.
// Every wait is a poll with a time-out, so the thread ends soon after it is asked to, whatever
// the client does.
class ServerPeer {
public:
    explicit ServerPeer(PeerScript script) : script_(std::move(script)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listen_ < 0 ||
            ::bind(listen_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listen_, 4) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (listen_ >= 0) {
                ::close(listen_);
            }
            throw std::runtime_error("the peer cannot listen on the loopback interface");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~ServerPeer() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }

    ServerPeer(const ServerPeer&) = delete;
    ServerPeer& operator=(const ServerPeer&) = delete;

    std::string ServerName() const { return "127.0.0.1:" + std::to_string(port_); }

    std::vector<std::string> Queries() const {
        const std::lock_guard lock(mutex_);
        return queries_;
    }
    int Sessions() const { return sessions_; }
    int Terminations() const { return terminations_; }

private:
    // Waits for `events` on `fd` in short slices, until the peer is stopped or about ten
    // seconds passed without anything happening.
    bool Wait(int fd, short events) const {
        for (int slice = 0; slice < 100 && !stop_; ++slice) {
            pollfd entry{fd, events, 0};
            const int ready = ::poll(&entry, 1, 100);
            if (ready > 0) {
                return (entry.revents & events) != 0;
            }
            if (ready < 0 && errno != EINTR) {
                return false;
            }
        }
        return false;
    }

    bool ReadExact(int fd, std::size_t count, std::string& out) const {
        out.clear();
        while (out.size() < count) {
            if (!Wait(fd, POLLIN)) {
                return false;
            }
            char buffer[4096];
            const ssize_t got = ::recv(fd, buffer, std::min(sizeof buffer, count - out.size()), 0);
            if (got <= 0) {
                return false;
            }
            out.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }

    bool WriteAll(int fd, const std::string& bytes) const {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            if (!Wait(fd, POLLOUT)) {
                return false;
            }
            const ssize_t put = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (put <= 0) {
                return false;
            }
            sent += static_cast<std::size_t>(put);
        }
        return true;
    }

    void Serve() {
        while (!stop_) {
            pollfd entry{listen_, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0 || stop_) {
                continue;
            }
            const int client = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                continue;
            }
            Talk(client);
            ::close(client);
        }
    }

    // The start-up packets (encryption requests, then the startup message), the greeting,
    // then one answer for each simple query until the client says goodbye.
    void Talk(int fd) {
        std::string packet;
        for (;;) {
            std::string head;
            if (!ReadExact(fd, 8, head)) {
                return;
            }
            const std::uint32_t length = GetInt32(head, 0);
            const std::uint32_t code = GetInt32(head, 4);
            if (length < 8 || length > 10000 || !ReadExact(fd, length - 8, packet)) {
                return;
            }
            if (code == kSslRequest || code == kGssEncRequest) {
                if (!WriteAll(fd, "N")) {
                    return;
                }
                continue;
            }
            if (code != kProtocol3) {
                return;
            }
            break;
        }
        ++sessions_;

        std::string greeting = Message('R', std::string(4, '\0')); // AuthenticationOk
        const std::pair<const char*, std::string> parameters[] = {
            {"server_version", script_.serverVersion},
            {"server_encoding", "UTF8"},
            {"client_encoding", "UTF8"},
            {"DateStyle", "ISO, MDY"},
            {"integer_datetimes", "on"},
            {"standard_conforming_strings", "on"},
        };
        for (const auto& [name, value] : parameters) {
            greeting += Message('S', Zero(name) + Zero(value));
        }
        std::string key;
        PutInt32(key, 4242);
        PutInt32(key, 0x5eed);
        greeting += Message('K', key);
        greeting += Message('Z', "I");
        if (!WriteAll(fd, greeting)) {
            return;
        }

        for (;;) {
            std::string head;
            if (!ReadExact(fd, 5, head)) {
                return;
            }
            const char type = head[0];
            const std::uint32_t length = GetInt32(head, 1);
            if (length < 4 || length > 1000000 || !ReadExact(fd, length - 4, packet)) {
                return;
            }
            if (type == 'X') {
                ++terminations_;
                return;
            }
            if (type != 'Q') {
                return; // nothing else is spoken here
            }
            {
                const std::lock_guard lock(mutex_);
                queries_.push_back(packet.substr(0, packet.find('\0')));
            }
            std::string answer;
            if (script_.queryError) {
                answer =
                    Message('E', Zero("SERROR") + Zero("VERROR") + Zero("C" + *script_.queryError) +
                                     Zero("Minternal error of the peer") + '\0');
            } else {
                answer = Message('C', Zero("SET"));
            }
            answer += Message('Z', "I");
            if (!WriteAll(fd, answer)) {
                return;
            }
        }
    }

    PeerScript script_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> sessions_{0};
    std::atomic<int> terminations_{0};
    mutable std::mutex mutex_;
    std::vector<std::string> queries_;
    std::thread thread_;
};

struct PeerCase {
    const char* what;
    PeerScript script;
    bool showMessages;
    std::uint16_t code; // what the session's activation raises
};

TEST(OldServerPeer, ServersTheClientCannotUseAreReportedAndTheSessionStaysInactive) {
    const PeerCase cases[] = {
        {"9.6 server, shown", {"9.6.24", std::nullopt}, true, dbclient::ffErr::IncompatibleServer},
        {"9.6 server, not shown",
         {"9.6.24", std::nullopt},
         false,
         dbclient::ffErr::IncompatibleServer},
        {"failing 15.4 server, shown", {"15.4", "XX000"}, true, dbclient::ffErr::ServerError},
        {"failing 15.4 server, not shown", {"15.4", "XX000"}, false, dbclient::ffErr::ServerError},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.what);
        ServerPeer peer(c.script);
        const std::string serverName = peer.ServerName();
        testsupport::TempDir dir;
        testsupport::WriteFile(dir / "ffserver.in", serverName + "\r\n");

        // The exact texts: the 9.6 server is the wrong version (12039); the statement that
        // fails is an error of the server (12050) with the client's own text.
        const std::string expected =
            c.code == dbclient::ffErr::IncompatibleServer
                ? connection::messages::WrongVersion(serverName)
                : connection::messages::Unexpected(12050, "The server reported an error");
        dbclient::TffCommsEngine engine;
        dbclient::TffSession session(engine);
        {
            testsupport::ModalDriver driver;
            if (c.showMessages) {
                driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
            }
            EXPECT_FALSE(
                connection::StartSession(engine, session, dir / "ffserver.in", c.showMessages));
            if (c.showMessages) {
                ASSERT_EQ(driver.Texts().size(), 1u);
                EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Erreur");
                EXPECT_EQ(driver.Texts()[0], expected);
            } else {
                EXPECT_TRUE(driver.Seen().empty());
            }
        }
        EXPECT_TRUE(engine.Active());
        EXPECT_EQ(engine.ServerName(), serverName);
        EXPECT_EQ(engine.Protocol(), dbclient::ptTCPIP);
        EXPECT_FALSE(session.Active());

        // The code itself, from a second try on the same comms engine.
        try {
            session.SetActive(true);
            ADD_FAILURE() << "connected";
        } catch (const dbclient::EffDatabaseError& error) {
            EXPECT_EQ(error.ErrorCode(), c.code) << error.what();
        }
        EXPECT_FALSE(session.Active());

        // The client said goodbye on every connection it made, and reached the queries only
        // on a server of a version it accepts.
        EXPECT_TRUE(testsupport::WaitFor([&] { return peer.Terminations() == peer.Sessions(); }));
        EXPECT_GE(peer.Sessions(), 2);
        EXPECT_EQ(peer.Queries().empty(), c.code == dbclient::ffErr::IncompatibleServer);
    }
}

} // namespace
