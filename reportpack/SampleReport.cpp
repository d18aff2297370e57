/*
 * Supplies a live report with a page count fixed at construction, negative counts becoming zero.
 * PrintPage adds one page per call and answers whether another follows, while DrawPage works from
 * its arguments alone and so needs no report object.
 */
#include "SampleReport.h"

#include "TRPPrinter.h"

#include <algorithm>

namespace reportpack {

SampleReport::SampleReport(int pageCount, QObject* parent)
    : TRPReport(parent), pageCount_(std::max(0, pageCount)) {
    Title = "Rapport d'exemple";
    Paper = QPageSize(QPageSize::A4);
    Orientation = QPageLayout::Portrait;
    ExpectedPages = pageCount_;
    PagesPerStep = 3;
}

// With three pages, calls 1 and 2 answer true and call 3 false. A number past the end adds no
// page, which also covers page 1 of an empty report.
bool SampleReport::PrintPage(TRPPrinter& printer, int pageNumber) {
    if (pageNumber > pageCount_) {
        return false;
    }
    DrawPage(printer.NewPage(), pageNumber, pageCount_);
    return pageNumber < pageCount_;
}

void SampleReport::DrawPage(TRPPage& page, int number, int count) {
    const QSizeF size = page.SizePoints();
    const double margin = 36;
    page.SetPen(0xff000000, 1.5);
    page.SetNoBrush();
    page.Rectangle(QRectF(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin));
    page.SetPen(0xff808080, 0.5);
    page.Line(margin + 18, 150, size.width() - margin - 18, 150);

    page.SetFont(TRPFont{"Sans Serif", 48, 700, false});
    page.SetTextColor(0xff000080);
    page.TextOut(margin + 36, 126, "Page " + std::to_string(number));

    page.SetFont(TRPFont{"Serif", 12, 400, false});
    page.SetTextColor(0xff000000);
    const std::string lines[] = {
        "Rapport d'exemple",
        "Page " + std::to_string(number) + " de " + std::to_string(count),
        "Ce rapport est produit quelques pages à la fois,",
        "pendant que la fenêtre d'aperçu reste disponible.",
        "Chaque page porte un cadre, son numéro et ces lignes.",
    };
    // Text positions are baselines: the five lines sit at 190, 208, 226, 244 and 262.
    double y = 190;
    for (const std::string& line : lines) {
        page.TextOut(margin + 36, y, line);
        y += 18;
    }
}

} // namespace reportpack
