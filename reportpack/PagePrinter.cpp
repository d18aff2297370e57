/*
 * Prints a list of pages as one job on the default printer. The printer is looked up and set up
 * for the first page, then one painter draws page after page, changing the paper in between. A
 * failure at the start, between pages or at the end gives the same exception, naming the printer.
 */
#include "PagePrinter.h"

#include "Exception.h"
#include "RPStrings.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace reportpack {

namespace {

QPageLayout LayoutOf(const TRPPage& page) {
    return QPageLayout(page.PageSize(), page.Orientation(), QMarginsF(0, 0, 0, 0),
                       QPageLayout::Point);
}

} // namespace

void PagePrinter::PrintOnDefaultPrinter(const std::string& title,
                                        const std::vector<std::unique_ptr<TRPPage>>& pages) {
    // QPrinter would quietly write a PDF file when there is no printer: ask first.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        throw platform::Exception(QPrinterInfo::availablePrinterNames().isEmpty()
                                      ? RPStrings::NoPrinter
                                      : RPStrings::NoDefaultPrinter);
    }
    // Comes after the printer check, so an empty list still throws when there is no default
    // printer.
    if (pages.empty()) {
        return;
    }
    const std::string name = info.printerName().toStdString();
    const auto failed = [&name] {
        return platform::Exception(RPStrings::Format(RPStrings::CannotPrint, name));
    };

    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(title));
    printer.setFullPage(true);
    printer.setColorMode(QPrinter::Color);
    printer.setOutputFormat(QPrinter::NativeFormat);
    // Set before begin(), which opens the first page; later layouts are set before newPage() for
    // the same reason.
    printer.setPageLayout(LayoutOf(*pages.front()));

    QPainter painter;
    if (!painter.begin(&printer)) {
        throw failed();
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const TRPPage& page = *pages[i];
        if (i > 0) {
            printer.setPageLayout(LayoutOf(page));
            if (!printer.newPage()) {
                painter.end();
                throw failed();
            }
        }
        // Taken anew for each page, as papers may differ: 595 points at 1200 dpi is about 9917
        // pixels.
        const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
        page.Paint(painter, QRectF(0, 0, paper.width(), paper.height()));
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error ||
        printer.printerState() == QPrinter::Aborted) {
        throw failed();
    }
}

} // namespace reportpack
