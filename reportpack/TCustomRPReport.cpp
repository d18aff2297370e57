/*
 * Links a report and its printer in both directions through SetReportPrinter, and passes the
 * preview-closed notice to an optional handler; a null printer just clears the link.
 */
#include "TCustomRPReport.h"

#include "TRPPrinter.h"

namespace reportpack {

TCustomRPReport::TCustomRPReport(QObject* parent) : QObject(parent) {}

TCustomRPReport::~TCustomRPReport() = default;

void TCustomRPReport::SetReportPrinter(TRPPrinter* printer) {
    printer_ = printer;
    if (printer != nullptr) {
        printer->SetReportComponent(this);
    }
}

void TCustomRPReport::PreviewClosed(TRPPrinter* printer, QObject* window) {
    if (OnPreviewClosed) {
        OnPreviewClosed(printer, window);
    }
}

} // namespace reportpack
