#include "Vexa_FF.h"

#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "Exception.h"
#include "TestSupport.h"
#include "TffCommsEngine.h"
#include "TffSession.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using connection::ConnectServer;
using connection::StartSession;
using dbclient::TffCommsEngine;
using dbclient::TffSession;
using testsupport::ModalDriver;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::string kTail = "\rVeuillez appeler chez VEXA Informatique avant de poursuivre."
                          "\rTéléphone : (555) 555-0142 / (555) 555-0187";

// A data folder for the single-user engine, so that "SOLO" connects.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data_.Path());
        engine_.SetSingleUserDataFolder(DataFolder());
        // An empty server name must not reach a server that happens to run on this machine.
        env_.Set("PGHOST", "/nonexistent-socket-dir");
    }
    std::string DataFolder() const { return data_.Path().string(); }

    testsupport::ScopedEnv env_;
    TempDir data_;
    TempDir dir_;
    TffCommsEngine engine_;
    TffSession session_{engine_};
};

TEST(FallbackConfigPath, FindsFirstWinFolderKeepingItsCase) {
    const struct {
        const char* currentDir;
        const char* path;
    } cases[] = {
        {"/srv/Gestion/Compta.WIN/Bin", "/srv/Gestion/Compta.WIN/exec/ffserver.in"},
        {"/srv/A.win/B.win/C", "/srv/A.win/exec/ffserver.in"},
        {"/srv/Gestion/Compta.win", "exec/ffserver.in"},
        {"/srv/Windows/Temp", "exec/ffserver.in"},
        {"/srv/Xwin/Temp", "exec/ffserver.in"},
        {"/srv/x.Win/", "/srv/x.Win/exec/ffserver.in"},
        {"/", "exec/ffserver.in"},
        {"/srv/été.wIn/z", "/srv/été.wIn/exec/ffserver.in"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connection::FallbackConfigPath(c.currentDir), c.path) << c.currentDir;
    }
}

TEST_F(ConnectionTest, FileInCurrentDirectoryWinsOverExecFolder) {
    fs::create_directories(dir_.Path() / "work");
    fs::create_directories(dir_.Path() / "exec");
    WriteFile(dir_ / "work/ffserver.in", "SOLO\r\n");
    WriteFile(dir_ / "exec/ffserver.in", "127.0.0.1:1\r\n");
    testsupport::ScopedCurrentDir cwd(dir_.Path() / "work");
    EXPECT_TRUE(ConnectServer(engine_, session_, false));
    EXPECT_EQ(engine_.ServerName(), "SOLO");
}

TEST_F(ConnectionTest, DirectoryNamedLikeTheFileIsSkipped) {
    fs::create_directories(dir_.Path() / "work/ffserver.in");
    fs::create_directories(dir_.Path() / "exec");
    WriteFile(dir_ / "exec/ffserver.in", "SOLO");
    testsupport::ScopedCurrentDir cwd(dir_.Path() / "work");
    EXPECT_TRUE(ConnectServer(engine_, session_, false));
    EXPECT_EQ(engine_.ServerName(), "SOLO");
}

TEST_F(ConnectionTest, ThirdCandidateIsReadFromTheWinFolder) {
    // Each case: the current directory, where the file is put, and the file that must be read.
    const struct {
        const char* currentDir;
        const char* fileAt;
    } cases[] = {
        {"Gestion/Compta.WIN/Bin", "Gestion/Compta.WIN/exec/ffserver.in"},
        {"A.win/B.win/C/D", "A.win/exec/ffserver.in"},
        {"Gestion/Compta.win", "Gestion/Compta.win/exec/ffserver.in"},
    };
    for (const auto& c : cases) {
        TempDir root;
        fs::create_directories(root.Path() / c.currentDir);
        fs::create_directories((root.Path() / c.fileAt).parent_path());
        WriteFile(root / c.fileAt, "SOLO");
        // A decoy under the second ".win" must not be taken (it is no "../exec" of these).
        fs::create_directories(root.Path() / "A.win/B.win/exec");
        WriteFile(root / "A.win/B.win/exec/ffserver.in", "127.0.0.1:1");
        testsupport::ScopedCurrentDir cwd(root.Path() / c.currentDir);
        TffCommsEngine engine;
        engine.SetSingleUserDataFolder(DataFolder());
        TffSession session(engine);
        EXPECT_TRUE(ConnectServer(engine, session, false)) << c.currentDir;
        EXPECT_EQ(engine.ServerName(), "SOLO") << c.currentDir;
    }
}

