/*
 * Runs exports through the real window and compares the resulting text file byte for byte. A test
 * creates SQLite tables behind an alias, builds the form, picks alias and table in the two lists,
 * clicks the export button and reads the file written beside the executable. The click returns
 * only when the run is over, so dialog answers have to be queued in a ModalDriver beforehand, and
 * anything done during a run goes through the MessagePoints callback. The tests also look at the
 * gauge, the button caption and whether the table was closed, since the window has to stay usable
 * after a stop or an error.
 */
#include "Application.h"
#include "ExportWindowFixture.h"
#include "FileSystem.h"
#include "SqliteFixture.h"
#include "TComboBoxStrings.h"
#include "TGauge.h"
#include "TffTable.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ExecSql;
using testsupport::FileSizeLimit;
using testsupport::MessagePoints;
using testsupport::ModalDriver;
using testsupport::ReadFile;

// The %d receives the row count. Recursion goes on while i < count, so 3 yields 1, 2, 3, but the
// first SELECT gives a row even for 0, which is why Records() handles that count apart.
constexpr const char* kRecords =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %d) ";

// A click of the user that arrives through the event queue, as a real one would.
void PostClick(QWidget* button) {
    // A mouse event carries its position both in the widget's own coordinates and in screen
    // coordinates; the centre surely lies inside the button.
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    const QPointF global = button->mapToGlobal(at);
    // postEvent takes ownership of the event and returns at once. Delivery waits until the event
    // queue is next processed, which is what lets a press stay pending while records are written.
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    // The button acts on the release, so a press alone would do nothing. The second button
    // argument is the state after the event, hence NoButton here.
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// Gives the SQL for a table whose rows are (1, 'v1') up to (count, 'v' followed by count), the
// rows that ExpectedLines() spells out as file text. The table name is quoted but not escaped, so
// it must not contain a double quote.
std::string Records(int count, const std::string& table) {
    // The formatted text stays below 90 bytes even for the widest int, so it is not cut.
    char with[128];
    std::snprintf(with, sizeof with, kRecords, count);
    const std::string create = "CREATE TABLE \"" + table + "\"(n INTEGER, s VARCHAR(10));";
    if (count == 0) {
        return create;
    }
    return create + "INSERT INTO \"" + table + "\" " + with + "SELECT i, 'v' || i FROM n;";
}

// The whole file expected for records from to to, header included. With to below from only the
// header is left: ExpectedLines(1, 0) is the text for an empty table, and ExpectedLines(1, 1) adds
// "1|v1|" and a line end.
std::string ExpectedLines(int from, int to) {
    std::string text = "n|s|\r\n";
    for (int i = from; i <= to; ++i) {
        text += std::to_string(i) + "|v" + std::to_string(i) + "|\r\n";
    }
    return text;
}

// Fixture for complete runs: it names tables after the running test and clears old output files
// before the test begins.
class ExportRun : public testsupport::ExportWindowTest {
protected:
    void SetUp() override {
        // This override replaces the base version, so the base has to be called for the folders
        // and the application to be prepared.
        ExportWindowTest::SetUp();
        // What an earlier, interrupted run of this test may have left beside the executable.
        const std::string prefix = TableName();
        for (const auto& entry : fs::directory_iterator(platform::ExecutableFolder())) {
            const std::string name = entry.path().filename().string();
            // Comparing the prefix also catches names with a suffix, such as the tables numbered
            // by record count. The size check keeps size() - 4 from wrapping around below zero.
            if (name.rfind(prefix, 0) == 0 && name.size() > 4 &&
                name.substr(name.size() - 4) == ".txt") {
                // The entry may be a folder with a file in it, as one of the tests below creates,
                // and a plain remove fails on that.
                fs::remove_all(entry.path());
            }
        }
    }

    // A table of the alias "Run", named after the running test so that test processes never
    // share an output file.
    std::string TableName(const std::string& suffix = "") const {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string("Run_") + info->name() + suffix;
    }
    // Exports one table of the alias "Run" and returns the bytes of its file. The window must
    // exist already, and a run that shows a message needs its own ModalDriver around the call.
    std::string Export(const std::string& table) {
        // With a file already there the run would ask whether to overwrite it, and no answer is
        // queued here.
        fs::remove(OutputPath(table));
        ChooseTable("Run", table);
        form_->bExporter->click();
        return ReadFile(OutputPath(table));
    }
};

// Checks how single values become text: each case gets its own one-row table, and the expected
// string is the complete file. A final table without rows shows that the header is still written.
TEST_F(ExportRun, ValueTextsAndMemoLines) {
    // An SQL expression that SQLite evaluates, not the text itself. The memo has two lines, each
    // with its line end; the export trims them and puts #13#10 between them, with none after the
    // last.
    const std::string memo2 = "'ligne 1' || char(13,10) || '  ligne 2  ' || char(13,10)";
    // Some results are easy to misread. OneBlankLine is a single line that trims to nothing, so
    // its value is empty, while BlankLines has two such lines and keeps the one #13#10 between
    // them. A memo line of 5000 characters comes out with 4096. A timestamp at midnight shows its
    // date alone. Text ends at its first NUL but bytes keep theirs, so that expected string is
    // built with an explicit length of 14, which a plain literal would cut short.
    const struct {
        // Serves as table name and therefore as output file name too, so it has to be unique among
        // the cases.
        const char* name;
        std::string columns;
        std::string values;
        std::string expected;
    } cases[] = {
        {"Dupont", "Nom VARCHAR(20), Age INTEGER, Ne DATE, Memo TEXT",
         "'Dupont', 42, '2003-07-15', " + memo2,
         "Nom|Age|Ne|Memo|\r\nDupont|42|2003-07-15|ligne 1#13#10ligne 2|\r\n"},
        {"NullString", "Nom VARCHAR(20), Age INTEGER, Ne DATE, Memo TEXT",
         "NULL, 42, '2003-07-15', " + memo2,
         "Nom|Age|Ne|Memo|\r\n|42|2003-07-15|ligne 1#13#10ligne 2|\r\n"},
        {"NullMemo", "Nom VARCHAR(20), Age INTEGER, Ne DATE, Memo TEXT",
         "'Dupont', 42, '2003-07-15', NULL", "Nom|Age|Ne|Memo|\r\nDupont|42|2003-07-15||\r\n"},
        {"EmptyMemo", "Nom VARCHAR(20), Age INTEGER, Ne DATE, Memo TEXT",
         "'Dupont', 42, '2003-07-15', ''", "Nom|Age|Ne|Memo|\r\nDupont|42|2003-07-15||\r\n"},
        {"BlobFirst", "M BLOB, N INTEGER", "x'', 5", "M|N|\r\n|5|\r\n"},
        {"OneBlankLine", "M TEXT", "'   ' || char(9) || char(13,10)", "M|\r\n|\r\n"},
        {"BlankLines", "M TEXT", "'  ' || char(13,10) || char(9) || char(13,10)",
         "M|\r\n#13#10|\r\n"},
        {"EmptyLineBetween", "M TEXT", "'a' || char(13,10,13,10) || 'b'",
         "M|\r\na#13#10#13#10b|\r\n"},
        {"LineFeeds", "M TEXT", "'ligne 1' || char(10) || '  ligne 2  ' || char(10)",
         "M|\r\nligne 1#13#10ligne 2|\r\n"},
        {"LoneCarriageReturns", "M TEXT", "'a' || char(13) || 'b'", "M|\r\na#13#10b|\r\n"},
        {"RichText", "M TEXT",
         "'{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 "
         "Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0 Bonjour "
         "\\b monde\\b0\\par  Ligne \\''e9t\\''e9\\par}'",
         "M|\r\nBonjour monde#13#10Ligne été|\r\n"},
        {"LongMemoLine", "M TEXT", "printf('%.5000c', 'x')",
         "M|\r\n" + std::string(4096, 'x') + "|\r\n"},
        {"PipeInString", "S VARCHAR(10), N INTEGER", "'a|b', 1", "S|N|\r\na|b|1|\r\n"},
        {"DateTimes", "Midnight DATETIME, Afternoon TIMESTAMP",
         "'2003-07-15 00:00:00', '2003-07-15 14:30:00'",
         "Midnight|Afternoon|\r\n2003-07-15|2003-07-15 14:30:00|\r\n"},
        {"Booleans", "Yes BOOLEAN, No BOOLEAN, Unknown BOOLEAN", "1, 0, NULL",
         "Yes|No|Unknown|\r\nTrue|False||\r\n"},
        {"Numbers", "F REAL, Big REAL, Small REAL, M MONEY, D NUMERIC(10,2), I INTEGER",
         "3.14, 1e20, -0.000000125, 12.5, 1250.50, -7",
         "F|Big|Small|M|D|I|\r\n3.14|1E20|-1.25E-7|12.5|1250.5|-7|\r\n"},
        {"Times", "T TIME", "'09:05:07'", "T|\r\n09:05:07|\r\n"},
        {"StringUpToNul", "S VARCHAR(10), R BYTES", "CAST(x'61006263' AS TEXT), x'610062'",
         std::string("S|R|\r\na|a\0b|\r\n", 14)},
        {"NoDeclaredType", "V, W", "12, 'text'", "V|W|\r\n12|text|\r\n"},
        {"Accents", "Nom VARCHAR(20)", "'Lefèvre'", "Nom|\r\nLefèvre|\r\n"},
    };
    // All tables go into one script that runs before the window is created, so a single form then
    // exports them one after another.
    std::string sql;
    for (const auto& c : cases) {
        sql += std::string("CREATE TABLE \"") + c.name + "\"(" + c.columns + "); INSERT INTO \"" +
               c.name + "\" VALUES (" + c.values + ");";
    }
    sql += "CREATE TABLE Empty(A INTEGER, B TEXT);";
    ExecSql(Alias("Run"), sql);
    CreateWindow();
    for (const auto& c : cases) {
        EXPECT_EQ(Export(c.name), c.expected) << c.name;
    }
    EXPECT_EQ(Export("Empty"), "A|B|\r\n");
    // Without records the gauge ends at 0 of 0, so the values of the last exported case are gone.
    EXPECT_EQ(form_->Gauge->MaxValue(), 0);
    EXPECT_EQ(form_->Gauge->Progress(), 0);
}

// Messages are handled after every fiftieth record and not at the end: 49 records give no point,
// 50 give one, and 120 give points at 50 and 100 only.
TEST_F(ExportRun, GaugeAndMessageHandlingEveryFiftyRecords) {
    const struct {
        int records;
        std::vector<std::int64_t> points;
    } cases[] = {
        {0, {}},
        {49, {}},
        {50, {50}},
        {120, {50, 100}},
    };
    std::string sql;
    for (const auto& c : cases) {
        // The record count becomes the suffix, so the four tables and their files stay apart.
        sql += Records(c.records, TableName(std::to_string(c.records)));
    }
    ExecSql(Alias("Run"), sql);
    CreateWindow();
    for (const auto& c : cases) {
        const std::string table = TableName(std::to_string(c.records));
        ChooseTable("Run", table);
        // Created anew for each case, so the recorded points belong to this run alone.
        MessagePoints points(*form_);
        form_->bExporter->click();
        EXPECT_EQ(points.progress, c.points) << c.records;
        // While it runs, the button reads "Arrêter".
        EXPECT_EQ(points.captions, std::vector<QString>(c.points.size(), QStringLiteral("Arrêter")))
            << c.records;
        // The gauge has to reach the full count even when the last records do not complete a group
        // of fifty, as with 120.
        EXPECT_EQ(form_->Gauge->MaxValue(), c.records);
        EXPECT_EQ(form_->Gauge->Progress(), c.records);
        EXPECT_EQ(ReadFile(OutputPath(table)), ExpectedLines(1, c.records));
        EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
        EXPECT_FALSE(form_->TableFF->Active());
    }
}

// A press made after record 100 takes effect at the next message point, so the run ends with 150
// lines written and the gauge at 150 of 1000.
TEST_F(ExportRun, StopPressedDuringARunEndsItAtTheNextFifty) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), Records(1000, table));
    CreateWindow();
    ChooseTable("Run", table);
    {
        // The block ends the recording before the second run below; otherwise its callback would
        // post another stop during that run too.
        MessagePoints points(*form_);
        // The press is made while records 101 to 150 are written: it waits in the queue.
        points.onPoint = [this](std::size_t point) {
            if (point == 2) {
                // The click is posted, because calling click() here would deliver it immediately,
                // at record 100, and not at the following point.
                PostClick(form_->bExporter);
            }
        };
        form_->bExporter->click();
        EXPECT_EQ(points.progress, (std::vector<std::int64_t>{50, 100, 150}));
    }
    EXPECT_EQ(ReadFile(OutputPath(table)), ExpectedLines(1, 150));
    EXPECT_EQ(form_->Gauge->Progress(), 150);
    EXPECT_EQ(form_->Gauge->MaxValue(), 1000);
    // 150 of 1000 records is 15 percent.
    EXPECT_EQ(form_->Gauge->PercentDone(), 15);
    EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
    EXPECT_FALSE(form_->TableFF->Active());

    // The next run starts with the stop request lowered and exports everything.
    ModalDriver driver;
    // The stopped run left its file behind, so the next one asks before overwriting it.
    driver.Expect(testsupport::PressButton(QStringLiteral("&Oui")));
    form_->bExporter->click();
    EXPECT_EQ(ReadFile(OutputPath(table)), ExpectedLines(1, 1000));
    EXPECT_EQ(form_->Gauge->Progress(), 1000);
}

