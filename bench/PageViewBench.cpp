// Painting one page in the page view, as the screen shows it: the whole view at 100 %, at the
// whole-page fit and at 400 %, a scroll step, and a move to another page of a 1,000-page report.
// Offscreen by default; QT_QPA_PLATFORM=xcb under xvfb-run measures an X server's backing store.
#include "SampleReport.h"
#include "TRPPreview.h"
#include "TRPPrinter.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace reportpack;

constexpr int kPages = 1000;

std::unique_ptr<TRPPrinter> printer;
std::unique_ptr<TRPPreview> view;

// A report page of text: the sample page's frame and title, then 50 lines of a table.
void DrawTextPage(TRPPage& page, int number) {
    SampleReport::DrawPage(page, number, kPages);
    page.SetFont(TRPFont{"Sans Serif", 9, 400, false});
    for (int line = 0; line < 50; ++line) {
        const double y = 300 + line * 10.5;
        page.TextOut(72, y, "Client " + std::to_string(number * 100 + line));
        page.TextOut(200, y, "2003-07-15");
        page.TextOut(300, y, "Facture réglée le " + std::to_string(line + 1) + " août");
        page.TextOut(480, y, std::to_string(line * 37 % 1000) + ",25");
    }
}

void Setup() {
    printer = std::make_unique<TRPPrinter>();
    printer->BeginDoc("Banc d'essai", QPageSize(QPageSize::A4), QPageLayout::Portrait, kPages);
    for (int number = 1; number <= kPages; ++number) {
        DrawTextPage(printer->NewPage(), number);
        printer->EndPage();
    }
    printer->EndDoc();
    view = std::make_unique<TRPPreview>();
    view->resize(1160, 780); // the page view of a preview window at its design size
    view->SetReportPrinter(printer.get());
    view->show();
    QCoreApplication::processEvents();
}

void Paint(benchmark::State& state) {
    for (auto _ : state) {
        view->viewport()->repaint();
    }
}

void BM_PaintPageAt100(benchmark::State& state) {
    view->SetZoom(100);
    Paint(state);
}

void BM_PaintPageFitted(benchmark::State& state) {
    view->ZoomPage();
    Paint(state);
    view->SetZoom(100);
}

void BM_PaintPageAt400(benchmark::State& state) {
    view->SetZoom(400);
    view->VertScrollBar().SetPosition(1500);
    Paint(state);
    view->SetZoom(100);
}

// One step of the arrow keys, as the event loop handles it: the scroll bar and the view move,
// and what comes into view is painted.
void BM_ScrollStepAt100(benchmark::State& state) {
    view->SetZoom(100);
    TRPScrollBar& bar = view->VertScrollBar();
    int step = bar.Increment();
    for (auto _ : state) {
        if (bar.Position() + step > bar.Lowest() || bar.Position() + step < 0) {
            step = -step;
        }
        bar.SetPosition(bar.Position() + step);
        QCoreApplication::processEvents();
    }
}

// The next page of the 1,000: taken from the printer, laid out and painted.
void BM_NextPageAt100(benchmark::State& state) {
    view->SetZoom(100);
    int number = 1;
    for (auto _ : state) {
        number = number % kPages + 1;
        view->SetPageNumber(number);
        view->viewport()->repaint();
    }
}

BENCHMARK(BM_PaintPageAt100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintPageFitted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PaintPageAt400)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScrollStepAt100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextPageAt100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Offscreen, with a private runtime folder, unless told otherwise.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char runtime[] = "/tmp/ziru-bench.XXXXXX";
    if (::mkdtemp(runtime) != nullptr) {
        ::setenv("XDG_RUNTIME_DIR", runtime, 0);
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Setup();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    view.reset();
    printer.reset();
    ::rmdir(runtime);
    return 0;
}
