/*
 * Makes a report's pages in short batches from zero-delay timers, so the event loop runs between
 * them. Generate begins the printer's document and keeps its generation number; each Step makes up
 * to PagesPerStep pages and schedules the next one. Generating compares the kept number with the
 * printer's, so a run ends at the next check once the printer was cancelled, loaded or begun anew
 * by someone else.
 */
#include "TRPReport.h"

#include "TRPPrinter.h"

#include <QTimer>
#include <QtDebug>
#include <algorithm>

namespace reportpack {

TRPReport::TRPReport(QObject* parent) : TCustomRPReport(parent) {}

// A printer of someone else's is not left busy with a report that is gone.
TRPReport::~TRPReport() {
    Cancel();
}

bool TRPReport::Generating() const {
    const TRPPrinter* printer = ReportPrinter();
    return running_ && printer != nullptr && printer->Busy() &&
           printer->Generation() == generation_;
}

void TRPReport::Generate() {
    if (ReportPrinter() == nullptr) {
        SetReportPrinter(new TRPPrinter(this, this));
    }
    TRPPrinter& printer = *ReportPrinter();
    printer.SetReportComponent(this);
    printer.BeginDoc(Title, Paper, Orientation, ExpectedPages);
    generation_ = printer.Generation();
    nextPage_ = 1;
    // During a run the steps already under way carry on with the new document, so no second chain
    // of timers is started.
    if (!running_) {
        running_ = true;
        ScheduleStep();
    }
}

void TRPReport::Cancel() {
    if (Generating()) {
        ReportPrinter()->Cancel();
    }
    running_ = false;
}

bool TRPReport::PrintPage(TRPPrinter& printer, int pageNumber) {
    return OnPrintPage ? OnPrintPage(printer, pageNumber) : false;
}

void TRPReport::ScheduleStep() {
    QTimer::singleShot(0, this, &TRPReport::Step);
}

void TRPReport::Step() {
    if (!Generating()) {
        // Cancelled, loaded over, or the printer is gone.
        running_ = false;
        return;
    }
    TRPPrinter& printer = *ReportPrinter();
    try {
        for (int i = 0; i < std::max(1, PagesPerStep); ++i) {
            const bool more = PrintPage(printer, nextPage_++);
            // PrintPage can run code that cancels or reloads the printer, so this is checked
            // before EndDoc or EndPage.
            if (!Generating()) {
                running_ = false;
                return;
            }
            if (!more) {
                printer.EndDoc();
                running_ = false;
                return;
            }
            printer.EndPage();
        }
    } catch (const std::exception& error) {
        if (Generating()) {
            ReportPrinter()->Cancel();
        }
        running_ = false;
        if (OnError) {
            OnError(error);
        } else {
            qCritical("Report generation failed: %s", error.what());
        }
        return;
    }
    ScheduleStep();
}

} // namespace reportpack
