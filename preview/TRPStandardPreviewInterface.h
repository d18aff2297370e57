#pragma once

namespace reportpack {
class TRPPrinter;
}
class TRPStandardPreview;

// Opens the standard preview window for a report printer, owned by the application object.
class TRPStandardPreviewInterface {
public:
    // Modeless: the window is shown in front with its status line, and the call returns at
    // once. The window frees itself when it is closed: keep the result in a QPointer.
    static TRPStandardPreview* Show(reportpack::TRPPrinter* printer);
    // Modal: returns once the window has been closed (it is destroyed when the event loop next
    // turns), or at once while the application is terminating.
    static void ShowModal(reportpack::TRPPrinter* printer);
};
