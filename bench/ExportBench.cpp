// The single-user export of a large table through the export window on the screen, round by
// round beside the floor that opening, appending and closing the file for every line sets.
#include "BenchRuns.h"
#include "BenchSupport.h"
#include "BenchTables.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kLarge = 1000000;
constexpr int kSmall = 100000;

std::unique_ptr<bench::BenchEnvironment> environment;
bench::RoundsTable rounds;

void BM_SingleUserExport(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    // Made here, so that a run filtered to one size makes only its table.
    bench::MakeFiveFieldTable(environment->DataFolder() + "/Bench.db", rows);
    bench::WindowExport exporter("Bench", bench::TableFor(rows));
    bench::ExportRounds(state, exporter, rows, rounds);
}

} // namespace

int main(int argc, char** argv) {
    const int roundCount = bench::RoundsFromArguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    environment = std::make_unique<bench::BenchEnvironment>("SOLO");
    QApplication application(argc, argv);

    for (const int rows : {kSmall, kLarge}) {
        bench::RegisterRounds("BM_SingleUserExport", BM_SingleUserExport, rows, roundCount);
    }
    std::printf("Platform %s, load average before: %s\n", qPrintable(QApplication::platformName()),
                bench::LoadAverage().c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rounds.Print("Single-user export", 1.25);
    std::printf("Load average after: %s\n", bench::LoadAverage().c_str());
    environment.reset();
    return 0;
}
