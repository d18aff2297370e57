#pragma once

#include "TRPPage.h"
#include "TRPReport.h"

namespace reportpack {

// A report of N pages titled "Rapport d'exemple": each an A4 portrait page with a frame,
// "Page k" in large type and a few lines of text, generated live.
class SampleReport : public TRPReport {
    Q_OBJECT
public:
    explicit SampleReport(int pageCount, QObject* parent = nullptr);

    int PageCount() const { return pageCount_; }

    // Draws sample page `number` of `count` on a page.
    static void DrawPage(TRPPage& page, int number, int count);

protected:
    bool PrintPage(TRPPrinter& printer, int pageNumber) override;

private:
    int pageCount_;
};

} // namespace reportpack
