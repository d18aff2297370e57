// The export window on a real PostgreSQL server: its lists, its file (byte for byte the one the
// single-user engine writes for the same data), the servers it cannot reach, and the server
// going away in the middle of an export.
#include "Application.h"
#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "ExportWindowFixture.h"
#include "FormatSettings.h"
#include "PgTestServer.h"
#include "SqliteFixture.h"
#include "TGauge.h"
#include "TffSession.h"
#include "TffTable.h"
#include "Vexa_FF.h"
#include "postgres/PgConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testsupport::MessagePoints;

namespace fs = std::filesystem;
using testsupport::ModalDriver;
using testsupport::ReadFile;
using Strings = std::vector<std::string>;

// pgtest::PgTest's own look for the test server, so that this window fixture fails or skips
// exactly as the other server tests do.
class ServerCheck : public pgtest::PgTest {
public:
    // SetUp is protected in the base class; this public door lets the window fixture run the
    // server look on an object it holds as a member.
    void Check() { SetUp(); }
    using PgTest::Server;
    using PgTest::Unique;

private:
    // GoogleTest declares TestBody pure virtual, so an empty one is needed before the class can be
    // instantiated.
    void TestBody() override {}
};

// The password of a pgpass line "host:port:db:user:password".
std::string PasswordIn(const std::string& passFile) {
    std::string line = ReadFile(passFile);
    // Keeps the first line and drops its line end, which would otherwise become part of the
    // password.
    line = line.substr(0, line.find('\n'));
    // Takes what follows the last colon: "h:5432:*:u:abc" gives "abc". The password must not
    // contain a colon itself.
    return line.substr(line.rfind(':') + 1);
}

// Builds the expected record lines of the numbered test tables, both ends included: 1 to 2 gives
// "1|v1|\r\n2|v2|\r\n". The header is not part of it, and a range with to below from gives an
// empty text.
std::string NumberedLines(int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) {
        text += std::to_string(i) + "|v" + std::to_string(i) + "|\r\n";
    }
    return text;
}

class PgExport : public testsupport::ExportWindowTest {
protected:
    void SetUp() override {
        // The folders and the current directory must exist before the server look, because tests
        // write their ffserver.in and password files there.
        ExportWindowTest::SetUp();
        check_.Check();
        // GoogleTest keeps skips and fatal failures for the running test, not per object, so what
        // check_ reports is visible here.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // Reached when the server can be used; the tests return at once while this is false.
        ready_ = true;
    }

    const pgtest::PgServer& Server() const { return check_.Server(); }
    static std::string Unique(const std::string& name) { return ServerCheck::Unique(name); }

    // ffserver.in naming `serverName`, as the user's installation would hold it.
    void NameServer(const std::string& serverName) {
        // Replaces the SOLO file of the base fixture. Call it before CreateWindow, whose create
        // handler reads the file and connects.
        testsupport::WriteFile(cwd_ / "ffserver.in", serverName + "\r\n");
    }

    // One export of `table` of `alias` through the window's button; the file's bytes.
    std::string Export(const std::string& alias, const std::string& table) {
        const std::string path = OutputPath(table);
        // An output file left from before would bring up a question that needs a ModalDriver to
        // press "&Oui"; removing it lets the export run without one.
        fs::remove(path);
        ChooseTable(alias, table);
        // The click returns when the export has ended, so caption, table state and file can be
        // checked straight after it.
        form_->bExporter->click();
        EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
        EXPECT_FALSE(form_->TableFF->Active());
        return ReadFile(path);
    }

    bool ready_ = false;

private:
    // A complete test object used as a helper; its own body is empty and GoogleTest does not run
    // it as a test.
    ServerCheck check_;
};

