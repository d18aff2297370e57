#pragma once

#include "TFormStyle.h"
#include "TRPPrinter.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace reportpack {

// A report: its preview settings, its current report printer and its answer to the
// preview-closed notice.
class TCustomRPReport : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPreviewSize = 500;

    explicit TCustomRPReport(QObject* parent = nullptr);
    ~TCustomRPReport() override;

    TFormStyle PrevFormStyle = TFormStyle::fsNormal;
    int PreviewWidth = DefaultPreviewSize;
    int PreviewHeight = DefaultPreviewSize;

    // The printer the report generates into (nothing before the first one); setting one makes
    // the printer work for this report.
    TRPPrinter* ReportPrinter() const { return printer_; }
    void SetReportPrinter(TRPPrinter* printer);

    // A preview of `printer` was closed. The default calls OnPreviewClosed, which may delete
    // the printer.
    virtual void PreviewClosed(TRPPrinter* printer, QObject* window);
    std::function<void(TRPPrinter*, QObject*)> OnPreviewClosed;

private:
    QPointer<TRPPrinter> printer_;
};

} // namespace reportpack
