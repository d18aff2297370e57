#include "BenchRuns.h"

namespace bench {

void RegisterPerRows(const char* name, void (*function)(benchmark::State&), int rows) {
    benchmark::RegisterBenchmark(name,
                                 [function, rows](benchmark::State& state) {
                                     state.counters["rows"] = rows;
                                     function(state);
                                 })
        ->Arg(rows)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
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
