#include "ReportPages.h"

namespace testsupport {

void Fill(reportpack::TRPPrinter& printer, int count, const QPageSize& paper,
          const std::function<void(reportpack::TRPPage&, int)>& draw, const std::string& title) {
    printer.BeginDoc(title, paper, QPageLayout::Portrait, count);
    for (int number = 1; number <= count; ++number) {
        reportpack::TRPPage& page = printer.NewPage();
        if (draw) {
            draw(page, number);
        }
        printer.EndPage();
    }
    printer.EndDoc();
}

void Mark(reportpack::TRPPage& page, double x, double y, const std::string& text) {
    page.SetFont(reportpack::TRPFont{"Sans Serif", 12, 400, false});
    page.TextOut(x, y, text);
}

} // namespace testsupport
