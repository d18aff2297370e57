// The single-user export of a large table through the export window, beside the floor that
// opening, appending and closing the file for every line sets.
#include "BenchRuns.h"
#include "BenchSupport.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace {

constexpr int kLarge = 1000000;
constexpr int kSmall = 100000;

std::unique_ptr<bench::BenchEnvironment> environment;

std::string TableFor(int rows) {
    std::string name = "T";
    name += std::to_string(rows);
    return name;
}
std::map<int, double> exportSeconds;
std::map<int, double> floorSeconds;
std::map<int, long> peakAfterExportKb;

void MakeTable(const std::string& database, const std::string& table, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open(database.c_str(), &db);
    const std::string sql =
        "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN;"
        "CREATE TABLE " +
        table +
        "(n INTEGER, s VARCHAR(20), d DATE, f REAL, m TEXT);"
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < " +
        std::to_string(rows) +
        ") "
        "INSERT INTO " +
        table +
        " SELECT i, 'Client ' || i, date('2003-07-15', '+' || (i % 7000) || ' days'), "
        "i * 0.25, 'ligne ' || i || char(13,10) || '  suite  ' FROM k; COMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        throw std::runtime_error(error != nullptr ? error : "cannot make the table");
    }
    sqlite3_close(db);
}

void BM_SingleUserExport(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    bench::WindowExport exporter("Bench", TableFor(rows));
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        bytes = exporter.Run();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    peakAfterExportKb[rows] = bench::PeakResidentKb();
    state.counters["peak_kB"] = static_cast<double>(peakAfterExportKb[rows]);
}

void BM_FloorOpenAppendClose(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    bench::WindowExport exporter("Bench", TableFor(rows));
    exporter.Run();
    const std::vector<std::string> lines = bench::ReadLines(exporter.OutputPath());
    for (auto _ : state) {
        bench::AppendLinesOneByOne(exporter.OutputPath(), lines);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

} // namespace

int main(int argc, char** argv) {
    environment = std::make_unique<bench::BenchEnvironment>("SOLO");
    QApplication application(argc, argv);
    MakeTable(environment->DataFolder() + "/Bench.db", TableFor(kSmall), kSmall);
    MakeTable(environment->DataFolder() + "/Bench.db", TableFor(kLarge), kLarge);

    for (const int rows : {kSmall, kLarge}) {
        bench::RegisterPerRows("BM_SingleUserExport", BM_SingleUserExport, rows);
    }
    for (const int rows : {kSmall, kLarge}) {
        bench::RegisterPerRows("BM_FloorOpenAppendClose", BM_FloorOpenAppendClose, rows);
    }
    benchmark::Initialize(&argc, argv);
    bench::TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    exportSeconds = reporter.Seconds("BM_SingleUserExport");
    floorSeconds = reporter.Seconds("BM_FloorOpenAppendClose");

    std::printf("\nSingle-user export of %d rows: %.0f rows/s, floor %.0f rows/s, ratio %.3f "
                "(target <= 1.25)\n",
                kLarge, kLarge / exportSeconds[kLarge], kLarge / floorSeconds[kLarge],
                exportSeconds[kLarge] / floorSeconds[kLarge]);
    std::printf("Peak memory after %d rows: %ld kB; after %d rows: %ld kB; growth %ld kB (target "
                "<= 20480)\n",
                kSmall, peakAfterExportKb[kSmall], kLarge, peakAfterExportKb[kLarge],
                peakAfterExportKb[kLarge] - peakAfterExportKb[kSmall]);
    environment.reset();
    return 0;
}
