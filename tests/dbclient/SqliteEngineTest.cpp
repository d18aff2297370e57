#include "DatabaseErrors.h"
#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "SqliteFixture.h"
#include "TStrings.h"
#include "TestSupport.h"
#include "TffCommsEngine.h"
#include "TffSession.h"
#include "TffTable.h"
#include "sqlite/SqliteTypes.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace fs = std::filesystem;
using dbclient::EffDatabaseError;
using dbclient::TffCommsEngine;
using dbclient::TffSession;
using dbclient::TffTable;
using testsupport::ExecSql;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

class SqliteEngineTest : public ::testing::Test {
protected:
    void SetUp() override { engine_.SetSingleUserDataFolder(data_.Path().string()); }

    std::string Db(const std::string& file) const { return data_ / file; }

    TempDir data_;
    TffCommsEngine engine_;
    TffSession session_{engine_};
};

TEST_F(SqliteEngineTest, AliasesAreDatabaseFilesInNameOrderListedOnce) {
    ExecSql(Db("Ventes.sqlite"), "CREATE TABLE t(a)");
    ExecSql(Db("Compta.db"), "CREATE TABLE t(a)");
    ExecSql(Db("compta.db"), "CREATE TABLE t(a)");
    ExecSql(Db("archive.sqlite3"), "CREATE TABLE t(a)");
    ExecSql(Db("Ventes.db"), "CREATE TABLE t(a)"); // same alias under two extensions
    testsupport::WriteFile(Db("notes.txt"), "not an alias");
    testsupport::WriteFile(Db("junk.db"),
                           "this is no database, only text long enough to look like a header");
    fs::create_directory(data_.Path() / "folder.db");

    platform::TStringList list;
    list.Add("COMPTA"); // already there: the listing does not empty the list, nor adds it twice
    session_.GetAliasNames(list);
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"COMPTA", "Ventes", "archive", "junk"}));

    // The alias listing leaves an inactive session and comms engine as it found them.
    EXPECT_FALSE(session_.Active());
    EXPECT_FALSE(engine_.Active());
}

TEST_F(SqliteEngineTest, AliasListingKeepsAnActiveSessionActive) {
    ExecSql(Db("a.db"), "CREATE TABLE t(x)");
    session_.SetActive(true);
    platform::TStringList list;
    session_.GetAliasNames(list);
    EXPECT_EQ(list.Items(), std::vector<std::string>{"a"});
    EXPECT_TRUE(session_.Active());
    EXPECT_TRUE(engine_.Active());
}

TEST_F(SqliteEngineTest, AliasListingDeactivatesOnlyWhatItActivated) {
    ExecSql(Db("a.db"), "CREATE TABLE t(x)");
    engine_.SetActive(true);
    platform::TStringList list;
    session_.GetAliasNames(list);
    EXPECT_FALSE(session_.Active());
    EXPECT_TRUE(engine_.Active());
}

TEST_F(SqliteEngineTest, MissingDataFolderIsAServerThatCannotBeReached) {
    engine_.SetSingleUserDataFolder(data_ / "gone");
    platform::TStringList list;
    EXPECT_EQ(testsupport::ErrorCodeOf([&] { session_.GetAliasNames(list); }),
              dbclient::ffErr::ServerNotFound);
    EXPECT_FALSE(session_.Active());
    EXPECT_FALSE(engine_.Active());
    EXPECT_EQ(testsupport::ErrorCodeOf([&] { session_.SetActive(true); }),
              dbclient::ffErr::ServerNotFound);
}

TEST_F(SqliteEngineTest, TableNamesOfAnAlias) {
    ExecSql(Db("compta.db"), "CREATE TABLE Clients(a); CREATE TABLE \"a\"\"b c\"(x);"
                             "CREATE TABLE keyed(id INTEGER PRIMARY KEY AUTOINCREMENT, v);"
                             "CREATE VIEW v AS SELECT 1; CREATE INDEX i ON Clients(a);");
    ExecSql(Db("empty.db"), "PRAGMA user_version = 1");
    platform::TStringList list;
    list.Add("stale");
    session_.GetTableNames("compta", "", false, false, list);
    // sqlite_sequence, views and indexes are no tables of the user.
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"Clients", "a\"b c", "keyed"}));
    session_.GetTableNames("empty", "", false, false, list);
    EXPECT_TRUE(list.Items().empty());
    session_.GetTableNames("compta", "C*", false, false, list);
    EXPECT_EQ(list.Items(), std::vector<std::string>{"Clients"});
}

