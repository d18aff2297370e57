// The export of a large table from a PostgreSQL server through the export window on the screen,
// round by round beside the floor that opening, appending and closing the file for every line
// sets, and psql's own COPY of the same table. The server is a throwaway one, started for the run.
#include "BenchRuns.h"
#include "BenchSupport.h"
#include "BenchTables.h"
#include "FileSystem.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <libpq-fe.h>
#include <map>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kLarge = 1000000;
constexpr int kSmall = 100000;
constexpr const char* kAlias = "Bench";

using bench::TableFor;

// Strings are built by appending: GCC 12 warns falsely on "literal" + std::string&&.
std::string QuotedTable(int rows) {
    std::string quoted = "\"";
    quoted += TableFor(rows);
    quoted += '"';
    return quoted;
}

// The throwaway server of this run, stopped when the run ends, however it ends.
class ThrowawayServer {
public:
    ThrowawayServer() {
        char pattern[] = "/tmp/ziru-pgbench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("cannot make a folder for the server");
        }
        dir_ = pattern;
        StopOnSignals();
        if (Script("start") != 0) {
            throw std::runtime_error("pg-throwaway could not start a server in " + dir_);
        }
        std::ifstream env(dir_ + "/env");
        for (std::string line; std::getline(env, line);) {
            const std::size_t equal = line.find('=');
            if (line.starts_with("export ") && equal != std::string::npos) {
                values_[line.substr(7, equal - 7)] = line.substr(equal + 1);
            }
        }
        if (Value("ZIRU_TEST_PGPORT").empty() || Value("ZIRU_TEST_PGUSER").empty()) {
            throw std::runtime_error("no usable " + dir_ + "/env");
        }
    }
    ~ThrowawayServer() {
        Script("stop");
        running_ = nullptr;
    }
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;

    std::string Value(const std::string& name) const {
        const auto found = values_.find(name);
        return found == values_.end() ? std::string() : found->second;
    }
    std::string Host() const { return Value("ZIRU_TEST_PGHOST"); }
    std::string Port() const { return Value("ZIRU_TEST_PGPORT"); }
    std::string ServerName() const { return Host() + ":" + Port(); }
    std::string Psql() const {
        const std::string bundled = Value("ZIRU_TEST_PGBIN") + "/psql";
        return ::access(bundled.c_str(), X_OK) == 0 ? bundled : "psql";
    }
    // The client's credentials, through libpq's own means, for this process and its children.
    void UseCredentials() const {
        ::setenv("PGUSER", Value("ZIRU_TEST_PGUSER").c_str(), 1);
        ::setenv("PGPASSFILE", Value("ZIRU_TEST_PGPASSFILE").c_str(), 1);
        ::unsetenv("PGPASSWORD");
    }

private:
    int Script(const char* action) const {
        const std::string command =
            std::string("'") + ZIRU_PG_THROWAWAY + "' " + action + " '" + dir_ + "' >/dev/null";
        return std::system(command.c_str());
    }

    // An interrupted run stops its server too. Everything the handler needs is made here.
    void StopOnSignals() {
        stopArgs_ = {ZIRU_PG_THROWAWAY, "stop", dir_};
        stopArgv_.clear();
        for (std::string& arg : stopArgs_) {
            stopArgv_.push_back(arg.data());
        }
        stopArgv_.push_back(nullptr);
        running_ = this;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            std::signal(signal, OnSignal);
        }
    }
    static void OnSignal(int signal) {
        if (running_ != nullptr) {
            const pid_t child = ::fork();
            if (child == 0) {
                ::execv(running_->stopArgv_[0], running_->stopArgv_.data());
                ::_exit(127);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
        }
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }

    static inline ThrowawayServer* running_ = nullptr;
    std::string dir_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> stopArgs_;
    std::vector<char*> stopArgv_;
};

std::unique_ptr<ThrowawayServer> server;
std::unique_ptr<bench::BenchEnvironment> environment;

bench::RoundsTable rounds;
std::map<int, double> psqlSeconds;

