#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "PgTestServer.h"
#include "TStrings.h"
#include "TffCommsEngine.h"
#include "TffSession.h"
#include "TffTable.h"

namespace {

// These tests change a server's state (stop it, drop its databases): each gets a private
// server of its own, so that the tests running beside them keep theirs.
class PgPrivateServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pgtest::ServerBinaryExists()) {
            GTEST_SKIP()
                << "no PostgreSQL server is installed (/usr/lib/postgresql/*/bin/postgres)";
        }
        server_ = std::make_unique<pgtest::PrivateServer>();
    }
    const pgtest::PrivateServer& Private() const { return *server_; }

private:
    std::unique_ptr<pgtest::PrivateServer> server_;
};

// The server goes away in the middle of a read.
TEST_F(PgPrivateServerTest, FetchRaisesConnectionLostAndANewOpenWorksOnceTheServerIsBack) {
    const pgtest::PrivateServer& server = Private();
    {
        pgtest::PgAdmin admin(server.Server());
        admin.Exec("CREATE TABLE big AS SELECT g AS n, md5(g::text) AS h FROM generate_series(1, "
                   "100000) g");
        admin.Exec("CHECKPOINT"); // kept through the immediate stop
    }
    pgtest::ClientCredentials credentials(server.Server());
    dbclient::TffCommsEngine engine;
    engine.SetServerName(server.Server().ServerName());
    engine.SetProtocol(dbclient::ptTCPIP);
    dbclient::TffSession session(engine);
    session.SetActive(true);

    dbclient::TffTable table(session);
    table.SetDatabaseName("postgres");
    table.SetTableName("big");
    table.Open();
    ASSERT_EQ(table.RecordCount(), 100000);
    for (int i = 0; i < 100; ++i) {
        table.Next();
    }
    EXPECT_EQ(table.Fields(0).AsString(), "101");

    ASSERT_TRUE(server.Ctl("stop -m immediate"));
    std::int64_t read = 100;
    std::uint16_t code = 0;
    try {
        for (; !table.Eof(); table.Next()) {
            ++read;
        }
    } catch (const dbclient::EffDatabaseError& error) {
        code = error.ErrorCode();
    }
    EXPECT_EQ(code, dbclient::ffErr::ConnectionLost);
    EXPECT_LT(read, 100000);
    table.Close();

    ASSERT_TRUE(server.Ctl("start"));
    table.Open();
    EXPECT_EQ(table.RecordCount(), 100000);
    EXPECT_EQ(table.Fields(0).AsString(), "1");
    // The session's own link reconnects too.
    platform::TStringList aliases;
    session.GetAliasNames(aliases);
    EXPECT_GE(aliases.IndexOf("postgres"), 0);
}

// A server without the "postgres" database still lists its aliases, through "template1".
TEST_F(PgPrivateServerTest, WithoutThePostgresDatabaseTheSessionConnectsToTemplate1) {
    {
        pgtest::PgAdmin admin(Private().Server(), "template1");
        admin.Exec("DROP DATABASE postgres");
        admin.Exec("CREATE DATABASE \"Ventes\"");
    }
    pgtest::ClientCredentials credentials(Private().Server());
    dbclient::TffCommsEngine engine;
    engine.SetServerName(Private().Server().ServerName());
    engine.SetProtocol(dbclient::ptTCPIP);
    dbclient::TffSession session(engine);
    platform::TStringList aliases;
    session.GetAliasNames(aliases);
    EXPECT_EQ(aliases.Items(), std::vector<std::string>{"Ventes"});
}

} // namespace