// With an alias but no table chosen, the button only shows a message: no file is created and the
// caption returns to its resting text.
TEST_F(ExportRun, NoTableChosen) {
    ExecSql(Alias("Run"), Records(3, TableName()));
    CreateWindow();
    Choose(form_->cboAlias, "Run");
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    form_->bExporter->click();
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0], "Il faut d'abord choisir une table à exporter");
    EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Ziruduverur AV");
    EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
    EXPECT_FALSE(platform::FileExists(OutputPath(TableName())));

    // The button is the window's default button: Enter in a list presses it too.
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    // The same driver goes on collecting, so the total becomes two messages.
    QTest::keyClick(form_->cboAlias, Qt::Key_Return);
    EXPECT_EQ(driver.Texts().size(), 2u);
}

// Only an answer that means No keeps the old file. Closing the question by its close box counts as
// consent, while Esc counts as No.
TEST_F(ExportRun, ExistingFileIsOverwrittenOnlyWhenTheAnswerIsNotNo) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), Records(3, table));
    CreateWindow();
    const std::string path = OutputPath(table);
    // The two sentences of the question are separated by a lone carriage return, and the
    // comparison includes it.
    const std::string question = "Le fichier " + path + " existe déjà.\rVoulez-vous l'écraser ?";
    using testsupport::PressKeys;
    const struct {
        const char* what;
        ModalDriver::Action answer;
        bool overwritten;
    } cases[] = {
        {"Non", testsupport::PressButton(QStringLiteral("&Non")), false},
        {"close box", testsupport::CloseWindow(), true},
        // By the keyboard: "&Oui" has the focus and Enter presses the button that has it.
        {"Enter", PressKeys({{Qt::Key_Return}}), true},
        {"Tab, Enter", PressKeys({{Qt::Key_Tab}, {Qt::Key_Return}}), false},
        {"Esc", PressKeys({{Qt::Key_Escape}}), false},
        {"n", PressKeys({{Qt::Key_N}}), false},
        {"o", PressKeys({{Qt::Key_O}}), true},
        {"Alt+N", PressKeys({{Qt::Key_N, Qt::AltModifier}}), false},
        {"Alt+O", PressKeys({{Qt::Key_O, Qt::AltModifier}}), true},
    };
    for (const auto& c : cases) {
        // Written again for each case, because an earlier case may have replaced it with a real
        // export.
        testsupport::WriteFile(path, "earlier export\r\n");
        // A maximum of 7 cannot come from a table of three records. It therefore shows whether a
        // run touched the gauge: it stays 7 after a refusal and becomes 3 after an export.
        form_->Gauge->SetMaxValue(7);
        form_->Gauge->SetProgress(3);
        ModalDriver driver;
        driver.Expect(c.answer);
        ChooseTable("Run", table);
        form_->bExporter->click();
        ASSERT_EQ(driver.Texts().size(), 1u) << c.what;
        EXPECT_EQ(driver.Texts()[0], question) << c.what;
        EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Confirmation") << c.what;
        EXPECT_EQ(ReadFile(path), c.overwritten ? ExpectedLines(1, 3) : "earlier export\r\n")
            << c.what;
        EXPECT_EQ(form_->Gauge->Progress(), c.overwritten ? 3 : 3) << c.what;
        EXPECT_EQ(form_->Gauge->MaxValue(), c.overwritten ? 3 : 7) << c.what;
        EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport) << c.what;
        EXPECT_FALSE(form_->TableFF->Active()) << c.what;
    }
}

