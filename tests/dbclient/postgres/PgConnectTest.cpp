#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "PgTestServer.h"
#include "TestSupport.h"
#include "TffCommsEngine.h"
#include "TffSession.h"
#include "Vexa_FF.h"
#include "postgres/PgTransport.h"

#include <algorithm>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class PgConnectTest : public pgtest::PgTest {};

TEST_F(PgConnectTest, UnreachableServersAndWrongPasswordsAreServerNotFound) {
    const std::string wrongPassword = "wr0ng-Pa55word-ziru";
    testsupport::TempDir dir;
    const std::string badPass = dir / "bad.pgpass";
    testsupport::WriteFile(badPass, Server().host + ":" + Server().port + ":*:" + Server().user +
                                        ":" + wrongPassword + "\n");
    std::filesystem::permissions(badPass, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::owner_write);
    const std::string goodPassword = testsupport::ReadFile(Server().passFile);

    struct Case {
        std::string serverName;
        std::string passFile;
    };
    const Case cases[] = {
        {"127.0.0.1:" + pgtest::ClosedPort(), Server().passFile},
        {"nohost.invalid", Server().passFile},
        {"[::1", Server().passFile}, // no address at all
        {Server().ServerName(), badPass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serverName);
        pgtest::ClientCredentials credentials(Server(), c.passFile);
        testsupport::WriteFile(dir / "ffserver.in", c.serverName + "\r\n");

        try {
            dbclient::postgres::PgTransport().Connect(c.serverName);
            ADD_FAILURE() << "connected";
        } catch (const dbclient::EffDatabaseError& error) {
            EXPECT_EQ(error.ErrorCode(), dbclient::ffErr::ServerNotFound);
            const std::string message = error.what();
            EXPECT_NE(message.find(c.serverName), std::string::npos) << message;
            EXPECT_EQ(message.find(wrongPassword), std::string::npos) << message;
        }

        dbclient::TffCommsEngine engine;
        dbclient::TffSession session(engine);
        EXPECT_FALSE(connection::StartSession(engine, session, dir / "ffserver.in", false));
        EXPECT_FALSE(session.Active());

        testsupport::ModalDriver driver;
        driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
        EXPECT_FALSE(connection::StartSession(engine, session, dir / "ffserver.in", true));
        ASSERT_EQ(driver.Texts().size(), 1u);
        EXPECT_EQ(driver.Texts()[0], connection::messages::ServerNotFound(c.serverName));
        EXPECT_EQ(driver.Texts()[0].find(wrongPassword), std::string::npos);
    }

    // And with the right password the same file connects.
    pgtest::ClientCredentials credentials(Server());
    testsupport::WriteFile(dir / "ffserver.in", Server().ServerName());
    dbclient::TffCommsEngine engine;
    dbclient::TffSession session(engine);
    EXPECT_TRUE(connection::StartSession(engine, session, dir / "ffserver.in", false));
    EXPECT_TRUE(session.Active());
}

// An empty server name leaves the choice of the server to libpq (PGHOST, PGPORT, or its
// own default).
TEST_F(PgConnectTest, AnEmptyServerNameIsLibpqsDefaultServer) {
    pgtest::ClientCredentials credentials(Server());
    testsupport::ScopedEnv env;
    env.Set("PGHOST", Server().host);
    env.Set("PGPORT", Server().port);
    const auto aliases = dbclient::postgres::PgTransport().Connect("")->AliasNames();
    EXPECT_NE(std::find(aliases.begin(), aliases.end(), "postgres"), aliases.end());

    env.Set("PGPORT", pgtest::ClosedPort());
    try {
        dbclient::postgres::PgTransport().Connect("");
        ADD_FAILURE() << "connected";
    } catch (const dbclient::EffDatabaseError& error) {
        EXPECT_EQ(error.ErrorCode(), dbclient::ffErr::ServerNotFound);
        EXPECT_NE(std::string(error.what()).find("the default server"), std::string::npos);
    }
}

} // namespace
