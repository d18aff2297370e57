#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Registers `function` for one table size: three timed runs in real time, the size kept in
// the "rows" counter.
void RegisterPerRows(const char* name, void (*function)(benchmark::State&), int rows);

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