// Whether a table is chosen is decided by the list, not by the name the table component still
// holds from the previous export.
TEST_F(ExportRun, AnotherAliasAsksForATableAgain) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), Records(3, table));
    ExecSql(Alias("Autre"), "CREATE TABLE T(a); INSERT INTO T VALUES (1);");
    CreateWindow();
    EXPECT_EQ(Export(table), ExpectedLines(1, 3));
    // Removed so that its absence further down proves that the refused click wrote nothing.
    fs::remove(OutputPath(table));

    // The table component still names the earlier table, but the list has none chosen.
    Choose(form_->cboAlias, "Autre");
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    form_->bExporter->click();
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0], "Il faut d'abord choisir une table à exporter");
    EXPECT_EQ(form_->TableFF->TableName(), table);
    EXPECT_FALSE(fs::exists(OutputPath(table)));

    // Once a table of the new alias is picked, the same window exports again.
    Choose(form_->ComboBoxTables, "T");
    form_->bExporter->click();
    EXPECT_EQ(ReadFile(OutputPath("T")), "a|\r\n1|\r\n");
}

// Changing the alias in mid-run refills the list of tables at once, yet the running export keeps
// reading its own table to the last record.
TEST_F(ExportRun, ChoosingAnAliasDuringARunLeavesTheRunAlone) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), Records(1000, table));
    ExecSql(Alias("Autre"), "CREATE TABLE X(a); CREATE TABLE Y(a);");
    CreateWindow();
    ChooseTable("Run", table);
    ModalDriver driver; // no message may come
    {
        MessagePoints points(*form_);
        points.onPoint = [this](std::size_t point) {
            if (point == 2) {
                // Runs inside the export's message handling, so the list changes while the table
                // is open.
                Choose(form_->cboAlias, "Autre");
            }
        };
        form_->bExporter->click();
        // 1000 records with a point every fifty make 20, so no point was skipped and the run was
        // not cut short.
        EXPECT_EQ(points.progress.size(), 20u);
    }
    EXPECT_EQ(ReadFile(OutputPath(table)), ExpectedLines(1, 1000));
    EXPECT_EQ(Items(form_->ComboBoxTables), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(form_->Gauge->Progress(), 1000);
    EXPECT_EQ(form_->bExporter->text(), QStringLiteral("Exporter"));
}

