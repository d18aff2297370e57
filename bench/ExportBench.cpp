// The single-user export of a large table through the export window, beside the floor that
// opening, appending and closing the file for every line sets.
#include "BenchRuns.h"
#include "BenchSupport.h"
#include "BenchTables.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kLarge = 1000000;
constexpr int kSmall = 100000;

std::unique_ptr<bench::BenchEnvironment> environment;

std::map<int, double> exportSeconds;
std::map<int, double> floorSeconds;
std::map<int, long> peakAfterExportKb;

void BM_SingleUserExport(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    bench::WindowExport exporter("Bench", bench::TableFor(rows));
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
    bench::WindowExport exporter("Bench", bench::TableFor(rows));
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
    bench::MakeFiveFieldTable(environment->DataFolder() + "/Bench.db", kSmall);
    bench::MakeFiveFieldTable(environment->DataFolder() + "/Bench.db", kLarge);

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