TEST_F(PgExport, AliasesAreTheServersDatabasesAndTablesLeaveOutTheSecurityOnes) {
    if (!ready_) {
        return;
    }
    // Blanks, capitals and accents in the database name check that it passes unharmed from the
    // server to the list and back into a connection.
    pgtest::ScratchDatabase sales(Server(), Unique("ziru Ventes été"));
    pgtest::ScratchDatabase guarded(Server(), Unique("ziru Gardé"));
    sales.Exec("CREATE TABLE \"Clients\"(a int); CREATE TABLE securite(a int); CREATE TABLE "
               "\"Archive_Securite_2\"(a int); CREATE TABLE \"XSECURITEX\"(a int); CREATE TABLE "
               "\"SECURIT\"(a int); CREATE TABLE \"Sécurité\"(a int);");
    guarded.Exec("CREATE TABLE \"Securite_Acces\"(a int); CREATE TABLE \"MotsSECURITE\"(a int);");
    NameServer(Server().ServerName());
    // The credentials have to be in place before the window connects and must outlive its later
    // connections.
    pgtest::ClientCredentials credentials(Server());
    CreateWindow();
    ASSERT_FALSE(platform::App().Terminated());

    const Strings aliases = Items(form_->cboAlias);
    // Looks for the expected names rather than comparing the whole list, since the server may hold
    // other databases as well.
    for (const std::string& alias : {sales.Name(), guarded.Name(), std::string("postgres")}) {
        EXPECT_NE(std::find(aliases.begin(), aliases.end(), alias), aliases.end()) << alias;
    }
    for (const char* hidden : {"template0", "template1"}) {
        EXPECT_EQ(std::find(aliases.begin(), aliases.end(), hidden), aliases.end()) << hidden;
    }
    // Compares the names byte by byte, so capitals come before small letters in the order expected
    // here.
    EXPECT_TRUE(std::is_sorted(aliases.begin(), aliases.end()));
    EXPECT_EQ(form_->cboAlias->currentIndex(), -1);

    Choose(form_->cboAlias, sales.Name());
    EXPECT_EQ(Items(form_->ComboBoxTables), (Strings{"Clients", "SECURIT", "Sécurité"}));
    EXPECT_EQ(form_->ComboBoxTables->currentIndex(), -1);
    Choose(form_->cboAlias, guarded.Name());
    EXPECT_TRUE(Items(form_->ComboBoxTables).empty());
}

// One description of the data, loaded into both engines.
struct FixtureColumn {
    const char* name;
    // The two type columns must describe matching kinds of field, as FixtureSql picks one or the
    // other for the same values and the two exported files are compared byte for byte.
    const char* postgresType;
    const char* sqliteType;
};
// The order is shared with the values of a FixtureRow: value i belongs to column i, and the header
// line follows the same order.
constexpr std::array<FixtureColumn, 7> kColumns{{
    {"n", "int4", "INTEGER"},
    {"nom", "varchar(40)", "VARCHAR(40)"},
    {"ne", "date", "DATE"},
    {"vu", "timestamp", "DATETIME"},
    {"taux", "float8", "DOUBLE"},
    {"actif", "bool", "BOOLEAN"},
    {"notes", "text", "TEXT"},
}};
using FixtureRow = std::array<std::optional<std::string>, kColumns.size()>;