TEST_F(ConnectionTest, MissingFileMessageNamesThePathAsBuilt) {
    const struct {
        const char* currentDir;
        const char* shownPath; // relative to the temporary root, or as is when not absolute
        bool absolute;
    } cases[] = {
        {"Gestion/Compta.WIN/Bin", "Gestion/Compta.WIN/exec/ffserver.in", true},
        {"Windows/Temp", "exec/ffserver.in", false},
        {"Xwin/Temp", "exec/ffserver.in", false},
        {"Gestion/Compta.win", "exec/ffserver.in", false},
    };
    for (const auto& c : cases) {
        TempDir root;
        fs::create_directories(root.Path() / c.currentDir);
        const std::string canonicalRoot = fs::canonical(root.Path()).string() + "/";
        const std::string shown = c.absolute ? canonicalRoot + c.shownPath : c.shownPath;
        testsupport::ScopedCurrentDir cwd(root.Path() / c.currentDir);
        engine_.SetServerName("design-time");
        ModalDriver driver;
        driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
        EXPECT_FALSE(ConnectServer(engine_, session_, true));
        ASSERT_EQ(driver.Texts().size(), 1u);
        EXPECT_EQ(driver.Texts()[0], "Le fichier \"" + shown + "\" est introuvable." + kTail);
        EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Erreur");
        // Untouched: neither activated nor renamed.
        EXPECT_EQ(engine_.ServerName(), "design-time");
        EXPECT_FALSE(engine_.Active());
        EXPECT_FALSE(session_.Active());
    }
}

TEST_F(ConnectionTest, FirstLineChoosesTransportAndServerName) {
    const std::string nonAscii = "Serveur-ééé-"; // 12 characters, 15 bytes
    std::string longLine(80, 'a');
    std::string accented;
    for (int i = 0; i < 70; ++i) {
        accented += "é"; // two bytes each
    }
    const struct {
        std::string content;
        std::string serverName;
        dbclient::TffProtocolType protocol;
    } cases[] = {
        {"SOLO\r\nsecond line", "SOLO", dbclient::ptSingleUser},
        {std::string("SOLO\x1a") + "junk", "SOLO", dbclient::ptSingleUser},
        {"SOLO", "SOLO", dbclient::ptSingleUser},
        {"solo\r\n", "solo", dbclient::ptTCPIP},
        {" SOLO\r\n", " SOLO", dbclient::ptTCPIP},
        {"SOLO \r\n", "SOLO ", dbclient::ptTCPIP},
        {"SOLO\nsecond line", "SOLO\nsecond line", dbclient::ptTCPIP},
        {"", "", dbclient::ptTCPIP},
        {"\rSOLO", "", dbclient::ptTCPIP},
        {"\x1aSOLO", "", dbclient::ptTCPIP},
        {longLine + "\r\n", std::string(63, 'a'), dbclient::ptTCPIP},
        {accented, accented.substr(0, 126), dbclient::ptTCPIP},
        {"SOLO" + std::string(70, ' '), "SOLO" + std::string(59, ' '), dbclient::ptTCPIP},
        {nonAscii, nonAscii, dbclient::ptTCPIP},
    };
    for (const auto& c : cases) {
        WriteFile(dir_ / "ffserver.in", c.content);
        TffCommsEngine engine;
        engine.SetSingleUserDataFolder(DataFolder());
        TffSession session(engine);
        const bool connected = StartSession(engine, session, dir_ / "ffserver.in", false);
        EXPECT_EQ(engine.ServerName(), c.serverName) << c.content;
        EXPECT_EQ(engine.Protocol(), c.protocol) << c.content;
        EXPECT_EQ(connected, c.protocol == dbclient::ptSingleUser) << c.content;
    }
}