TEST_F(SqliteEngineTest, TableListingFailuresAreTheClientsErrors) {
    testsupport::WriteFile(Db("junk.db"), std::string(4096, 'j'));
    ExecSql(Db("ok.db"), "CREATE TABLE t(a)");
    platform::TStringList list;
    list.Add("stale");
    EXPECT_EQ(
        testsupport::ErrorCodeOf([&] { session_.GetTableNames("junk", "", false, false, list); }),
        dbclient::ffErr::NotADatabase);
    EXPECT_EQ(list.Count(), 0); // emptied before the failure
    for (const char* alias : {"nothing", "../ok", "", "ok.db"}) {
        EXPECT_EQ(testsupport::ErrorCodeOf(
                      [&] { session_.GetTableNames(alias, "", false, false, list); }),
                  dbclient::ffErr::AliasNotFound)
            << alias;
    }
    // The engine is still usable after the failures.
    session_.GetTableNames("ok", "", false, false, list);
    EXPECT_EQ(list.Items(), std::vector<std::string>{"t"});
}

TEST_F(SqliteEngineTest, LeftoverJournalAsksForRecoveryByAWriter) {
    // A writer that died in the middle of a transaction: its database and journal, copied
    // while the change was under way, as a crash leaves them.
    ExecSql(Db("live.db"), "PRAGMA journal_mode=DELETE; CREATE TABLE t(n, s);"
                           "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                           "WHERE i < 2000) INSERT INTO t SELECT i, printf('%.200c', 'x') FROM c;");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(Db("live.db").c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "PRAGMA cache_size=2; BEGIN; UPDATE t SET s = 'y';", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    fs::copy_file(Db("live.db"), Db("crashed.db"));
    fs::copy_file(Db("live.db-journal"), Db("crashed.db-journal"));
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    const auto journal = ReadFile(Db("crashed.db-journal"));

    platform::TStringList list;
    TffTable table(session_);
    table.SetDatabaseName("crashed");
    table.SetTableName("t");
    for (const auto& work : std::vector<std::function<void()>>{
             [&] { session_.GetTableNames("crashed", "", false, false, list); },
             [&] { table.Open(); }}) {
        try {
            work();
            ADD_FAILURE() << "read";
        } catch (const EffDatabaseError& error) {
            EXPECT_EQ(error.ErrorCode(), dbclient::ffErr::NeedsRecovery);
            const std::string message = error.what();
            EXPECT_TRUE(
                message.starts_with(dbclient::ffGetErrorText(dbclient::ffErr::NeedsRecovery)))
                << message;
            EXPECT_NE(message.find("alias \"crashed\""), std::string::npos) << message;
        }
    }
    // Nothing was played back or removed: that is the writer's job.
    EXPECT_EQ(ReadFile(Db("crashed.db-journal")), journal);
}

TEST_F(SqliteEngineTest, TableOpensInOneSnapshotAndStreams) {
    // In WAL mode a writer may go on while the table is read.
    ExecSql(Db("a.db"),
            "PRAGMA journal_mode=WAL; CREATE TABLE \"a\"\"b c\"(n INTEGER, s VARCHAR(10));"
            "INSERT INTO \"a\"\"b c\" VALUES (1,'one'),(2,'two'),(3,'three');");
    TffTable table(session_);
    table.SetDatabaseName("a");
    table.SetTableName("a\"b c");
    table.Open();
    // A writer adds a row after the count: the snapshot keeps count and rows in agreement.
    ExecSql(Db("a.db"), "PRAGMA busy_timeout=100; INSERT INTO \"a\"\"b c\" VALUES (4,'four')");
    EXPECT_EQ(table.RecordCount(), 3);
    ASSERT_EQ(table.FieldCount(), 2);
    EXPECT_EQ(table.Fields(0).FieldName(), "n");
    EXPECT_EQ(table.Fields(1).FieldName(), "s");
    std::vector<std::string> seen;
    for (table.First(); !table.Eof(); table.Next()) {
        seen.push_back(table.Fields(0).AsString() + "=" + table.Fields(1).AsString());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"1=one", "2=two", "3=three"}));
    // First goes back to the first record in the same snapshot.
    table.First();
    EXPECT_EQ(table.Fields(1).AsString(), "one");
    table.Close();
    table.Open();
    EXPECT_EQ(table.RecordCount(), 4);
}