// The rows cover the cases in which writing a value is not plain copying: a midnight and an
// afternoon stamp, text holding the separator, notes with outer blanks and empty lines, a row of
// NULLs, and a last row with the largest int4, an empty string, a leap day, 1e20 and notes of
// blanks alone.
std::vector<FixtureRow> FixtureRows() {
    return {
        {"42", "Dupont | Fils", "2003-07-15", "2003-07-15 00:00:00", "0.1", "1",
         "ligne 1\r\n  ligne 2  \r\n"},
        {"-7", "Lefèvre l'aîné", "1999-12-31", "2003-07-15 14:30:00", "-1234.5", "0",
         " \t\r\n  a b \r\n\r\nété \r\n"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
        {"2147483647", "", "2000-02-29", "2000-01-01 23:59:59", "1e20", "1", "   "},
    };
}

// The fixture as SQL; both engines read a quoted literal into each of these column types,
// raw CR LF included.
std::string FixtureSql(const std::string& table, const char* FixtureColumn::*type) {
    // Doubles the quote character inside the text, as SQL asks for names and literals alike:
    // PgExport "fiche" été becomes "PgExport ""fiche"" été". Going byte by byte does not harm
    // accented letters, because no byte of a multi-byte UTF-8 character equals an ASCII quote.
    const auto quoted = [](const std::string& text, char quote) {
        std::string out(1, quote);
        for (char c : text) {
            out += c == quote ? std::string(2, c) : std::string(1, c);
        }
        return out + quote;
    };
    std::string sql = "CREATE TABLE " + quoted(table, '"') + " (";
    for (std::size_t i = 0; i < kColumns.size(); ++i) {
        // The member pointer selects the type text of one engine, so a single loop serves both
        // tables.
        sql += (i == 0 ? "" : ", ") + std::string(kColumns[i].name) + " " + kColumns[i].*type;
    }
    sql += ");";
    for (const FixtureRow& row : FixtureRows()) {
        sql += "INSERT INTO " + quoted(table, '"') + " VALUES (";
        for (std::size_t i = 0; i < row.size(); ++i) {
            // A missing value becomes the bare word NULL, while an empty string becomes '' and
            // stays distinct from it in the database.
            sql += (i == 0 ? "" : ", ") + (row[i] ? quoted(*row[i], '\'') : std::string("NULL"));
        }
        sql += ");";
    }
    return sql;
}

TEST_F(PgExport, TheFileIsByteForByteTheOneTheSingleUserEngineWrites) {
    if (!ready_) {
        return;
    }
    // A name with a blank, a quote and an accent, in an alias of the same kind.
    const std::string table = "PgExport \"fiche\" été";
    pgtest::ScratchDatabase db(Server(), Unique("ziru mêmes données"));
    db.Exec(FixtureSql(table, &FixtureColumn::postgresType));
    // Both tables bear the same name, hence both exports write to the same path; each result is
    // read into memory before the next export replaces the file.
    testsupport::ExecSql(Alias("Fixture"), FixtureSql(table, &FixtureColumn::sqliteType));

    std::string fromPostgres;
    {
        NameServer(Server().ServerName());
        pgtest::ClientCredentials credentials(Server());
        CreateWindow();
        fromPostgres = Export(db.Name(), table);
        // The first window must be gone before its credentials are withdrawn at the end of the
        // block and before the second window is made.
        form_.reset();
    }
    NameServer("SOLO");
    CreateWindow();
    const std::string fromSqlite = Export("Fixture", table);

    // The same bytes, and those bytes the expected ones where they depend on no locale.
    EXPECT_EQ(fromPostgres, fromSqlite);
    // The decimal separator comes from the running locale, so it is inserted into the expected
    // text and not written as a fixed point.
    const std::string& sep = platform::FormatSettings().DecimalSeparator;
    // Traces row 1: the midnight stamp loses its time, the separator inside "Dupont | Fils" is not
    // escaped, and the notes "ligne 1\r\n  ligne 2  \r\n" become "ligne 1#13#10ligne 2", with
    // outer blanks and the last line break dropped.
    const std::string start = "n|nom|ne|vu|taux|actif|notes|\r\n"
                              "42|Dupont | Fils|2003-07-15|2003-07-15|0" +
                              sep + "1|True|ligne 1#13#10ligne 2|\r\n";
    EXPECT_EQ(fromPostgres.substr(0, start.size()), start);
    // The search stops after the blank that follows the date, because the form of the time depends
    // on the locale.
    EXPECT_NE(fromPostgres.find("\r\n-7|Lefèvre l'aîné|1999-12-31|2003-07-15 "), std::string::npos);
    // In row 2 the blank first line leaves just its #13#10, and the empty line between the texts
    // gives a second one. The NULL row is seven separators, one per column, and the empty name of
    // row 4 shows as two separators in a row.
    EXPECT_NE(fromPostgres.find("|False|#13#10a b#13#10#13#10été|\r\n|||||||\r\n2147483647||"),
              std::string::npos);
    // Notes made of blanks alone are trimmed to nothing, which leaves two separators before the
    // line end.
    EXPECT_TRUE(fromPostgres.ends_with("|1E20|True||\r\n")) << fromPostgres;
}

TEST_F(PgExport, ServersThatCannotBeReachedAreNamedAndNoPasswordIsShown) {
    if (!ready_) {
        return;
    }
    const std::string wrongPassword = "wr0ng-Pa55word-ziru";
    const std::string rightPassword = PasswordIn(Server().passFile);
    // An empty string is found in any text, so with an empty password the searches below would
    // fail whatever the messages say.
    ASSERT_FALSE(rightPassword.empty());
    const std::string badPass = cwd_ / "bad.pgpass";
    testsupport::WriteFile(badPass, Server().host + ":" + Server().port + ":*:" + Server().user +
                                        ":" + wrongPassword + "\n");
    // The PostgreSQL client library ignores a password file that group or others can read; the
    // case would then fail for want of a password and not because of a wrong one.
    fs::permissions(badPass, fs::perms::owner_read | fs::perms::owner_write);

    // Three ways to fail: a port where nobody listens, a host name that cannot be resolved
    // (.invalid is reserved for that), and a live server that refuses the password. The user sees
    // the same message for them, with the server's name in it.
    const struct {
        std::string serverName;
        std::string passFile;
    } cases[] = {
        {"127.0.0.1:" + pgtest::ClosedPort(), Server().passFile},
        {"nohost.invalid", Server().passFile},
        {Server().ServerName(), badPass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverName);
        // The case before left the application terminated, so it is initialised again to let this
        // one prove its own result.
        platform::App().Initialize();
        NameServer(c.serverName);
        pgtest::ClientCredentials credentials(Server(), c.passFile);
        {
            ModalDriver driver;
            driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
            CreateWindow();
            ASSERT_EQ(driver.Seen().size(), 1u);
            EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Erreur");
            EXPECT_EQ(driver.Texts()[0], connection::messages::ServerNotFound(c.serverName));
            for (const std::string& text : driver.Texts()) {
                EXPECT_EQ(text.find(wrongPassword), std::string::npos) << text;
                EXPECT_EQ(text.find(rightPassword), std::string::npos) << text;
            }
        }
        EXPECT_TRUE(platform::App().Terminated());
        EXPECT_FALSE(form_->ffSession->Active());
        EXPECT_EQ(form_->cboAlias->count(), 0);

        // What the client raises says which server, and nothing of a password.
        try {
            // Connecting from the test, outside the window's handlers, lets the exception arrive
            // here, where its code and full text can be read.
            form_->ffSession->SetActive(true);
            ADD_FAILURE() << "connected";
        } catch (const dbclient::EffDatabaseError& error) {
            const std::string message = error.what();
            EXPECT_EQ(error.ErrorCode(), dbclient::ffErr::ServerNotFound);
            EXPECT_NE(message.find(c.serverName), std::string::npos) << message;
            EXPECT_EQ(message.find(wrongPassword), std::string::npos) << message;
            EXPECT_EQ(message.find(rightPassword), std::string::npos) << message;
        }
        // Destroys the window while the credentials of this case are still in force, before the
        // next round makes a new one.
        form_.reset();
    }
}

TEST_F(PgExport, TheServerStoppedDuringAnExportFailsItKeepingTheLinesAndTheWindowStaysUsable) {
    if (!ready_) {
        return;
    }
    // Large enough for the export to be still running at its third message point, when the server
    // is stopped.
    constexpr int kRows = 200000;
    const std::string table = "PgExport_ServerStopped";
    // A server of its own, as stopping the common one would break other tests that use it.
    pgtest::PrivateServer server;
    {
        // The inner block ends the administrator's connection before the window makes its own.
        pgtest::PgAdmin admin(server.Server());
        admin.Exec("CREATE TABLE \"" + table +
                   "\" AS SELECT g::int4 AS n, ('v' || g)::varchar(20) AS s "
                   "FROM generate_series(1, " +
                   std::to_string(kRows) + ") g");
        admin.Exec("CHECKPOINT"); // kept through the immediate stop
    }
    NameServer(server.Server().ServerName());
    pgtest::ClientCredentials credentials(server.Server());
    CreateWindow();
    ChooseTable("postgres", table);
    const std::string path = OutputPath(table);

    bool stopped = false;
    {
        ModalDriver driver;
        driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
        MessagePoints points(*form_);
        points.onPoint = [&](std::size_t point) {
            // Points are counted from 1, since the progress is recorded before the callback runs.
            // Testing for equality issues the stop once, although more points may follow.
            if (point == 3) {
                stopped = server.Ctl("stop -m immediate");
            }
        };
        form_->bExporter->click();
        // Makes sure that the stop really took place during the export; without it the checks
        // below would prove nothing.
        ASSERT_TRUE(stopped) << points.progress.size() << " message points came";
        ASSERT_EQ(driver.Texts().size(), 1u);
        EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Ziruduverur AV");
        EXPECT_TRUE(driver.Texts()[0].starts_with(
            dbclient::ffGetErrorText(dbclient::ffErr::ConnectionLost)))
            << driver.Texts()[0];
        EXPECT_GE(points.progress.size(), 3u);
    }
    EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
    EXPECT_FALSE(form_->TableFF->Active());

    // The lines written before the loss stay, whole and in order: every record up to the stop,
    // and those of the batch already received.
    const std::string written = ReadFile(path);
    ASSERT_TRUE(written.starts_with("n|s|\r\n"));
    // Counts line ends and takes one off for the header: "n|s|\r\n1|v1|\r\n" has two, which makes
    // one record.
    const auto lines = std::count(written.begin(), written.end(), '\n') - 1;
    EXPECT_GE(lines, 150);
    EXPECT_LT(lines, kRows);
    // Rebuilding the text from the line count alone exposes a gap, a repeated record or a last
    // line cut in half.
    EXPECT_EQ(written, "n|s|\r\n" + NumberedLines(1, static_cast<int>(lines)));

    // Once the server is back, the same window exports the whole table.
    ASSERT_TRUE(server.Ctl("start"));
    ModalDriver driver;
    // The file of the failed export is still there, so the second one brings up a question that
    // has to be answered with yes before it is replaced.
    driver.Expect(testsupport::PressButton(QStringLiteral("&Oui")));
    form_->bExporter->click();
    EXPECT_EQ(ReadFile(path), "n|s|\r\n" + NumberedLines(1, kRows));
    EXPECT_EQ(form_->Gauge->Progress(), kRows);
    EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
}

TEST_F(PgExport, DatesAndTimesBeyondWhatTheFieldsShowAreWrittenAsTheServerWritesThem) {
    if (!ready_) {
        return;
    }
    // Local time two hours east, so that a stamp with a zone late in 9999 is in year 10000 here.
    testsupport::ScopedEnv zone;
    // POSIX zone strings count hours west of Greenwich as positive, so "-2" means two hours east.
    // The C library takes the change over at the tzset call.
    zone.Set("TZ", "XYZ-2");
    ::tzset();
    pgtest::ScratchDatabase db(Server(), Unique("ziru dates"));
    // Setting the database to UTC fixes the +00 in the server's own text for stamps with a zone,
    // whatever the server's default is.
    db.Exec("ALTER DATABASE " + pgtest::PgAdmin(Server()).Ident(db.Name()) +
            " SET timezone TO 'UTC';"
            "CREATE TABLE dates (n int4, d date, ts timestamp, tz timestamptz, t time);"
            "INSERT INTO dates VALUES"
            " (1, 'infinity', 'infinity', 'infinity', '24:00:00'),"
            " (2, '-infinity', '-infinity', '-infinity', '00:00:00'),"
            " (3, '0044-03-15 BC', '0044-03-15 10:00 BC', '0044-03-15 10:00+00 BC', NULL),"
            " (4, '12345-01-01', '12345-01-01 00:00', '12345-01-01 00:00+00', NULL),"
            " (5, '9999-12-31', '9999-12-31 23:30', '9999-12-31 23:30+00', NULL),"
            " (6, '2003-07-15', '2003-07-15 00:00', '2003-07-14 22:00+00', NULL);");
    NameServer(Server().ServerName());
    pgtest::ClientCredentials credentials(Server());
    CreateWindow();
    // The plain time 00:00:00 goes through the locale's long time format, so its expected text is
    // produced the same way; 24:00:00 is no time of day and is expected as the server writes it.
    const std::string midnight = platform::FormatSettings().FormatLongTime({});
    // Row 5 shows the border: 9999-12-31 23:30 without a zone still fits and is formatted here,
    // but the same stamp in UTC is 01:30 on 1 January 10000 local time and keeps the server's
    // text. In row 6, 22:00 UTC on the 14th is local midnight of the 15th, so the date stands
    // alone.
    EXPECT_EQ(Export(db.Name(), "dates"),
              "n|d|ts|tz|t|\r\n"
              "1|infinity|infinity|infinity|24:00:00|\r\n"
              "2|-infinity|-infinity|-infinity|" +
                  midnight +
                  "|\r\n"
                  "3|0044-03-15 BC|0044-03-15 10:00:00 BC|0044-03-15 10:00:00+00 BC||\r\n"
                  "4|12345-01-01|12345-01-01 00:00:00|12345-01-01 00:00:00+00||\r\n"
                  "5|9999-12-31|9999-12-31 " +
                  platform::FormatSettings().FormatLongTime({1899, 12, 30, 23, 30, 0, 0}) +
                  "|9999-12-31 23:30:00+00||\r\n"
                  "6|2003-07-15|2003-07-15|2003-07-15||\r\n");
    ::tzset();
}

// The window's export through a proxy that goes silent once the client asks for its third
// batch of rows: the first two batches (64 and 2000 rows) are written, then the client waits.
class PgSilentServer : public PgExport {
protected:
    // Must exceed the 2064 rows of the first two batches, or the client would have no rows left to
    // wait for when the proxy falls silent.
    static constexpr int kRows = 5000;
    static constexpr int kSilentAtFetch = 3;

    void SetUp() override {
        PgExport::SetUp();
        // Without a server neither table nor proxy is made; both pointers stay null, and resetting
        // them in TearDown then does nothing.
        if (!ready_) {
            return;
        }
        db_ = std::make_unique<pgtest::ScratchDatabase>(Server(), Unique("ziru silence"));
        db_->Exec("CREATE TABLE \"" + kTable +
                  "\" AS SELECT g::int4 AS n, ('v' || g)::varchar(20) AS s "
                  "FROM generate_series(1, " +
                  std::to_string(kRows) + ") g");
        proxy_ = std::make_unique<pgtest::SilencingProxy>(Server(), kSilentAtFetch);
        // The client knows the proxy as its server: its password line names the proxy.
        passFile_ = cwd_ / "proxy.pgpass";
        testsupport::WriteFile(passFile_, "127.0.0.1:" + proxy_->ServerName().substr(10) +
                                              ":*:" + Server().user + ":" +
                                              PasswordIn(Server().passFile) + "\n");
        fs::permissions(passFile_, fs::perms::owner_read | fs::perms::owner_write);
        NameServer(proxy_->ServerName());
    }
    void TearDown() override {
        // The proxy goes before the database it leads to, and the common folders and window are
        // left to the base class.
        proxy_.reset();
        db_.reset();
        PgExport::TearDown();
    }

    // Lines written, the header not counted.
    static long RecordLines(const std::string& file) {
        return static_cast<long>(std::count(file.begin(), file.end(), '\n')) - 1;
    }

    // One table and output file per test, as parallel test processes must not share them.
    const std::string kTable =
        "PgSilent_" +
        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).substr(0, 24);
    std::unique_ptr<pgtest::ScratchDatabase> db_;
    std::unique_ptr<pgtest::SilencingProxy> proxy_;
    std::string passFile_;
};