// Character 26, which some text readers take as the end of the file, must pass through in strings
// and memos without ending the value or the file.
TEST_F(ExportRun, FileIsWrittenBesideTheExecutableWithEveryByteKept) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), "CREATE TABLE \"" + table +
                              "\"(s VARCHAR(10), m TEXT);"
                              "INSERT INTO \"" +
                              table +
                              "\" VALUES ('a' || char(26) || 'b', 'x' || char(26) || 'y'),"
                              "('next', 'line');");
    CreateWindow();
    // The literal is split after \x1a because a hex escape takes every hex digit that follows, and
    // b is one. No split is needed before the y.
    EXPECT_EQ(Export(table), "s|m|\r\na\x1a"
                             "b|x\x1ay|\r\nnext|line|\r\n");
    // The check on the current folder below means something only if that folder differs from the
    // executable's.
    EXPECT_NE(fs::canonical(cwd_.Path()).string() + "/", platform::ExecutableFolder());
    EXPECT_FALSE(fs::exists(cwd_.Path() / (table + ".txt")));
}

// In SQL a doubled quote inside a quoted name stands for one quote, so the first table is called
// a"b c and its second column q". Such names are exported, whereas one with a slash is refused
// because it would point into a folder.
TEST_F(ExportRun, TableNamesWithQuotesAndBlanks) {
    ExecSql(Alias("Run"), "CREATE TABLE \"a\"\"b c\"(\"x y\" INTEGER, \"q\"\"\" TEXT); INSERT INTO "
                          "\"a\"\"b c\" VALUES (1, 'z');"
                          "CREATE TABLE \"d/e\"(x);");
    CreateWindow();
    EXPECT_EQ(Export("a\"b c"), "x y|q\"|\r\n1|z|\r\n");
    // A name that cannot name a file is refused before anything is written.
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    ChooseTable("Run", "d/e");
    form_->bExporter->click();
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0], "Invalid table name: \"d/e\" cannot name a file");
    // No folder was made for the part before the slash either.
    EXPECT_FALSE(fs::exists(platform::ExecutableFolder() + "d"));
    EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
}

