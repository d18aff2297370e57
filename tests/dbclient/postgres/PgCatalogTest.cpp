#include "DatabaseErrors.h"
#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "PgTestServer.h"
#include "TStrings.h"
#include "TffCommsEngine.h"
#include "TffSession.h"
#include "TffTable.h"
#include "postgres/PgTransport.h"

#include <algorithm>
#include <functional>

using dbclient::EffDatabaseError;
using dbclient::TffCommsEngine;
using dbclient::TffSession;
using dbclient::TffTable;
namespace ffErr = dbclient::ffErr;

namespace {

bool Has(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

class PgCatalogTest : public pgtest::PgSessionTest {};

TEST_F(PgCatalogTest, AliasesAreTheConnectableNonTemplateDatabasesInNameOrder) {
    const std::string odd = Unique("Zoé l'été \"q\"");
    pgtest::ScratchDatabase named(Server(), odd);
    pgtest::ScratchDatabase upper(Server(), Unique("ZiruCase"));
    pgtest::ScratchDatabase lower(Server(), Unique("zirucase"));
    pgtest::ScratchDatabase templ(Server(), Unique("ziru template"), "IS_TEMPLATE true");
    pgtest::ScratchDatabase closed(Server(), Unique("ziru closed"), "ALLOW_CONNECTIONS false");
    pgtest::ClientCredentials credentials(Server());

    const auto aliases =
        dbclient::postgres::PgTransport().Connect(Server().ServerName())->AliasNames();
    EXPECT_TRUE(Has(aliases, odd));
    EXPECT_TRUE(Has(aliases, "postgres"));
    // The transport reports both spellings; the session's list keeps one.
    EXPECT_TRUE(Has(aliases, upper.Name()));
    EXPECT_TRUE(Has(aliases, lower.Name()));
    EXPECT_FALSE(Has(aliases, templ.Name()));
    EXPECT_FALSE(Has(aliases, closed.Name()));
    EXPECT_FALSE(Has(aliases, "template1"));
    EXPECT_FALSE(Has(aliases, "template0"));
    EXPECT_TRUE(std::is_sorted(aliases.begin(), aliases.end()));

    platform::TStringList list;
    session_.GetAliasNames(list);
    EXPECT_TRUE(Has(list.Items(), odd));
    EXPECT_EQ(Has(list.Items(), upper.Name()) + Has(list.Items(), lower.Name()), 1);
    EXPECT_FALSE(session_.Active());
}

TEST_F(PgCatalogTest, TablesAreTheVisibleOrdinaryAndPartitionedTablesInNameOrder) {
    pgtest::ScratchDatabase db(Server(), Unique("ziru café \"tables\""));
    db.Exec("CREATE TABLE \"Clients\" (a int);"
            "CREATE TABLE \"l'été \"\"x\"\"\" (a int);"
            "CREATE TABLE \"SECURITE\" (a int);"
            "CREATE TABLE parted (k int) PARTITION BY RANGE (k);"
            "CREATE TABLE parted_1 PARTITION OF parted FOR VALUES FROM (0) TO (10);"
            "CREATE VIEW a_view AS SELECT 1 AS one;"
            "CREATE MATERIALIZED VIEW a_matview AS SELECT 1 AS one;"
            "CREATE SEQUENCE a_sequence;"
            "CREATE SCHEMA other; CREATE TABLE other.hidden (a int);"
            "CREATE TABLE other.\"Clients\" (b int);");
    pgtest::ClientCredentials credentials(Server());

    platform::TStringList list;
    session_.GetTableNames(db.Name(), "", false, false, list);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"Clients", "SECURITE", "l'été \"x\"",
                                                      "parted", "parted_1"}));
}

