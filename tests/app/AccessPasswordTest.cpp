/*
 * Tests the access password kept as a hash in the application settings, then the ziru-setpassword
 * program that stores it. The first tests call the app functions directly or plant values in the
 * settings; the later ones run the program through a pipe or on a pseudo-terminal and check in
 * this process what it stored. Both processes must therefore use the same settings file. As that
 * file is shared state, the fixture clears its Access group around each test.
 */
#include "AccessPassword.h"

#include "Exception.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sodium.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string SettingsFile() {
    return platform::AppSettings()->fileName().toStdString();
}

QString StoredValue() {
    return platform::AppSettings()->value(QStringLiteral("Access/PasswordHash")).toString();
}

// A failed ASSERT leaves only this helper, not the test that called it. The sync writes the value
// out at once, so that status() can report a failed write.
void SetStoredValue(const QString& value) {
    const auto settings = platform::AppSettings();
    settings->setValue(QStringLiteral("Access/PasswordHash"), value);
    settings->sync();
    ASSERT_EQ(settings->status(), QSettings::NoError);
}

// Every test starts and ends without an access password.
class AccessPasswordTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear() {
        const auto settings = platform::AppSettings();
        settings->remove(QStringLiteral("Access"));
        settings->sync();
    }
};

TEST_F(AccessPasswordTest, OnlyTheExactPasswordMatches) {
    app::StoreAccessPassword("SÉSAME 42");
    EXPECT_TRUE(app::HasAccessPassword());
    EXPECT_TRUE(app::MatchesAccessPassword("SÉSAME 42"));
    // Each near miss changes one thing: a missing or extra character, a blank at either end, a
    // line end, case or accents. The match must neither trim nor fold; turning an entry into upper
    // case is a separate step.
    for (const std::string entry : {"", "SÉSAME 4", "SÉSAME 421", " SÉSAME 42", "SÉSAME 42 ",
                                    "SÉSAME 42\n", "sésame 42", "Sésame 42", "SESAME 42"}) {
        SCOPED_TRACE("entry: [" + entry + "]");
        EXPECT_FALSE(app::MatchesAccessPassword(entry));
    }
}

TEST_F(AccessPasswordTest, NoSettingMatchesNothing) {
    EXPECT_FALSE(app::HasAccessPassword());
    EXPECT_FALSE(app::MatchesAccessPassword(""));
    EXPECT_FALSE(app::MatchesAccessPassword("SÉSAME"));
}

// A stored empty password differs from no password at all: the hash exists, so the empty entry
// matches here, while it matches nothing in the test above.
TEST_F(AccessPasswordTest, EmptyPasswordMatchesOnlyTheEmptyEntry) {
    app::StoreAccessPassword("");
    EXPECT_TRUE(app::MatchesAccessPassword(""));
    EXPECT_FALSE(app::MatchesAccessPassword(" "));
}

TEST_F(AccessPasswordTest, StoringAgainReplacesThePassword) {
    app::StoreAccessPassword("PREMIER");
    const QString first = StoredValue();
    app::StoreAccessPassword("PREMIER");
    EXPECT_NE(StoredValue(), first) << "each hash has its own salt";
    app::StoreAccessPassword("SECOND");
    EXPECT_FALSE(app::MatchesAccessPassword("PREMIER"));
    EXPECT_TRUE(app::MatchesAccessPassword("SECOND"));
}

TEST_F(AccessPasswordTest, SettingsFileHoldsTheHashNotThePassword) {
    app::StoreAccessPassword("TÉMOIN-EN-CLAIR");
    // The raw file is searched, not the value read back. "EN-CLAIR" is plain ASCII, so it would be
    // found even if the accented letter were written in another form.
    const std::string file = testsupport::ReadFile(SettingsFile());
    EXPECT_NE(file.find("[Access]"), std::string::npos) << file;
    EXPECT_NE(file.find("$argon2id$"), std::string::npos) << file;
    EXPECT_EQ(file.find("TÉMOIN"), std::string::npos) << file;
    EXPECT_EQ(file.find("EN-CLAIR"), std::string::npos) << file;
}

