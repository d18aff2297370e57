#pragma once

#include "TCustomRPReport.h"

#include <QPageLayout>
#include <QPageSize>
#include <exception>
#include <functional>
#include <string>

namespace reportpack {

class TRPPrinter;

// A report that generates its pages into its printer on the GUI thread, a few pages in each
// step of the event loop, so that windows stay responsive and see the pages come.
class TRPReport : public TCustomRPReport {
    Q_OBJECT
public:
    explicit TRPReport(QObject* parent = nullptr);
    ~TRPReport() override;

    std::string Title;
    QPageSize Paper{QPageSize::A4};
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    // Pages the report expects to make (0 when unknown), for the progress notices.
    int ExpectedPages = 0;
    // Pages made in one step of the event loop.
    int PagesPerStep = 4;

    // Makes page `pageNumber` (1-based) through the printer's generation side (NewPage and
    // its drawing calls) and answers whether another page follows. Used when PrintPage is
    // not replaced.
    std::function<bool(TRPPrinter& printer, int pageNumber)> OnPrintPage;
    // An error that stopped a generation (the printer was cancelled). Without it the error
    // is written to the log.
    std::function<void(const std::exception&)> OnError;

    // Starts a generation into the report printer (a new one, owned by the report, when it has
    // none) and returns at once; a generation under way starts over.
    void Generate();
    // Stops a generation under way; its printer is cancelled.
    void Cancel();
    bool Generating() const;

protected:
    virtual bool PrintPage(TRPPrinter& printer, int pageNumber);

private:
    void ScheduleStep();
    void Step();

    unsigned generation_ = 0;
    int nextPage_ = 1;
    bool running_ = false;
};

} // namespace reportpack
