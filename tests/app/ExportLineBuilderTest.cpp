#include "ExportLineBuilder.h"

#include "FormatSettings.h"
#include "SqliteFixture.h"
#include "TRichEdit.h"
#include "TestSupport.h"
#include "TffCommsEngine.h"
#include "TffSession.h"
#include "TffTable.h"

#include <gtest/gtest.h>

namespace {

// Several blob fields on one line, rich text beside plain text: each value's lines are joined
// on their own, and a value without lines leaves its neighbours whole.
TEST(ExportLineBuilder, LinesOfATableWithSeveralBlobFields) {
    testsupport::TempDir data;
    testsupport::ExecSql(
        data / "Lines.db",
        "CREATE TABLE t(Id INTEGER, A TEXT, B BLOB, C VARCHAR(10), D DATE);"
        "INSERT INTO t VALUES (1, 'x' || char(13,10) || '  y  ', NULL, 'z', '2003-07-15');"
        "INSERT INTO t VALUES (2, '', '{\\rtf1\\ansi Bonjour\\par \\b monde\\b0\\par}', NULL, "
        "NULL);"
        "INSERT INTO t VALUES (3, '   ', 'a' || char(10,10) || 'b', '', '1999-12-31');");
    platform::FormatSettings().ShortDateFormat = "yyyy-mm-dd";

    dbclient::TffCommsEngine engine;
    engine.SetSingleUserDataFolder(data.Path().string());
    dbclient::TffSession session(engine);
    dbclient::TffTable table(session);
    table.SetDatabaseName("Lines");
    table.SetTableName("t");
    table.Open();
    platform::TRichEdit richEdit;
    TExportLineBuilder builder(table, richEdit);

    EXPECT_EQ(builder.HeaderLine(), "Id|A|B|C|D|");
    std::vector<std::string> lines;
    for (table.First(); !table.Eof(); table.Next()) {
        lines.push_back(builder.RecordLine());
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"1|x#13#10y||z|2003-07-15|", "2||Bonjour#13#10monde|||",
                                        "3||a#13#10#13#10b||1999-12-31|"}));
    // The control holds the last blob value loaded: B of the last record.
    ASSERT_EQ(richEdit.LineCount(), 3);
    EXPECT_EQ(richEdit.Line(2), "b");
}

} // namespace