TEST_F(AccessPasswordTest, MalformedStoredValueMatchesNothing) {
    app::StoreAccessPassword("SECRET");
    const QString hash = StoredValue();
    QString alteredDigest = hash;
    // Picks a letter that differs from the present last one, so the digest changes whatever it
    // ended in.
    alteredDigest.back() =
        alteredDigest.back() == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    const struct {
        const char* what;
        QString stored;
    } cases[] = {
        {"empty value", QString()},
        {"the password in clear", QStringLiteral("SECRET")},
        {"truncated hash", hash.left(hash.size() / 2)},
        {"altered digest", alteredDigest},
        {"other prefix",
         QString(hash).replace(QStringLiteral("$argon2id$"), QStringLiteral("$x$"))},
        {"too long", hash + QString(200, QLatin1Char('A'))},
        {"garbage", QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$n'importe quoi")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetStoredValue(c.stored);
        EXPECT_FALSE(app::MatchesAccessPassword("SECRET"));
        // The empty entry is tried too: a value that cannot be verified must not count as an empty
        // password.
        EXPECT_FALSE(app::MatchesAccessPassword(""));
    }
}

TEST_F(AccessPasswordTest, HashAskingForHugeCostsMatchesNothingAtOnce) {
    // Computing any of these would take the dialog minutes to hours, or all the memory.
    app::StoreAccessPassword("SECRET");
    const QString hash = StoredValue();
    const QString ours = QStringLiteral("m=65536,t=2,p=1");
    // The replacements below need this exact text in the hash; if the cost used for storing
    // changes, the test stops here.
    ASSERT_TRUE(hash.contains(ours)) << hash.toStdString();
    // One value just above each cap while the other cost stays low, so each limit is tested by
    // itself. The list below adds the largest 32-bit number and a hash that lacks its pass count.
    const QString overMemory = QStringLiteral("m=%1,t=1,p=1").arg(app::kMaxHashMemoryKiB + 1);
    const QString overPasses = QStringLiteral("m=65536,t=%1,p=1").arg(app::kMaxHashPasses + 1);
    for (const QString& parameters :
         {overMemory, overPasses, QStringLiteral("m=65536,t=4294967295,p=1"),
          QStringLiteral("m=4294967295,t=4294967295,p=1"), QStringLiteral("m=65536,p=1")}) {
        SCOPED_TRACE(parameters.toStdString());
        SetStoredValue(QString(hash).replace(ours, parameters));
        EXPECT_FALSE(app::MatchesAccessPassword("SECRET"));
    }
    // libsodium's strongest preset stays within the caps.
    EXPECT_LE(crypto_pwhash_MEMLIMIT_SENSITIVE / 1024, app::kMaxHashMemoryKiB / 4);
    // The preset has 4 passes, so the cap must be at least 16. The line above divides by 1024
    // because libsodium counts memory in bytes and the cap is in KiB.
    EXPECT_LE(crypto_pwhash_OPSLIMIT_SENSITIVE, app::kMaxHashPasses / 4);
}

// A hash pasted into the file by hand is not quoted; its commas must not break it.
TEST_F(AccessPasswordTest, HashWrittenByHandMatches) {
    app::StoreAccessPassword("À LA MAIN");
    const std::string hash = StoredValue().toStdString();
    // QSettings reads an unquoted value with commas as a list of strings, so without a comma this
    // test would prove nothing.
    ASSERT_NE(hash.find(','), std::string::npos);
    testsupport::WriteFile(SettingsFile(), "[Access]\nPasswordHash=" + hash + "\n");
    EXPECT_TRUE(app::MatchesAccessPassword("À LA MAIN"));
    EXPECT_FALSE(app::MatchesAccessPassword("À LA MAI"));
}

TEST_F(AccessPasswordTest, UnwritableSettingsFileRaises) {
    const std::string file = SettingsFile();
    fs::create_directories(fs::path(file).parent_path());
    fs::remove(file);
    // This makes writing fail even for a user whom file permissions would not stop.
    fs::create_directory(file); // a folder where the file should be
    try {
        app::StoreAccessPassword("SECRET");
        ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& error) {
        // The message has to name the file, so the user can find the cause, but must not repeat
        // the password.
        EXPECT_NE(error.Message().find(file), std::string::npos) << error.Message();
        EXPECT_EQ(error.Message().find("SECRET"), std::string::npos) << error.Message();
    }
    // Removes the empty folder, which would otherwise block the settings file for the tests that
    // follow.
    fs::remove(file);
    EXPECT_FALSE(app::HasAccessPassword());
}

// Covers letters of several bytes, and blanks, digits and signs that must stay as they are. The
// capital of "ÿ" is "Ÿ", U+0178, which lies outside Latin-1, so a mapping limited to that range
// would fail here.
TEST(UpperCaseEntryTest, UpperCasesEveryCharacter) {
    const struct {
        std::string typed, expected;
    } cases[] = {
        {"", ""},
        {"abc", "ABC"},
        {"MiXeD 123 !?", "MIXED 123 !?"},
        {"é", "É"},
        {"déjà où çà", "DÉJÀ OÙ ÇÀ"},
        {"œuvre ÿ", "ŒUVRE Ÿ"},
        {" blancs ", " BLANCS "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::UpperCaseEntry(c.typed), c.expected) << c.typed;
}

// The relative part is appended directly, so the folder has to end with a separator.
std::string ToolPath() {
    return testsupport::TestExecutableFolder() + "../../tools/ziru-setpassword";
}

struct ToolRun {
    // Stays -1 when the program did not start, did not finish in time or crashed, so it cannot
    // pass for success.
    int exitCode = -1;
    std::string out, err;
    std::string All() const { return out + err; }
};

// The setter program with `input` on its standard input (a pipe, so not a terminal).
ToolRun RunTool(const std::string& input, const QStringList& arguments = {}) {
    ToolRun run;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool must write the very settings file that this process reads afterwards.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromStdString(ToolPath()), arguments);
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << ToolPath();
        return run;
    }
    process.write(input.data(), static_cast<qint64>(input.size()));
    // Gives the tool an end of input; without it, a tool still reading would wait until the
    // timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "the tool did not finish";
        process.kill();
        // Waits for the killed process to go, so that the QProcess is not destroyed while it still
        // runs.
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

class SetPasswordToolTest : public AccessPasswordTest {
protected:
    void SetUp() override {
        AccessPasswordTest::SetUp();
        // A fatal failure in SetUp skips the test body, so a missing tool is reported once, with
        // its path.
        ASSERT_TRUE(fs::exists(ToolPath())) << "build ziru-setpassword first: " << ToolPath();
    }
};

TEST_F(SetPasswordToolTest, StoresTheUpperCasedEntryFromStandardInput) {
    const ToolRun run = RunTool("sésame ouvre-toi\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("majuscules"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(SettingsFile()), std::string::npos) << run.out;
    // Neither the typed nor the stored form may show up in the output, not even in an error
    // message.
    EXPECT_EQ(run.All().find("sésame"), std::string::npos) << run.All();
    EXPECT_EQ(run.All().find("SÉSAME"), std::string::npos) << run.All();
    EXPECT_TRUE(app::MatchesAccessPassword("SÉSAME OUVRE-TOI"));
    EXPECT_FALSE(app::MatchesAccessPassword("sésame ouvre-toi"));
}

TEST_F(SetPasswordToolTest, SettingsFileIsReadableByItsOwnerOnly) {
    const std::string file = SettingsFile();
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    // A new file, and one that was there with wider rights and other settings.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing file" : "new file");
        // Also removes the file left by the previous pass, so that the second pass sets up its own
        // with mode 0644.
        fs::remove(file);
        if (existing) {
            fs::create_directories(fs::path(file).parent_path());
            testsupport::WriteFile(file, "[SingleUser]\nDataFolder=/srv/data\n");
            fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_read);
        }
        const ToolRun run = RunTool("DROITS\n");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The mask leaves the nine read, write and execute bits; 0600 is expected, even where the
        // file had 0644.
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, ownerOnly);
        EXPECT_TRUE(app::MatchesAccessPassword("DROITS"));
        if (existing) {
            // Storing the password must keep the other groups of the file.
            EXPECT_NE(testsupport::ReadFile(file).find("DataFolder=/srv/data"), std::string::npos);
        }
    }
}

