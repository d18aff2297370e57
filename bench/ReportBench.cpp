// The report pack with a 1,000-page report: recording and saving it, loading it, and the
// memory the pages take while a printer holds them. Painting a page has its own benchmarks
// (bench/PageViewBench.cpp), beside the page view.
#include "SampleReport.h"
#include "TRPPrinter.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kPages = 1000;

std::filesystem::path folder;

std::string FilePath(const char* name) {
    return (folder / name).string();
}

// A page full of text: 60 lines of 90 characters, in two fonts, under a frame.
void DrawTextPage(reportpack::TRPPage& page, int number) {
    page.SetPen(0xff000000, 1);
    page.Rectangle(QRectF(36, 36, 523, 770));
    page.SetFont(reportpack::TRPFont{"Sans Serif", 14, 700, false});
    page.TextOut(48, 60, "Relevé des ventes — page " + std::to_string(number));
    page.SetFont(reportpack::TRPFont{"Monospace", 8, 400, false});
    for (int line = 0; line < 60; ++line) {
        std::string text = std::to_string(number * 100 + line);
        for (const std::string word = " client été 2024"; text.size() + word.size() <= 90;) {
            text += word;
        }
        page.TextOut(48, 80 + 12.0 * line, text);
    }
}

using Draw = void (*)(reportpack::TRPPage&, int);

void SamplePage(reportpack::TRPPage& page, int number) {
    reportpack::SampleReport::DrawPage(page, number, kPages);
}

void Record(reportpack::TRPPrinter& printer, Draw draw) {
    printer.BeginDoc("Rapport d'exemple", QPageSize(QPageSize::A4), QPageLayout::Portrait, kPages);
    for (int n = 1; n <= kPages; ++n) {
        draw(printer.NewPage(), n);
    }
    printer.EndDoc();
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

Draw DrawFor(const benchmark::State& state) {
    return state.range(0) == 0 ? SamplePage : DrawTextPage;
}

const char* FileFor(const benchmark::State& state) {
    return state.range(0) == 0 ? "sample.rpf" : "text.rpf";
}

void BM_RecordAndSave(benchmark::State& state) {
    for (auto _ : state) {
        reportpack::TRPPrinter printer;
        Record(printer, DrawFor(state));
        printer.Save(FilePath(FileFor(state)));
    }
    state.counters["pages"] = kPages;
    state.counters["file_KB"] =
        static_cast<double>(std::filesystem::file_size(FilePath(FileFor(state)))) / 1024.0;
}

void BM_Load(benchmark::State& state) {
    {
        reportpack::TRPPrinter printer;
        Record(printer, DrawFor(state));
        printer.Save(FilePath(FileFor(state)));
    }
    for (auto _ : state) {
        reportpack::TRPPrinter printer;
        printer.Load(FilePath(FileFor(state)));
        benchmark::DoNotOptimize(printer.PageCount());
    }
    state.counters["pages"] = kPages;
}

// The heap that 1,000 pages take while a printer holds them, recorded and loaded.
void BM_HoldPages(benchmark::State& state) {
    double recordedKb = 0;
    double loadedKb = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        auto printer = std::make_unique<reportpack::TRPPrinter>();
        Record(*printer, DrawFor(state));
        recordedKb = static_cast<double>(HeapInUse() - before) / 1024.0;
        printer->Save(FilePath(FileFor(state)));
        printer.reset();

        const std::size_t beforeLoad = HeapInUse();
        auto loaded = std::make_unique<reportpack::TRPPrinter>();
        loaded->Load(FilePath(FileFor(state)));
        loadedKb = static_cast<double>(HeapInUse() - beforeLoad) / 1024.0;
    }
    state.counters["recorded_KB_per_page"] = recordedKb / kPages;
    state.counters["loaded_KB_per_page"] = loadedKb / kPages;
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_RSS_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

// Argument 0: the sample report's pages; 1: pages full of text.
BENCHMARK(BM_RecordAndSave)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HoldPages)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    char pattern[] = "/tmp/ziru-report-bench.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    folder = pattern;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(folder);
    return 0;
}