TEST_F(PgSilentServer, IsGivenUpWithinTheBoundKeepingTheLinesAndTheWindowAnswersMeanwhile) {
    if (!ready_) {
        return;
    }
    pgtest::ClientCredentials credentials(Server(), passFile_);
    CreateWindow();
    ChooseTable(db_->Name(), kTable);
    const std::string path = OutputPath(kTable);

    QElapsedTimer clock;
    // -1 means "not seen yet", which lets the checks tell a missing event from one at time 0.
    qint64 silentAt = -1;
    qint64 errorAt = -1;
    int ticksWhileSilent = 0;
    QTimer watch;
    watch.setInterval(20);
    // The timer can fire during the export only if the waiting client lets Qt handle events, so
    // its ticks are the proof that the window still answers.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (proxy_->Silent()) {
            if (silentAt < 0) {
                silentAt = clock.elapsed();
            }
            ++ticksWhileSilent; // the window's events are handled while the client waits
        }
    });
    {
        ModalDriver driver;
        // Takes the time when the error box appears, before pressing OK, so that closing the box
        // is not counted as waiting.
        driver.Expect([&](QWidget* window) {
            errorAt = clock.elapsed();
            testsupport::PressButton(QStringLiteral("OK"))(window);
        });
        clock.start();
        watch.start();
        form_->bExporter->click();
        watch.stop();
        ASSERT_EQ(driver.Texts().size(), 1u);
        EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Ziruduverur AV");
        EXPECT_TRUE(driver.Texts()[0].starts_with(
            dbclient::ffGetErrorText(dbclient::ffErr::ConnectionLost)))
            << driver.Texts()[0];
        EXPECT_NE(driver.Texts()[0].find("no answer from the server for 30 s"), std::string::npos)
            << driver.Texts()[0];
    }
    // Checked before the subtraction, which would have no meaning if the proxy had not gone
    // silent.
    ASSERT_GE(silentAt, 0);
    const qint64 waited = errorAt - silentAt;
    constexpr qint64 bound = dbclient::postgres::PgConnection::kReplyTimeoutSeconds * 1000;
    // The silence is noticed on a later tick than it began, so the measured wait can come out a
    // little short; one second is allowed for that. With a 30 s timeout the accepted range is
    // 29000 to 35000 ms.
    EXPECT_GE(waited, bound - 1000);
    EXPECT_LE(waited, bound + 5000);
    // Ticks 20 ms apart could number about 1500 in 30 s; more than 100 is a loose floor that a
    // slow machine can still meet.
    EXPECT_GT(ticksWhileSilent, 100);
    EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
    EXPECT_FALSE(form_->TableFF->Active());

    // The lines of the two batches received stay, whole and in order.
    const std::string written = ReadFile(path);
    // 64 + 2000 rows: both batches received are written in full and nothing of the third.
    EXPECT_EQ(RecordLines(written), 2064);
    EXPECT_EQ(written, "n|s|\r\n" + NumberedLines(1, static_cast<int>(RecordLines(written))));

    // Once the path answers again, the same window exports every row.
    proxy_->Resume();
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("&Oui")));
    form_->bExporter->click();
    EXPECT_EQ(ReadFile(path), "n|s|\r\n" + NumberedLines(1, kRows));
    EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
}

