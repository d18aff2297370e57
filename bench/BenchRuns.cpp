#include "BenchRuns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace bench {

namespace {

constexpr int kLeastRounds = 5;

void Register(benchmark::internal::Benchmark* benchmark, int rows, int iterations) {
    benchmark->Arg(rows)->Unit(benchmark::kMillisecond)->Iterations(iterations);
}

} // namespace

void RegisterPerRows(const char* name, void (*function)(benchmark::State&), int rows) {
    auto* benchmark = benchmark::RegisterBenchmark(name, [function, rows](benchmark::State& state) {
        state.counters["rows"] = rows;
        function(state);
    });
    Register(benchmark, rows, 3);
    benchmark->UseRealTime();
}

void RegisterRounds(const char* name, void (*function)(benchmark::State&), int rows, int rounds) {
    auto* benchmark = benchmark::RegisterBenchmark(name, [function, rows](benchmark::State& state) {
        state.counters["rows"] = rows;
        function(state);
    });
    Register(benchmark, rows, rounds);
    benchmark->UseManualTime();
}

int RoundsFromArguments(int& argc, char** argv) {
    int rounds = kLeastRounds;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(kLeastRounds, std::atoi(argv[i] + 9));
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
    return rounds;
}

Spread SpreadOf(std::vector<double> values) {
    if (values.empty()) {
        return {};
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {values.front(), median, values.back()};
}

namespace {

struct RoundSpreads {
    Spread exportSeconds;
    Spread floorSeconds;
    Spread ratio;
    long peakKb = 0;
};

RoundSpreads SpreadsOf(const std::vector<Round>& rounds) {
    std::vector<double> exports;
    std::vector<double> floors;
    std::vector<double> ratios;
    RoundSpreads spreads;
    for (const Round& round : rounds) {
        exports.push_back(round.exportSeconds);
        floors.push_back(round.floorSeconds);
        ratios.push_back(round.exportSeconds / round.floorSeconds);
        spreads.peakKb = std::max(spreads.peakKb, round.peakKb);
    }
    spreads.exportSeconds = SpreadOf(exports);
    spreads.floorSeconds = SpreadOf(floors);
    spreads.ratio = SpreadOf(ratios);
    return spreads;
}

} // namespace

void RoundsTable::SetCounters(benchmark::State& state, int rows) const {
    const auto found = rounds_.find(rows);
    if (found == rounds_.end()) {
        return;
    }
    const RoundSpreads spreads = SpreadsOf(found->second);
    state.counters["ratio_min"] = spreads.ratio.min;
    state.counters["ratio_median"] = spreads.ratio.median;
    state.counters["ratio_max"] = spreads.ratio.max;
    state.counters["peak_kB"] = static_cast<double>(spreads.peakKb);
}

void RoundsTable::Print(const char* what, double ratioTarget) const {
    std::printf("\n%s, export and floor alternated, min / median / max of each size's rounds:\n",
                what);
    for (const auto& [rows, rounds] : rounds_) {
        const RoundSpreads s = SpreadsOf(rounds);
        std::printf(
            "%8d rows, %zu rounds: export %.3f / %.3f / %.3f s, floor %.3f / %.3f / %.3f s\n", rows,
            rounds.size(), s.exportSeconds.min, s.exportSeconds.median, s.exportSeconds.max,
            s.floorSeconds.min, s.floorSeconds.median, s.floorSeconds.max);
        std::printf("%8d rows: export / floor %.3f / %.3f / %.3f (target: median <= %.2f); "
                    "peak memory %ld kB\n",
                    rows, s.ratio.min, s.ratio.median, s.ratio.max, ratioTarget, s.peakKb);
    }
    if (rounds_.size() >= 2) {
        const auto& [fewRows, few] = *rounds_.begin();
        const auto& [manyRows, many] = *rounds_.rbegin();
        const long growth = SpreadsOf(many).peakKb - SpreadsOf(few).peakKb;
        std::printf("Peak memory growth from %d to %d rows: %ld kB (target <= 20480)\n", fewRows,
                    manyRows, growth);
    }
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void TimesReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        const auto found = run.counters.find("rows");
        const int rows = found == run.counters.end() ? 0 : static_cast<int>(found->second.value);
        // Reported in milliseconds.
        seconds_[run.run_name.function_name][rows] = run.GetAdjustedRealTime() / 1e3;
    }
    ConsoleReporter::ReportRuns(runs);
}

std::map<int, double> TimesReporter::Seconds(const std::string& name) const {
    const auto found = seconds_.find(name);
    return found == seconds_.end() ? std::map<int, double>{} : found->second;
}

} // namespace bench