TEST_F(ConnectionTest, ServerMessagesShowTheKeptServerName) {
    WriteFile(dir_ / "ffserver.in", std::string(80, 'b') + "\r\n");
    ModalDriver driver;
    driver.Expect(testsupport::PressKey(Qt::Key_Return));
    EXPECT_FALSE(StartSession(engine_, session_, dir_ / "ffserver.in", true));
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0], "Le serveur de bases de données :" + std::string(63, 'b') +
                                     " est introuvable..." + kTail);
}

TEST_F(ConnectionTest, EmptyServerNameMessage) {
    WriteFile(dir_ / "ffserver.in", "");
    ModalDriver driver;
    driver.Expect(testsupport::CloseWindow());
    EXPECT_FALSE(StartSession(engine_, session_, dir_ / "ffserver.in", true));
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0], "Le serveur de bases de données : est introuvable..." + kTail);
}

TEST(ConnectErrorMessages, ChosenByErrorCode) {
    const std::string server = "db.example:5433";
    const std::string notFound =
        "Le serveur de bases de données :" + server + " est introuvable..." + kTail;
    const struct {
        std::uint16_t code;
        std::string message;
    } cases[] = {
        {0, notFound},
        {11278, notFound},
        {12039,
         "Le serveur de bases de données :" + server + " n'est pas de la bonne version..." + kTail},
        {10024, "Erreur Indéterminée (StartSession) :10024\rTable does not exist" + kTail},
        {65535, "Erreur Indéterminée (StartSession) :65535\r" + kTail},
        {7, "Erreur Indéterminée (StartSession) :7\r" + kTail},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connection::messages::ForConnectError(c.code, server), c.message) << c.code;
        EXPECT_EQ(c.message.find('\n'), std::string::npos);
    }
}

TEST(ErrorTexts, FitTheClientsLimit) {
    for (unsigned code = 0; code <= 65535; ++code) {
        EXPECT_LE(dbclient::ffGetErrorText(static_cast<std::uint16_t>(code)).size(), 127u) << code;
    }
    EXPECT_EQ(dbclient::ffGetErrorText(0), "");
    EXPECT_EQ(dbclient::ffGetErrorText(11278), "Cannot locate or connect to the server");
    EXPECT_EQ(dbclient::ffGetErrorText(12039), "The server is of an incompatible version");
}

// The outcomes of a connection and the states they leave, with and without messages.
TEST_F(ConnectionTest, StateAfterEachOutcome) {
    for (const bool show : {true, false}) {
        SCOPED_TRACE(show ? "with messages" : "without messages");
        {
            // Connected.
            WriteFile(dir_ / "ffserver.in", "SOLO\r\n");
            TffCommsEngine engine;
            engine.SetSingleUserDataFolder(DataFolder());
            TffSession session(engine);
            ModalDriver driver;
            EXPECT_TRUE(StartSession(engine, session, dir_ / "ffserver.in", show));
            EXPECT_TRUE(engine.Active());
            EXPECT_TRUE(session.Active());
            EXPECT_EQ(engine.Protocol(), dbclient::ptSingleUser);
        }
        {
            // The session fails (no data folder): the comms engine stays active.
            WriteFile(dir_ / "ffserver.in", "SOLO\r\n");
            TffCommsEngine engine;
            engine.SetSingleUserDataFolder(dir_ / "no-such-folder");
            TffSession session(engine);
            ModalDriver driver;
            if (show) {
                driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
            }
            EXPECT_FALSE(StartSession(engine, session, dir_ / "ffserver.in", show));
            EXPECT_TRUE(engine.Active());
            EXPECT_FALSE(session.Active());
            EXPECT_EQ(engine.ServerName(), "SOLO");
            if (show) {
                ASSERT_EQ(driver.Texts().size(), 1u);
                EXPECT_EQ(driver.Texts()[0], connection::messages::ServerNotFound("SOLO"));
            }
        }
        {
            // Missing file: nothing touched, even an active engine.
            TffCommsEngine engine;
            TffSession session(engine);
            engine.SetServerName("kept");
            engine.SetProtocol(dbclient::ptTCPIP);
            ModalDriver driver;
            if (show) {
                driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
            }
            EXPECT_FALSE(StartSession(engine, session, dir_ / "absent.in", show));
            EXPECT_EQ(engine.ServerName(), "kept");
            EXPECT_EQ(engine.Protocol(), dbclient::ptTCPIP);
            EXPECT_FALSE(engine.Active());
        }
    }
}

