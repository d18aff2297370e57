/*
 * Each call builds a new window owned by the application object; Show writes the page position and
 * returns, while ShowModal hands the window to the application's modal loop.
 */
#include "TRPStandardPreviewInterface.h"

#include "Application.h"
#include "RPPrev.h"

#include <QPointer>

TRPStandardPreview* TRPStandardPreviewInterface::Show(reportpack::TRPPrinter* printer) {
    TRPStandardPreview* window = TRPStandardPreview::CreateForPrinter(&platform::App(), printer);
    window->ShowWithStatus();
    return window;
}

void TRPStandardPreviewInterface::ShowModal(reportpack::TRPPrinter* printer) {
    const QPointer<TRPStandardPreview> window =
        TRPStandardPreview::CreateForPrinter(&platform::App(), printer);
    platform::App().ShowModal(window.data());
}