TEST_F(PgCatalogTest, OddNamesOpenAndReadTheirOwnTable) {
    const std::string table = "Café \"du\" coin; DROP TABLE x";
    // A name that libpq would read as options, were it given a connection string.
    pgtest::ScratchDatabase db(Server(), Unique("Zoé \"lit\" host=nohost.invalid port=1"));
    db.Exec("CREATE TABLE x (a int);"
            "CREATE TABLE \"Café \"\"du\"\" coin; DROP TABLE x\" (\"Prénom "
            "\"\"p\"\"\" text);"
            "INSERT INTO \"Café \"\"du\"\" coin; DROP TABLE x\" VALUES ('René');"
            // The same name elsewhere, off the search path, must not be the one read.
            "CREATE SCHEMA other;"
            "CREATE TABLE other.\"Café \"\"du\"\" coin; DROP TABLE x\" (z int);");
    pgtest::ClientCredentials credentials(Server());

    TffTable t(session_);
    t.SetDatabaseName(db.Name());
    t.SetTableName(table);
    t.Open();
    ASSERT_EQ(t.FieldCount(), 1);
    EXPECT_EQ(t.Fields(0).FieldName(), "Prénom \"p\"");
    EXPECT_EQ(t.RecordCount(), 1);
    EXPECT_EQ(t.Fields(0).AsString(), "René");
    t.Close();
    pgtest::PgAdmin admin(Server(), db.Name());
    EXPECT_EQ(admin.Column("SELECT count(*) FROM pg_class WHERE relname = 'x'"),
              std::vector<std::string>{"1"});
}

TEST_F(PgCatalogTest, FailuresCarryTheClientsCodes) {
    pgtest::ScratchDatabase db(Server(), Unique("ziru codes"));
    pgtest::ScratchDatabase closed(Server(), Unique("ziru closed"), "ALLOW_CONNECTIONS false");
    db.Exec("CREATE TABLE t (a int); CREATE VIEW v AS SELECT 1 AS a;"
            "CREATE SCHEMA other; CREATE TABLE other.hidden (a int);"
            "CREATE TABLE secret (a int); REVOKE ALL ON secret FROM PUBLIC;");
    pgtest::PgAdmin admin(Server());
    const std::string role = Unique("ziru_reader");
    admin.Exec("DROP ROLE IF EXISTS " + admin.Ident(role));
    admin.Exec("CREATE ROLE " + admin.Ident(role) + " LOGIN");
    struct DropRole {
        pgtest::PgAdmin& admin;
        std::string role;
        ~DropRole() {
            try {
                admin.Exec("DROP ROLE IF EXISTS " + admin.Ident(role));
            } catch (const std::exception&) {
            }
        }
    } dropRole{admin, role};

    pgtest::ClientCredentials credentials(Server());
    const auto open = [this](const std::string& alias, const std::string& table) {
        return [this, alias, table] {
            TffTable t(session_);
            t.SetDatabaseName(alias);
            t.SetTableName(table);
            t.Open();
        };
    };
    platform::TStringList list;
    EXPECT_EQ(testsupport::ErrorCodeOf(open("ziru no such alias", "t")), ffErr::AliasNotFound);
    EXPECT_EQ(testsupport::ErrorCodeOf(
                  [&] { session_.GetTableNames("ziru no such alias", "", false, false, list); }),
              ffErr::AliasNotFound);
    EXPECT_EQ(testsupport::ErrorCodeOf(open(closed.Name(), "t")), ffErr::AccessDenied);
    EXPECT_EQ(testsupport::ErrorCodeOf(open(db.Name(), "no such table")), ffErr::TableNotFound);
    EXPECT_EQ(testsupport::ErrorCodeOf(open(db.Name(), "v")),
              ffErr::TableNotFound); // a view is no table
    EXPECT_EQ(testsupport::ErrorCodeOf(open(db.Name(), "hidden")),
              ffErr::TableNotFound); // off the search path
    EXPECT_EQ(testsupport::ErrorCodeOf(open(db.Name(), "T")),
              ffErr::TableNotFound); // names are exact

    // A role without the right to read the table (the host rule lets it in by its password).
    admin.Exec("ALTER ROLE " + admin.Ident(role) + " PASSWORD 'reader-pw'");
    testsupport::ScopedEnv env;
    env.Set("PGUSER", role);
    env.Set("PGPASSWORD", "reader-pw");
    EXPECT_EQ(testsupport::ErrorCodeOf(open(db.Name(), "secret")), ffErr::AccessDenied);
    admin.Exec("REVOKE CONNECT ON DATABASE " + admin.Ident(db.Name()) + " FROM PUBLIC");
    EXPECT_EQ(testsupport::ErrorCodeOf(open(db.Name(), "t")), ffErr::AccessDenied);
}

} // namespace