// If a folder has the output file's name, the run fails with a message, leaves the folder's
// content alone and closes the table.
TEST_F(ExportRun, OutputPathThatIsAFolderFailsAndTheWindowStaysUsable) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), Records(3, table));
    CreateWindow();
    const std::string path = OutputPath(table);
    fs::create_directory(path);
    testsupport::WriteFile(path + "/kept.txt", "kept");
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    ChooseTable("Run", table);
    form_->bExporter->click();
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0],
              "\"" + path + "\" is a folder, not a regular file: it is not written to");
    EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Ziruduverur AV");
    EXPECT_EQ(ReadFile(path + "/kept.txt"), "kept");
    EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
    EXPECT_FALSE(form_->TableFF->Active());

    fs::remove_all(path);
    // No list is touched in between: the earlier choice still holds, and the same click succeeds
    // once the folder is gone.
    form_->bExporter->click();
    EXPECT_EQ(ReadFile(path), ExpectedLines(1, 3));
}

// Links, pipes and folders at the output path are refused with a message naming their kind, and
// only a regular file leads to the overwrite question. The file outside is checked after each
// case, since writing through a link would change it.
TEST_F(ExportRun, OutputNamesThatAreNoRegularFileAreRefusedAndWhatTheyNameIsLeftAlone) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), Records(3, table));
    CreateWindow();
    const std::string path = OutputPath(table);
    testsupport::TempDir elsewhere;
    const std::string outside = elsewhere / "precious.txt";
    const std::string refused = "\"" + path + "\" is %s, not a regular file: it is not written to";
    // Puts the kind of object into the %s of the expected message.
    const auto refusal = [&](const char* kind) {
        char text[4096];
        std::snprintf(text, sizeof text, refused.c_str(), kind);
        return std::string(text);
    };
    const struct {
        const char* what;
        // Creates the object at the output path. It returns nothing, which the ASSERT in the pipe
        // case requires. Opening a pipe for writing normally waits for a reader, so that case
        // would hang if the refusal came too late.
        std::function<void()> make;
        std::string error; // empty: the file is written
    } cases[] = {
        {"link to a file elsewhere", [&] { fs::create_symlink(outside, path); },
         refusal("a symbolic link")},
        {"dangling link", [&] { fs::create_symlink(elsewhere / "absent.txt", path); },
         refusal("a symbolic link")},
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         refusal("a named pipe")},
        {"folder", [&] { fs::create_directory(path); }, refusal("a folder")},
        {"regular file", [&] { testsupport::WriteFile(path, "earlier export\r\n"); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFile(outside, "precious\n");
        // Removes a link itself and not the file it points to, so the next case starts with a free
        // path.
        fs::remove_all(path);
        c.make();
        ModalDriver driver;
        if (c.error.empty()) {
            // Only a regular file is offered for overwriting, as before.
            driver.Expect(testsupport::PressButton(QStringLiteral("&Oui")));
        } else {
            driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
        }
        ChooseTable("Run", table);
        form_->bExporter->click();
        ASSERT_EQ(driver.Texts().size(), 1u);
        if (c.error.empty()) {
            EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Confirmation");
            EXPECT_EQ(ReadFile(path), ExpectedLines(1, 3));
        } else {
            EXPECT_EQ(driver.Seen()[0], "platform::TMessageForm: Ziruduverur AV");
            EXPECT_EQ(driver.Texts()[0], c.error);
        }
        EXPECT_EQ(ReadFile(outside), "precious\n");
        // Writing through the dangling link would have created this file.
        EXPECT_FALSE(fs::exists(elsewhere / "absent.txt"));
        EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
        EXPECT_FALSE(form_->TableFF->Active());
    }
    fs::remove_all(path);
}