// The entry ends before the CR LF, its blanks belong to it, and the second line is not read into
// it. Nothing had to be changed to upper case, so the notice about "majuscules" must be absent.
TEST_F(SetPasswordToolTest, KeepsAnUpperCaseEntryWithItsBlanks) {
    const ToolRun run = RunTool("  MOT PASSE \r\nligne suivante ignorée\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("majuscules"), std::string::npos) << run.out;
    EXPECT_TRUE(app::MatchesAccessPassword("  MOT PASSE "));
    EXPECT_FALSE(app::MatchesAccessPassword("MOT PASSE"));
}

TEST_F(SetPasswordToolTest, RefusesEntriesThatCannotBeTypedAndKeepsThePreviousPassword) {
    app::StoreAccessPassword("ANCIEN");
    // The bytes FF and FE never occur in UTF-8. A hex escape in a string literal runs on as long
    // as hex digits follow, so the letter after \xfe must not be one of A to F.
    const struct {
        const char* what;
        std::string input;
    } cases[] = {
        {"no input", ""},
        {"empty line", "\n"},
        {"empty CR LF line", "\r\n"},
        {"tabulation", "MOT\tPASSE\n"},
        {"not UTF-8", "MOT\xff\xfePASSE\n"},
        {"too long", std::string(40000, 'A') + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = RunTool(c.input);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_FALSE(run.err.empty());
        // Checked after each case: a refused entry must leave the earlier hash in place.
        EXPECT_TRUE(app::MatchesAccessPassword("ANCIEN"));
    }
}

TEST_F(SetPasswordToolTest, HelpAndUnknownArguments) {
    const ToolRun help = RunTool("", {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage"), std::string::npos);
    // A valid entry is waiting on the input, yet the unknown argument must stop the tool before it
    // stores anything.
    const ToolRun unknown = RunTool("SECRET\n", {QStringLiteral("--bogus")});
    EXPECT_NE(unknown.exitCode, 0);
    EXPECT_NE(unknown.err.find("--bogus"), std::string::npos);
    EXPECT_FALSE(app::HasAccessPassword());
}

// The setter program on a pseudo-terminal of its own, typed into as a user would.
class TerminalRun {
public:
    TerminalRun() {
        if (::openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed";
            return;
        }
        // Built before the fork: until exec, the child of a process that may have threads should
        // make only async-signal-safe calls, and allocating memory is not one.
        const std::string tool = ToolPath();
        pid_ = ::fork();
        // The child starts a new session and takes the slave side as its controlling terminal, so
        // that Ctrl+C reaches it as a signal. Exit code 127 tells that exec failed. The parent
        // keeps its own slave descriptor open, which lets EchoOn work after the program has ended.
        if (pid_ == 0) {
            ::setsid();
            ::ioctl(slave_, TIOCSCTTY, 0);
            ::dup2(slave_, STDIN_FILENO);
            ::dup2(slave_, STDOUT_FILENO);
            ::dup2(slave_, STDERR_FILENO);
            ::close(master_);
            ::close(slave_);
            ::execl(tool.c_str(), tool.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~TerminalRun() {
        // Covers a test that left early on a failed ASSERT. The test for a positive pid matters:
        // kill with -1 would signal every process this user may signal.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(master_);
        ::close(slave_);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Reads what the terminal shows until `text` has appeared.
    bool WaitForOutput(const std::string& text) {
        // At most 300 waits of 100 ms, about 30 seconds. The output is kept from the start and
        // never cleared, so waiting for a text that has already appeared returns at once.
        for (int i = 0; i < 300 && output_.find(text) == std::string::npos; ++i)
            Drain(100);
        return output_.find(text) != std::string::npos;
    }
    void Type(const std::string& keys) {
        // What is written to the master side arrives as keystrokes; the "\n" completes a line for
        // the reading program.
        ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    bool EchoOn() const {
        termios state{};
        ::tcgetattr(slave_, &state);
        // The setting belongs to the terminal, not to the program, so it shows what the program
        // left behind even after it has ended.
        return (state.c_lflag & ECHO) != 0;
    }
    // The wait status once the program has ended.
    int Wait() {
        // At most 600 rounds of 100 ms, about a minute. Draining in each round keeps the program
        // from blocking on a full terminal buffer.
        for (int i = 0; i < 600 && !exited_; ++i) {
            Drain(100);
            exited_ = ::waitpid(pid_, &status_, WNOHANG) == pid_;
        }
        // Picks up what was written between the last drain and the end of the program.
        Drain(0);
        EXPECT_TRUE(exited_) << "the tool did not end";
        return status_;
    }
    const std::string& Output() const { return output_; }

private:
    void Drain(int timeoutMs) {
        pollfd fd{master_, POLLIN, 0};
        // Only the first poll waits; after a read the timeout drops to 0, so the loop takes what
        // is already there and returns.
        while (::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN) != 0) {
            char buffer[512];
            const ssize_t count = ::read(master_, buffer, sizeof buffer);
            if (count <= 0)
                break;
            output_.append(buffer, static_cast<std::size_t>(count));
            timeoutMs = 0;
        }
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    // Set once waitpid has collected the program. Its pid may then belong to another process, so
    // the destructor must not signal it any more.
    bool exited_ = false;
    int status_ = 0;
    std::string output_;
};

TEST_F(SetPasswordToolTest, OnATerminalAsksTwiceWithoutEcho) {
    TerminalRun terminal;
    ASSERT_TRUE(terminal.WaitForOutput("Nouveau")) << terminal.Output();
    // Read as soon as the prompt shows, so the tool has to switch echo off before it writes the
    // prompt.
    EXPECT_FALSE(terminal.EchoOn());
    terminal.Type("tournesol\n");
    ASSERT_TRUE(terminal.WaitForOutput("Confirmez")) << terminal.Output();
    EXPECT_FALSE(terminal.EchoOn());
    terminal.Type("tournesol\n");
    const int status = terminal.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << terminal.Output();
    EXPECT_TRUE(terminal.EchoOn());
    EXPECT_NE(terminal.Output().find("majuscules"), std::string::npos) << terminal.Output();
    // Searches all the terminal showed, so both an echoed key and a message repeating the entry
    // would be caught.
    EXPECT_EQ(terminal.Output().find("tournesol"), std::string::npos) << terminal.Output();
    EXPECT_EQ(terminal.Output().find("TOURNESOL"), std::string::npos) << terminal.Output();
    EXPECT_TRUE(app::MatchesAccessPassword("TOURNESOL"));
}

TEST_F(SetPasswordToolTest, OnATerminalRefusesDifferingEntries) {
    TerminalRun terminal;
    ASSERT_TRUE(terminal.WaitForOutput("Nouveau")) << terminal.Output();
    terminal.Type("TOURNESOL\n");
    ASSERT_TRUE(terminal.WaitForOutput("Confirmez")) << terminal.Output();
    terminal.Type("TOURNESOI\n");
    const int status = terminal.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_TRUE(terminal.EchoOn());
    EXPECT_FALSE(app::HasAccessPassword());
}

TEST_F(SetPasswordToolTest, CtrlCOnATerminalRestoresEcho) {
    TerminalRun terminal;
    ASSERT_TRUE(terminal.WaitForOutput("Nouveau")) << terminal.Output();
    ASSERT_FALSE(terminal.EchoOn());
    // Byte 3 is Ctrl+C; the terminal turns it into SIGINT for the foreground program.
    terminal.Type("\x03");
    const int status = terminal.Wait();
    // The tool must end by the signal itself, not with an exit code, and put echo back before it
    // does.
    ASSERT_TRUE(WIFSIGNALED(status)) << terminal.Output();
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(terminal.EchoOn());
    EXPECT_FALSE(app::HasAccessPassword());
}

} // namespace
