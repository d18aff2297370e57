/*
 * Passes a printer's preview-closed notice on to the OnPreviewClosed handler, or drops it when
 * none is set.
 */
#include "TRPCompositeWinControl.h"

namespace reportpack {

TRPCompositeWinControl::TRPCompositeWinControl(QObject* parent) : QObject(parent) {}

TRPCompositeWinControl::~TRPCompositeWinControl() = default;

void TRPCompositeWinControl::PreviewClosed(TRPPrinter* printer, QObject* window) {
    if (OnPreviewClosed) {
        OnPreviewClosed(printer, window);
    }
}

} // namespace reportpack