// When the file cannot grow any further, the run ends with "Disk full" and the file stops after
// the last line that fitted whole. The window then exports normally once there is room.
TEST_F(ExportRun, DiskFullInTheMiddleOfALineLeavesOnlyWholeLinesAndTheWindowStaysUsable) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), Records(200, table));
    CreateWindow();
    const std::string path = OutputPath(table);
    ChooseTable("Run", table);
    // Limits that fall inside a line: after the header's first bytes, and deep in the records.
    for (const rlim_t limit : {rlim_t{3}, rlim_t{1000}, rlim_t{1001}}) {
        SCOPED_TRACE(limit);
        // Clears the previous round's file, since the only answer queued is for the error message.
        fs::remove(path);
        ModalDriver driver;
        driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
        {
            // The limit covers the click alone, so the checks and the last export work without it.
            const FileSizeLimit full(limit);
            form_->bExporter->click();
        }
        ASSERT_EQ(driver.Texts().size(), 1u);
        EXPECT_EQ(driver.Texts()[0], "Disk full");
        EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
        EXPECT_FALSE(form_->TableFF->Active());
        // Every line that was written whole, and nothing of the one that did not fit.
        const std::string written = ReadFile(path);
        int lines = 0;
        // Finds the largest number of records whose text fits. A record whose number has d digits
        // takes 2d + 5 bytes, so 110 records need 6 + 9*7 + 90*9 + 11*11 = 1000 bytes. They fill
        // the limit of 1000 exactly, and 1001 leaves one byte that must stay unused.
        while (lines < 200 && ExpectedLines(1, lines + 1).size() <= limit) {
            ++lines;
        }
        // The header alone takes 6 bytes. Below that nothing fits, and ExpectedLines() cannot
        // express an empty file because it always includes the header.
        EXPECT_EQ(written, limit < 6 ? std::string() : ExpectedLines(1, lines));
        EXPECT_TRUE(written.empty() || written.ends_with("\r\n"));
    }

    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("&Oui")));
    form_->bExporter->click();
    EXPECT_EQ(ReadFile(path), ExpectedLines(1, 200));
}

