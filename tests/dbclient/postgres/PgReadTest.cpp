#include "EffDatabaseError.h"
#include "ErrorCodes.h"
#include "FormatSettings.h"
#include "PgTestServer.h"
#include "SqliteFixture.h"
#include "TestSupport.h"
#include "TffCommsEngine.h"
#include "TffSession.h"
#include "TffTable.h"

#include <ctime>

using dbclient::TffCommsEngine;
using dbclient::TffSession;
using dbclient::TffTable;
using dbclient::TFieldType;

namespace {

// The process-wide formats an export runs with, whatever the machine's locale.
class ExportFormats {
public:
    ExportFormats() : saved_(platform::FormatSettings()) {
        platform::FormatSettings().ShortDateFormat = "yyyy-mm-dd";
        platform::FormatSettings().DecimalSeparator = ".";
    }
    ~ExportFormats() { platform::FormatSettings() = saved_; }

private:
    platform::TFormatSettings saved_;
};

// The value text of a field; for a blob field, its bytes.
std::string TextOf(const dbclient::TField& field) {
    if (dbclient::IsBlobField(field)) {
        return std::string(dynamic_cast<const dbclient::TBlobField&>(field).AsBytes());
    }
    return field.AsString();
}

std::string LongTime(int hour, int minute, int second) {
    platform::TDateTimeParts parts;
    parts.hour = hour;
    parts.minute = minute;
    parts.second = second;
    return platform::FormatSettings().FormatLongTime(parts);
}

class PgReadTest : public pgtest::PgSessionTest {
protected:
    ExportFormats formats_;
};

struct TypeCase {
    const char* column;
    const char* sqlType;
    const char* literal;
    TFieldType fieldType;
    std::string text;
};

TEST_F(PgReadTest, EveryTypeGivesItsFieldClassAndValueText) {
    // A fixed zone two hours east, whatever the machine's: an instant with an offset is
    // shown in local time.
    testsupport::ScopedEnv zone;
    zone.Set("TZ", "XYZ-2");
    ::tzset();
    const TypeCase cases[] = {
        {"b_true", "bool", "true", TFieldType::ftBoolean, "True"},
        {"b_false", "bool", "false", TFieldType::ftBoolean, "False"},
        {"small", "int2", "-32768", TFieldType::ftSmallint, "-32768"},
        {"integer", "int4", "2147483647", TFieldType::ftInteger, "2147483647"},
        {"large", "int8", "-9223372036854775808", TFieldType::ftLargeint, "-9223372036854775808"},
        {"real4", "float4", "0.1", TFieldType::ftFloat, "0.1"},
        {"real8", "float8", "3.14159265358979", TFieldType::ftFloat, "3.14159265358979"},
        {"real8_big", "float8", "1e20", TFieldType::ftFloat, "1E20"},
        {"real8_nan", "float8", "'NaN'", TFieldType::ftFloat, "NAN"},
        {"real8_inf", "float8", "'-Infinity'", TFieldType::ftFloat, "-INF"},
        {"exact", "numeric", "12345678901234567890.123456789", TFieldType::ftFMTBcd,
         "12345678901234567890.123456789"},
        {"exact_scale", "numeric(10,3)", "-0.5", TFieldType::ftFMTBcd, "-0.500"},
        {"exact_nan", "numeric", "'NaN'", TFieldType::ftFMTBcd, "NAN"},
        {"cash", "money", "'1234.56'", TFieldType::ftCurrency, "1234.56"},
        {"cash_neg", "money", "'-0.01'", TFieldType::ftCurrency, "-0.01"},
        {"day", "date", "'2003-07-15'", TFieldType::ftDate, "2003-07-15"},
        {"clock", "time", "'14:30:00'", TFieldType::ftTime, LongTime(14, 30, 0)},
        {"stamp_midnight", "timestamp", "'2003-07-15 00:00:00'", TFieldType::ftDateTime,
         "2003-07-15"},
        {"stamp", "timestamp", "'2003-07-15 14:30:00'", TFieldType::ftDateTime,
         "2003-07-15 " + LongTime(14, 30, 0)},
        {"stamp_zone", "timestamptz", "'2003-07-15 12:30:00+02'", TFieldType::ftDateTime,
         "2003-07-15 " + LongTime(12, 30, 0)},
        {"fixed", "char(5)", "'ab'", TFieldType::ftFixedChar, "ab   "},
        {"varying", "varchar(20)", "'Dupont | é'", TFieldType::ftString, "Dupont | é"},
        {"named", "name", "'nom'", TFieldType::ftString, "nom"},
        {"memo", "text", "E'ligne 1\\r\\n  ligne 2  \\r\\n'", TFieldType::ftMemo,
         "ligne 1\r\n  ligne 2  \r\n"},
        {"bytes", "bytea", "'\\x00ff41'", TFieldType::ftBlob,
         std::string("\0\xff"
                     "A",
                     3)},
        {"bytes_empty", "bytea", "''", TFieldType::ftBlob, ""},
        {"ident", "uuid", "'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'", TFieldType::ftString,
         "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
        {"doc", "jsonb", "'{\"a\": [1, 2]}'", TFieldType::ftString, "{\"a\": [1, 2]}"},
        {"list", "int4[]", "'{1,2,3}'", TFieldType::ftString, "{1,2,3}"},
        {"span", "interval", "'1 day 02:00:00'", TFieldType::ftString, "1 day 02:00:00"},
        {"clock_zone", "timetz", "'14:30:00+02'", TFieldType::ftString, "14:30:00+02"},
        {"domain_int", "ziru_positive", "7", TFieldType::ftInteger, "7"},
        {"domain_cash", "ziru_price", "'9.99'", TFieldType::ftCurrency, "9.99"},
    };
    std::string columns;
    std::string values;
    std::string nulls;
    for (const TypeCase& c : cases) {
        const std::string sep = columns.empty() ? "" : ", ";
        columns += sep + "\"" + c.column + "\" " + c.sqlType;
        values += sep + c.literal;
        nulls += sep + "NULL";
    }
    pgtest::ScratchDatabase db(Server(), Unique("ziru types"));
    // money's own text form is "$1,234.56": the client must not depend on it.
    db.Exec("CREATE DOMAIN ziru_positive AS int4 CHECK (VALUE > 0);"
            "CREATE DOMAIN ziru_money AS money; CREATE DOMAIN ziru_price AS ziru_money;"
            "CREATE TABLE types (" +
            columns +
            ");"
            "ALTER TABLE types ADD COLUMN gone int; ALTER TABLE types DROP COLUMN gone;"
            "INSERT INTO types VALUES (" +
            values + "), (" + nulls + ");");
    pgtest::ClientCredentials credentials(Server());

    TffTable t(session_);
    t.SetDatabaseName(db.Name());
    t.SetTableName("types");
    t.Open();
    ASSERT_EQ(t.FieldCount(), static_cast<int>(std::size(cases))); // the dropped column is gone
    EXPECT_EQ(t.RecordCount(), 2);
    for (int i = 0; i < t.FieldCount(); ++i) {
        const TypeCase& c = cases[i];
        EXPECT_EQ(t.Fields(i).FieldName(), c.column);
        EXPECT_EQ(t.Fields(i).DataType(), c.fieldType) << c.column;
        EXPECT_EQ(TextOf(t.Fields(i)), c.text) << c.column;
    }
    t.Next();
    ASSERT_FALSE(t.Eof());
    for (int i = 0; i < t.FieldCount(); ++i) {
        EXPECT_TRUE(t.Fields(i).IsNull()) << cases[i].column;
        EXPECT_EQ(TextOf(t.Fields(i)), "") << cases[i].column;
    }
    t.Next();
    EXPECT_TRUE(t.Eof());
    ::tzset();
}

TEST_F(PgReadTest, TheSameDataGivesTheSameValueTextsAsTheSingleUserEngine) {
    testsupport::TempDir data;
    testsupport::ExecSql(
        data / "fixture.db",
        "CREATE TABLE t (i INTEGER, s VARCHAR(20), d DATE, dt0 DATETIME, dt1 DATETIME, "
        "f DOUBLE, b BOOLEAN, m TEXT, n VARCHAR(10));"
        "INSERT INTO t VALUES (42, 'Dupont', '2003-07-15', '2003-07-15 00:00:00', "
        "'2003-07-15 14:30:00', 0.1, 1, 'ligne 1' || char(13, 10) || '  ligne 2  ' || "
        "char(13, 10), NULL);"
        "INSERT INTO t VALUES (-7, 'été | x', '1999-12-31', "
        "'2000-01-01 00:00:00', '2000-01-01 23:59:59', -1234.5, 0, '', 'x');");
    pgtest::ScratchDatabase db(Server(), Unique("ziru same data"));
    db.Exec(
        "CREATE TABLE t (i int4, s varchar(20), d date, dt0 timestamp, dt1 timestamp, f float8, "
        "b bool, m text, n varchar(10));"
        "INSERT INTO t VALUES (42, 'Dupont', '2003-07-15', '2003-07-15 00:00:00', "
        "'2003-07-15 14:30:00', 0.1, true, E'ligne 1\\r\\n  ligne 2  \\r\\n', NULL);"
        "INSERT INTO t VALUES (-7, 'été | x', '1999-12-31', '2000-01-01 00:00:00', "
        "'2000-01-01 23:59:59', -1234.5, false, '', 'x');");
    pgtest::ClientCredentials credentials(Server());

    const auto read = [](TffSession& session, const std::string& alias) {
        std::vector<std::vector<std::string>> rows;
        TffTable t(session);
        t.SetDatabaseName(alias);
        t.SetTableName("t");
        t.Open();
        std::vector<std::string> names;
        for (int i = 0; i < t.FieldCount(); ++i) {
            names.push_back(t.Fields(i).FieldName() +
                            (dbclient::IsBlobField(t.Fields(i)) ? " (blob)" : ""));
        }
        rows.push_back(names);
        for (; !t.Eof(); t.Next()) {
            std::vector<std::string> row;
            for (int i = 0; i < t.FieldCount(); ++i) {
                row.push_back(TextOf(t.Fields(i)));
            }
            rows.push_back(row);
        }
        return rows;
    };
    TffCommsEngine soloEngine;
    soloEngine.SetServerName("SOLO");
    soloEngine.SetSingleUserDataFolder(data.Path().string());
    TffSession solo(soloEngine);
    const auto fromSqlite = read(solo, "fixture");
    const auto fromPostgres = read(session_, db.Name());
    ASSERT_EQ(fromSqlite.size(), 3u);
    EXPECT_EQ(fromPostgres, fromSqlite);
    EXPECT_EQ(fromPostgres[1][4], "2003-07-15 " + LongTime(14, 30, 0));
}

TEST_F(PgReadTest, CountAndRowsShareOneSnapshotAcrossBatchesAndRestarts) {
    pgtest::ScratchDatabase db(Server(), Unique("ziru snapshot"));
    // More rows than several batches hold, wide enough for the batches to shrink.
    db.Exec("CREATE TABLE t (n int8, pad text);"
            "INSERT INTO t SELECT g, repeat('x', CASE WHEN g % 1000 = 0 THEN 100000 ELSE 10 END) "
            "FROM generate_series(1, 5000) g;");
    pgtest::ClientCredentials credentials(Server());
    pgtest::PgAdmin admin(Server(), db.Name());

    TffTable t(session_);
    t.SetDatabaseName(db.Name());
    t.SetTableName("t");
    t.Open();
    EXPECT_EQ(t.RecordCount(), 5000);
    // Rows committed after the open are not part of it.
    admin.Exec("INSERT INTO t SELECT g, '' FROM generate_series(5001, 5100) g");
    const auto readAll = [&t](int stopAfter) {
        std::int64_t rows = 0;
        std::int64_t sum = 0;
        for (; !t.Eof() && rows != stopAfter; t.Next()) {
            ++rows;
            sum += std::stoll(t.Fields(0).AsString());
        }
        return std::make_pair(rows, sum);
    };
    EXPECT_EQ(readAll(-1), std::make_pair(std::int64_t{5000}, std::int64_t{5000} * 5001 / 2));
    t.First();
    EXPECT_EQ(readAll(-1).first, 5000);
    // A restart in the middle of a batch, with the next one on its way.
    t.First();
    EXPECT_EQ(readAll(100).first, 100);
    t.First();
    EXPECT_EQ(readAll(-1).first, 5000);

    // The reading session holds a read-only transaction until the table closes.
    const std::string mine =
        "SELECT state FROM pg_stat_activity WHERE application_name = 'Ziruduverur AV' "
        "AND datname = " +
        admin.Literal(db.Name());
    EXPECT_EQ(admin.Column(mine), std::vector<std::string>{"idle in transaction"});
    t.Close();
    EXPECT_TRUE(testsupport::WaitFor([&] { return admin.Column(mine).empty(); }));
}

} // namespace