TEST_F(PgSilentServer, StopAndTheCloseBoxWorkWhileTheClientWaits) {
    if (!ready_) {
        return;
    }
    pgtest::ClientCredentials credentials(Server(), passFile_);
    const struct {
        const char* what;
        std::function<void(TFormExport&)> act;
        bool terminates;
    } cases[] = {
        {"Arrêter", [](TFormExport& form) { QTest::mouseClick(form.bExporter, Qt::LeftButton); },
         false},
        {"close box", [](TFormExport& form) { form.close(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the termination that the close box causes, so that one case cannot affect
        // another.
        platform::App().Initialize();
        // Each case needs a proxy that has yet to fall silent. Its port may differ from the last
        // one's, so ffserver.in and the password line are written again below.
        proxy_ = std::make_unique<pgtest::SilencingProxy>(Server(), kSilentAtFetch);
        NameServer(proxy_->ServerName());
        testsupport::WriteFile(passFile_, "127.0.0.1:" + proxy_->ServerName().substr(10) +
                                              ":*:" + Server().user + ":" +
                                              PasswordIn(Server().passFile) + "\n");
        CreateWindow();
        ChooseTable(db_->Name(), kTable);
        const std::string path = OutputPath(kTable);
        // Without the file of the former case no question comes up, and the size watched below
        // belongs to this export.
        fs::remove(path);

        // The user acts once the client has written what it received and waits for more.
        QElapsedTimer clock;
        qint64 actedAt = -1;
        std::uintmax_t size = 0;
        qint64 stableSince = 0;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Does nothing before the silence, and nothing again once the user's act has been
            // carried out.
            if (actedAt >= 0 || !proxy_->Silent()) {
                return;
            }
            // With an error code file_size reports a missing file without throwing, which must not
            // happen inside a timer callback.
            std::error_code error;
            const std::uintmax_t now = fs::file_size(path, error);
            // A change in size, or a file not there yet, restarts the wait. If the size last
            // changes at 1000 ms, the act comes on the first tick after 1500 ms, when the received
            // rows are taken as written.
            if (error || now != size) {
                size = error ? 0 : now;
                stableSince = clock.elapsed();
            } else if (clock.elapsed() - stableSince > 500) {
                // Set before the act, so that a tick arriving while the click or the closing is
                // handled returns at once.
                actedAt = clock.elapsed();
                c.act(*form_);
            }
        });
        qint64 endedAt = -1;
        {
            ModalDriver driver; // no error box: the user asked for the end
            clock.start();
            watch.start();
            form_->bExporter->click();
            // Taken as soon as the click returns, to measure how long the export took to end after
            // the user's act.
            endedAt = clock.elapsed();
            watch.stop();
            for (const std::string& text : driver.Texts()) {
                ADD_FAILURE() << "unexpected message: " << text;
            }
        }
        ASSERT_GE(actedAt, 0);
        // Two seconds are far below the 30 s reply timeout, so the wait was broken off by the user
        // and did not simply run out.
        EXPECT_LT(endedAt - actedAt, 2000);
        EXPECT_EQ(platform::App().Terminated(), c.terminates);
        EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
        EXPECT_FALSE(form_->TableFF->Active());
        const std::string written = ReadFile(path);
        // Stopping loses nothing already received: the same 2064 lines remain as after a timeout.
        EXPECT_EQ(RecordLines(written), 2064);
        EXPECT_EQ(written, "n|s|\r\n" + NumberedLines(1, 2064));

        // After the close box the program is ending, so a second export is tried just for the stop
        // button.
        if (!c.terminates) {
            // The path has to answer again first, or the new export would wait on the same silent
            // proxy.
            proxy_->Resume();
            ModalDriver again;
            again.Expect(testsupport::PressButton(QStringLiteral("&Oui")));
            form_->bExporter->click();
            EXPECT_EQ(ReadFile(path), "n|s|\r\n" + NumberedLines(1, kRows));
        }
        // The window goes before the next round replaces the proxy it is connected to.
        form_.reset();
    }
}

} // namespace