// Tries both sides of the limit: 251 + 4 bytes is allowed, while 252 and 300 byte names are
// refused with the same message as a name containing a slash.
TEST_F(ExportRun, TableNamesTooLongForAFileNameAreRefusedBeforeAnythingIsWritten) {
    // 255 bytes is the longest file name: room for the name and ".txt".
    const std::string longest(251, 'L');
    const std::string tooLong(252, 'L');
    const std::string far(300, 'L');
    std::string sql;
    for (const std::string* name : {&longest, &tooLong, &far}) {
        sql += "CREATE TABLE \"" + *name + "\"(n INTEGER, s VARCHAR(10)); INSERT INTO \"" + *name +
               "\" VALUES (1, 'v1');";
    }
    ExecSql(Alias("Run"), sql);
    CreateWindow();
    for (const std::string* name : {&tooLong, &far}) {
        SCOPED_TRACE(name->size());
        ModalDriver driver;
        driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
        ChooseTable("Run", *name);
        form_->bExporter->click();
        ASSERT_EQ(driver.Texts().size(), 1u);
        EXPECT_EQ(driver.Texts()[0], "Invalid table name: \"" + *name + "\" cannot name a file");
        EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
    }
    // The longest allowed name goes last and shows that the window still works after the refusals.
    EXPECT_EQ(Export(longest), ExpectedLines(1, 1));
}