void Exec(PGconn* connection, const std::string& sql) {
    PGresult* result = PQexec(connection, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    const std::string message = PQresultErrorMessage(result);
    PQclear(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(sql + ": " + message);
    }
}

PGconn* Connect(const std::string& database) {
    const std::string host = server->Host();
    const std::string port = server->Port();
    const char* keys[] = {"host", "port", "dbname", nullptr};
    const char* values[] = {host.c_str(), port.c_str(), database.c_str(), nullptr};
    PGconn* connection = PQconnectdbParams(keys, values, 0);
    if (PQstatus(connection) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(connection);
        PQfinish(connection);
        throw std::runtime_error("cannot connect to " + database + ": " + message);
    }
    return connection;
}

// The single-user benchmark's table, with the same values: integer, short string, date, float
// and a short memo of two lines.
void MakeTables() {
    PGconn* admin = Connect("postgres");
    Exec(admin, std::string("CREATE DATABASE \"") + kAlias + "\"");
    PQfinish(admin);
    PGconn* db = Connect(kAlias);
    for (const int rows : {kSmall, kLarge}) {
        const std::string table = QuotedTable(rows);
        Exec(db, "CREATE TABLE " + table +
                     " (n int4, s varchar(20), d date, f float8, m text);"
                     "INSERT INTO " +
                     table +
                     " SELECT i, 'Client ' || i, date '2003-07-15' + i % 7000, i * 0.25::float8, "
                     "'ligne ' || i || E'\\r\\n' || '  suite  ' FROM generate_series(1, " +
                     std::to_string(rows) + ") i");
        // Hint bits set and statistics made now, so that no run pays for them.
        Exec(db, "VACUUM (FREEZE, ANALYZE) " + table);
    }
    Exec(db, "CHECKPOINT");
    PQfinish(db);
}

void BM_ServerExport(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    bench::WindowExport exporter(kAlias, TableFor(rows));
    bench::ExportRounds(state, exporter, rows, rounds);
}

// psql's COPY of the same table as a child process, its output in a file of the export's
// folder.
void BM_PsqlCopy(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::string output = platform::ExecutableFolder() + "psql_" + TableFor(rows) + ".txt";
    const std::string psql = server->Psql();
    std::vector<std::string> args = {psql,
                                     "-X",
                                     "-q",
                                     "-v",
                                     "ON_ERROR_STOP=1",
                                     "-h",
                                     server->Host(),
                                     "-p",
                                     server->Port(),
                                     "-d",
                                     kAlias,
                                     "-c",
                                     "COPY " + QuotedTable(rows) + " TO STDOUT (DELIMITER '|')"};
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
        pid_t child = 0;
        const int spawned =
            ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("psql failed");
            break;
        }
    }
    std::error_code error;
    fs::remove(output, error);
    state.SetItemsProcessed(state.iterations() * rows);
}

// The figures of the runs made (a filter may have left some out).
void PrintFigures() {
    rounds.Print("PostgreSQL export", 1.3);
    for (const auto& [rows, seconds] : psqlSeconds) {
        std::printf("%8d rows: psql COPY %.3f s, %.0f rows/s\n", rows, seconds, rows / seconds);
    }
}

} // namespace

int main(int argc, char** argv) {
    // Flags first: --help and bad flags end the run before a server is started.
    const int roundCount = bench::RoundsFromArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    try {
        server = std::make_unique<ThrowawayServer>();
        server->UseCredentials();
        MakeTables();
        environment = std::make_unique<bench::BenchEnvironment>(server->ServerName());
        QApplication application(argc, argv);

        for (const int rows : {kSmall, kLarge}) {
            bench::RegisterRounds("BM_ServerExport", BM_ServerExport, rows, roundCount);
        }
        for (const int rows : {kSmall, kLarge}) {
            bench::RegisterPerRows("BM_PsqlCopy", BM_PsqlCopy, rows);
        }
        std::printf("Platform %s, load average before: %s\n",
                    qPrintable(QApplication::platformName()), bench::LoadAverage().c_str());
        bench::TimesReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        psqlSeconds = reporter.Seconds("BM_PsqlCopy");
        PrintFigures();
        std::printf("Load average after: %s\n", bench::LoadAverage().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pg_export_bench: %s\n", error.what());
        environment.reset();
        server.reset();
        return 1;
    }
    environment.reset();
    server.reset();
    return 0;
}
