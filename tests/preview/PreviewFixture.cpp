/*
 * Helpers for the preview tests: they run the Qt event loop until a condition holds, fill printers
 * with numbered pages and record preview-closed notices. Waits go through TurnEventLoop, so timers
 * and posted events are handled meanwhile.
 */
#include "PreviewFixture.h"

#include "Application.h"
#include "ReportPages.h"

#include <QEventLoop>
#include <QLabel>
#include <QTimer>

namespace previewtest {

// The condition is called before the loop, on each poll tick and once more for the answer, so it
// must bear repeated calls.
bool TurnEventLoop(const std::function<bool()>& done, int timeoutMs) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(2);
    timeout.start(timeoutMs);
    if (!done()) {
        loop.exec();
    }
    return done();
}

void Settle() {
    int turns = 0;
    // The check before the loop makes turns 1, so the fifth tick brings it to 6 and quits.
    TurnEventLoop([&] { return ++turns > 5; });
}

void Generate(reportpack::TRPPrinter& printer, int count, const std::string& title) {
    testsupport::Fill(
        printer, count, QPageSize(QPageSize::A4),
        [](reportpack::TRPPage& page, int number) {
            testsupport::Mark(page, 72, 72, "Page " + std::to_string(number));
        },
        title);
}

CountingReport::CountingReport() : printer(new reportpack::TRPPrinter(&report, &report)) {
    report.SetReportPrinter(printer);
    report.OnPreviewClosed = [this](reportpack::TRPPrinter* closed, QObject* from) {
        ++notices;
        noticeWindow = from;
        // Comes last, so the notice is already recorded when the printer goes.
        if (destroyPrinterOnNotice) {
            delete closed;
        }
    };
}

PreviewWindowTest::~PreviewWindowTest() {
    delete window.data();
}

std::string PreviewWindowTest::Panel(int index) const {
    return window->StatusPanel(index)->text().toStdString();
}

// The destructor deletes just the window opened last.
TRPStandardPreview* PreviewWindowTest::Open(reportpack::TRPPrinter* printer) {
    window = TRPStandardPreview::CreateForPrinter(&platform::App(), printer);
    return window;
}

} // namespace previewtest