// Names with invalid UTF-8 look alike on screen, so items are found and compared by their stored
// bytes, from the alias to the output file name.
TEST_F(ExportRun, NamesThatAreNotUtf8AreListedChosenAndExportedAsTheirBytes) {
    // Latin-1 names copied from another system: "Café" and "Cafè" as data files, "Prêt" and
    // "Prèt" as tables. Shown with replacement characters, they stay apart and are opened as
    // listed.
    const std::string cafe = "Caf\xe9";
    const std::string cafeGrave = "Caf\xe8";
    const std::string pret = "Pr\xeat";
    const std::string pretGrave = "Pr\xe8t";
    ExecSql(Alias(cafe), "CREATE TABLE \"" + pret + "\"(n INTEGER, s VARCHAR(10)); INSERT INTO \"" +
                             pret + "\" VALUES (1, 'v1'); CREATE TABLE \"" + pretGrave +
                             "\"(n INTEGER); INSERT INTO \"" + pretGrave + "\" VALUES (2);");
    ExecSql(Alias(cafeGrave), "CREATE TABLE Autre(a);");
    CreateWindow();
    // Finds an item by its bytes, or gives -1. Searching by shown text would not do, because both
    // entries read the same and the first would always win.
    const auto indexOf = [](const QComboBox* list, const std::string& bytes) {
        for (int i = 0; i < list->count(); ++i) {
            if (platform::ItemBytes(list, i) == bytes) {
                return i;
            }
        }
        return -1;
    };
    ASSERT_EQ(Items(form_->cboAlias), (std::vector<std::string>{"Caf\uFFFD", "Caf\uFFFD"}));
    ASSERT_GE(indexOf(form_->cboAlias, cafeGrave), 0);
    ChooseAt(form_->cboAlias, indexOf(form_->cboAlias, cafe));
    ASSERT_EQ(Items(form_->ComboBoxTables), (std::vector<std::string>{"Pr\uFFFDt", "Pr\uFFFDt"}));
    const struct {
        std::string table;
        std::string expected;
    } cases[] = {{pret, "n|s|\r\n1|v1|\r\n"}, {pretGrave, "n|\r\n2|\r\n"}};
    for (const auto& c : cases) {
        ChooseAt(form_->ComboBoxTables, indexOf(form_->ComboBoxTables, c.table));
        // The component has to receive the original bytes, not the text with replacement
        // characters.
        EXPECT_EQ(form_->TableFF->TableName(), c.table);
        const std::string path = OutputPath(c.table);
        fs::remove(path);
        form_->bExporter->click();
        EXPECT_EQ(ReadFile(path), c.expected);
    }
}

// Unlike a change of alias, picking another table closes the one being read. The run fails at the
// next access, after 100 records, and the lines already written stay in the file.
TEST_F(ExportRun, ChoosingATableDuringARunClosesItAndTheRunFails) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), Records(1000, table) + "CREATE TABLE Other(a);");
    CreateWindow();
    ChooseTable("Run", table);
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    {
        MessagePoints points(*form_);
        points.onPoint = [this](std::size_t point) {
            if (point == 2) {
                // The user picks another table in the list while the export runs.
                Choose(form_->ComboBoxTables, "Other");
            }
        };
        form_->bExporter->click();
    }
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0], "Cannot perform this operation on a closed dataset");
    EXPECT_EQ(ReadFile(OutputPath(table)), ExpectedLines(1, 100));
    EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
    EXPECT_EQ(form_->TableFF->TableName(), "Other");
}

// Closing at the first message point ends the run there, leaving the header and 50 records, and
// terminates the application without any message.
TEST_F(ExportRun, ClosingTheWindowDuringARunStopsItAndEndsTheProgram) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), Records(1000, table));
    CreateWindow();
    ChooseTable("Run", table);
    {
        MessagePoints points(*form_);
        points.onPoint = [this](std::size_t point) {
            if (point == 1) {
                form_->close();
            }
        };
        form_->bExporter->click();
    }
    EXPECT_EQ(ReadFile(OutputPath(table)), ExpectedLines(1, 50));
    EXPECT_TRUE(platform::App().Terminated());
}

// SQLite stores text in an INTEGER column if it cannot convert it, so 'deux' gets into the table
// and fails only when exported. The first record stays in the file and the third is never reached.
TEST_F(ExportRun, ValueThatDoesNotFitItsFieldFailsTheRunKeepingTheLinesWritten) {
    const std::string table = TableName();
    ExecSql(Alias("Run"), "CREATE TABLE \"" + table + "\"(n INTEGER); INSERT INTO \"" + table +
                              "\" VALUES (1), ('deux'), (3);");
    CreateWindow();
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    ChooseTable("Run", table);
    form_->bExporter->click();
    ASSERT_EQ(driver.Texts().size(), 1u);
    EXPECT_EQ(driver.Texts()[0],
              "Table \"" + table + "\", field \"n\": \"deux\" is not a valid integer");
    EXPECT_EQ(ReadFile(OutputPath(table)), "n|\r\n1|\r\n");
    EXPECT_EQ(form_->bExporter->text(), TFormExport::CaptionExport);
}

} // namespace