TEST_F(SqliteEngineTest, ClosedTableRaisesTheDataSetError) {
    ExecSql(Db("a.db"), "CREATE TABLE t(n); INSERT INTO t VALUES (1),(2);");
    TffTable table(session_);
    table.SetDatabaseName("a");
    table.SetTableName("t");
    table.Open();
    // Renaming closes it, as does naming another alias; a change of case alone does not.
    table.SetDatabaseName("A");
    EXPECT_TRUE(table.Active());
    table.SetTableName("t");
    EXPECT_FALSE(table.Active());
    try {
        table.Next();
        FAIL();
    } catch (const dbclient::EDatabaseError& error) {
        EXPECT_STREQ(error.what(), "Cannot perform this operation on a closed dataset");
    }
    EXPECT_THROW(table.First(), dbclient::EDatabaseError);
    EXPECT_THROW(table.Eof(), dbclient::EDatabaseError);
    EXPECT_THROW(table.Fields(0), dbclient::EDatabaseError);
}

TEST_F(SqliteEngineTest, OpenFailures) {
    ExecSql(Db("a.db"), "CREATE TABLE t(n)");
    TffTable table(session_);
    table.SetDatabaseName("a");
    table.SetTableName("missing");
    EXPECT_EQ(testsupport::ErrorCodeOf([&] { table.Open(); }), dbclient::ffErr::TableNotFound);
    table.SetTableName("sub/t");
    EXPECT_EQ(testsupport::ErrorCodeOf([&] { table.Open(); }), dbclient::ffErr::InvalidTableName);
    table.SetTableName("");
    EXPECT_EQ(testsupport::ErrorCodeOf([&] { table.Open(); }), dbclient::ffErr::InvalidTableName);
    EXPECT_FALSE(table.Active());
}

TEST(SqliteTypes, DeclaredTypesToFieldTypes) {
    using dbclient::TFieldType;
    using dbclient::sqlite::FieldTypeForDeclaredType;
    const struct {
        const char* declared;
        TFieldType type;
    } cases[] = {
        {"INTEGER", TFieldType::ftLargeint},
        {"int", TFieldType::ftLargeint},
        {"SMALLINT", TFieldType::ftSmallint},
        {"VARCHAR(30)", TFieldType::ftString},
        {"varchar (30)", TFieldType::ftString},
        {"CHAR(5)", TFieldType::ftFixedChar},
        {"TEXT", TFieldType::ftMemo},
        {"CLOB", TFieldType::ftMemo},
        {"MEMO", TFieldType::ftMemo},
        {"BLOB", TFieldType::ftBlob},
        {"REAL", TFieldType::ftFloat},
        {"DOUBLE PRECISION", TFieldType::ftFloat},
        {"MONEY", TFieldType::ftCurrency},
        {"NUMERIC(10,2)", TFieldType::ftBCD},
        {"DATE", TFieldType::ftDate},
        {"TIME", TFieldType::ftTime},
        {"DATETIME", TFieldType::ftDateTime},
        {"TIMESTAMP", TFieldType::ftDateTime},
        {"BOOLEAN", TFieldType::ftBoolean},
        {"", TFieldType::ftVariant},
        {"UNSIGNED INTEGER", TFieldType::ftLargeint},
        {"NATIONAL VARYING CHARACTER", TFieldType::ftString},
        {"JSON", TFieldType::ftVariant},
        {"FLOATING", TFieldType::ftFloat},
        {"IMAGE", TFieldType::ftGraphic},
        {"LONGTEXT", TFieldType::ftMemo},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldTypeForDeclaredType(c.declared), c.type) << c.declared;
    }
}

} // namespace
