#pragma once

#include "RPPrev.h"
#include "TRPPrinter.h"
#include "TRPReport.h"

#include <QPointer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace previewtest {

// Runs a real event loop (which also destroys what waits for deletion) until `done` holds or
// the time runs out.
bool TurnEventLoop(const std::function<bool()>& done, int timeoutMs = 10000);
// Turns the event loop a few times.
void Settle();

// A finished printer of `count` A4 pages titled `title`.
void Generate(reportpack::TRPPrinter& printer, int count, const std::string& title = "Essai");

// A report that counts the preview-closed notices it gets, and whose printer it may destroy
// on them.
struct CountingReport {
    CountingReport();
    reportpack::TRPReport report;
    reportpack::TRPPrinter* printer;
    int notices = 0;
    QObject* noticeWindow = nullptr;
    bool destroyPrinterOnNotice = false;
};

// The preview window on a real printer, offscreen.
class PreviewWindowTest : public testing::Test {
protected:
    ~PreviewWindowTest() override;
    // A window owned by the application object, as the preview interface makes it.
    TRPStandardPreview* Open(reportpack::TRPPrinter* printer);
    // The text of status panel `index`.
    std::string Panel(int index) const;

    QPointer<TRPStandardPreview> window;
};

} // namespace previewtest