TEST_F(ConnectionTest, ReconnectDeactivatesFirst) {
    WriteFile(dir_ / "ffserver.in", "SOLO");
    ASSERT_TRUE(StartSession(engine_, session_, dir_ / "ffserver.in", false));
    // A second call finds both active: it must deactivate before renaming, or the engine would
    // refuse the new settings.
    WriteFile(dir_ / "ffserver.in", "127.0.0.1:1");
    EXPECT_FALSE(StartSession(engine_, session_, dir_ / "ffserver.in", false));
    EXPECT_EQ(engine_.ServerName(), "127.0.0.1:1");
    EXPECT_EQ(engine_.Protocol(), dbclient::ptTCPIP);
    EXPECT_FALSE(session_.Active());
}

TEST_F(ConnectionTest, ActiveEngineRefusesNewSettings) {
    engine_.SetActive(true);
    try {
        engine_.SetServerName("x");
        FAIL() << "no error";
    } catch (const dbclient::EffDatabaseError& error) {
        EXPECT_STREQ(error.what(),
                     "The Comms Engine must be inactive before performing this operation");
    }
    EXPECT_THROW(engine_.SetProtocol(dbclient::ptTCPIP), dbclient::EffDatabaseError);
}

TEST_F(ConnectionTest, FileThatIsNoRegularFileRaisesToTheCallerWithBothInactive) {
    // Each exists as a file; none may be read: a socket cannot be opened, a pipe would block
    // the reader until someone writes, and a device such as /dev/zero never ends.
    const std::string path = dir_ / "ffserver.in";
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"a socket",
         [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             ASSERT_GE(fd, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             ASSERT_LT(path.size(), sizeof address.sun_path);
             std::copy(path.begin(), path.end(), address.sun_path);
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
         }},
        {"a named pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"a device", [&] { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    WriteFile(dir_ / "solo.in", "SOLO");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path);
        c.make();
        ASSERT_TRUE(StartSession(engine_, session_, dir_ / "solo.in", false));
        ModalDriver driver; // no dialog may appear
        try {
            StartSession(engine_, session_, path, true);
            ADD_FAILURE() << "read";
        } catch (const platform::EInOutError& error) {
            EXPECT_EQ(error.Message(),
                      "\"" + path + "\" is " + c.what + ", not a regular file: it is not read");
        }
        EXPECT_FALSE(engine_.Active());
        EXPECT_FALSE(session_.Active());
        EXPECT_EQ(engine_.ServerName(), "SOLO");
        EXPECT_EQ(engine_.Protocol(), dbclient::ptSingleUser);
    }
}

TEST_F(ConnectionTest, OtherTransportFailurePassesToTheCaller) {
    // After a missing file nothing is set; the caller may still choose a transport that cannot
    // start here, and that is not a database error.
    engine_.SetProtocol(dbclient::ptIPXSPX);
    EXPECT_THROW(engine_.SetActive(true), dbclient::EffCommsError);
    EXPECT_FALSE(engine_.Active());
}

long PeakResidentKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ConnectionTest, HugeFirstLineIsNotHeldInMemory) {
    const std::string path = dir_ / "ffserver.in";
    {
        std::string block(1 << 20, 'x');
        block[0] = 'S';
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(std::fwrite(block.data(), 1, block.size(), file), block.size());
            block[0] = '\n';
        }
        std::fclose(file);
    }
    const long before = PeakResidentKb();
    EXPECT_FALSE(StartSession(engine_, session_, path, false));
    const long grown = PeakResidentKb() - before;
    std::printf("peak memory grew by %ld kB while reading a 64 MB first line\n", grown);
    EXPECT_LT(grown, 8 * 1024);
    EXPECT_EQ(engine_.ServerName(), "S" + std::string(62, 'x'));
    EXPECT_EQ(engine_.Protocol(), dbclient::ptTCPIP);
}

} // namespace
