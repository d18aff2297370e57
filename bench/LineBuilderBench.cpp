// The record line of the export benchmarks' five-field table (integer, string, date, float,
// two-line memo), built by the line builder alone: no window, no file. Per row: the line of
// the current record, and the line followed by the move to the next record.
#include "BenchTables.h"
#include "ExportLineBuilder.h"
#include "FormatSettings.h"
#include "TRichEdit.h"
#include "TffCommsEngine.h"
#include "TffSession.h"
#include "TffTable.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 100000;

// One table of the single-user engine, open on its first record, with a builder over it.
class OpenTable {
public:
    OpenTable() {
        char pattern[] = "/tmp/ziru-linebench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        folder_ = pattern;
        bench::MakeFiveFieldTable(folder_ + "/Bench.db", kRows);
        // As the export window sets them when it is created.
        platform::TFormatSettings& settings = platform::FormatSettings();
        settings.ShortDateFormat = "yyyy-mm-dd";
        settings.LongDateFormat = "yyyy-mm-dd";
        settings.DateSeparator = '-';
        engine_.SetServerName("SOLO");
        engine_.SetSingleUserDataFolder(folder_);
        table_.SetDatabaseName("Bench");
        table_.SetTableName(bench::TableFor(kRows));
        table_.Open();
        table_.First();
    }
    ~OpenTable() {
        table_.Close();
        std::error_code error;
        fs::remove_all(folder_, error);
    }
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;

    dbclient::TffTable& Table() { return table_; }
    TExportLineBuilder& Builder() { return builder_; }

private:
    std::string folder_;
    dbclient::TffCommsEngine engine_;
    dbclient::TffSession session_{engine_};
    dbclient::TffTable table_{session_};
    platform::TRichEdit richEdit_;
    TExportLineBuilder builder_{table_, richEdit_};
};

std::unique_ptr<OpenTable> table;

void BM_RecordLine(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->Builder().RecordLine().data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_line"] = static_cast<double>(table->Builder().RecordLine().size());
}

void BM_RecordLineAndNext(benchmark::State& state) {
    dbclient::TffTable& t = table->Table();
    for (auto _ : state) {
        benchmark::DoNotOptimize(table->Builder().RecordLine().data());
        t.Next();
        if (t.Eof()) {
            t.First();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char** argv) {
    table = std::make_unique<OpenTable>();
    std::printf("record line: %s\n", table->Builder().RecordLine().c_str());
    benchmark::RegisterBenchmark("BM_RecordLine", BM_RecordLine);
    benchmark::RegisterBenchmark("BM_RecordLineAndNext", BM_RecordLineAndNext);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    table.reset();
    return 0;
}
