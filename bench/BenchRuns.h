#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Registers `function` for one table size: three timed runs in real time, the size kept in
// the "rows" counter.
void RegisterPerRows(const char* name, void (*function)(benchmark::State&), int rows);

// Registers `function` for one table size, one iteration per round, each iteration timed by
// the function itself (the export's time of that round).
void RegisterRounds(const char* name, void (*function)(benchmark::State&), int rows, int rounds);

// The number of rounds asked for by "--rounds=N" (removed from the arguments), at least five.
int RoundsFromArguments(int& argc, char** argv);

// The smallest, the middle and the largest of some figures.
struct Spread {
    double min = 0;
    double median = 0;
    double max = 0;
};
Spread SpreadOf(std::vector<double> values);

// One round: an export, then the floor's writing of the same lines in the same folder.
struct Round {
    double exportSeconds = 0;
    double floorSeconds = 0;
    // The peak resident memory of the export, reset just before it.
    long peakKb = 0;
};

// The rounds of a benchmark by table size, their figures and their report.
class RoundsTable {
public:
    void Add(int rows, const Round& round) { rounds_[rows].push_back(round); }
    // The ratio's spread and the largest peak, as counters of the benchmark.
    void SetCounters(benchmark::State& state, int rows) const;
    // For each size: the export, the floor and the ratio (min / median / max), the largest
    // peak; then the growth of that peak from the smallest size to the largest.
    void Print(const char* what, double ratioTarget) const;

private:
    std::map<int, std::vector<Round>> rounds_;
};

// The system's load averages, as /proc/loadavg gives them ("8.11 6.47 4.68").
std::string LoadAverage();

// The console report, keeping each benchmark's real time by table size for the figures
// printed after the runs.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    // Seconds by rows, for the benchmarks registered under `name` that ran.
    std::map<int, double> Seconds(const std::string& name) const;

private:
    std::map<std::string, std::map<int, double>> seconds_;
};

} // namespace bench
