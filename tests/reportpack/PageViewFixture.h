#pragma once

#include "TRPPage.h"
#include "TRPPreview.h"
#include "TRPPrinter.h"

#include <QImage>
#include <QPageSize>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pageview {

// A finished printer of `count` pages on `paper`, each drawn by `draw` (given the page number).
void Fill(reportpack::TRPPrinter& printer, int count, const QPageSize& paper,
          const std::function<void(reportpack::TRPPage&, int)>& draw = {});

// Writes `text` in a plain 12-point font with its baseline at (x, y) points.
void Mark(reportpack::TRPPage& page, double x, double y, const std::string& text);

// Lets every waiting notice and paint through.
void Drain();

// A page view on its own top-level window, offscreen, and the printer it shows.
class PageViewTest : public testing::Test {
protected:
    void Show(QSize size);
    // What the viewport shows, at its own pixel ratio or at `dpr`.
    QImage Grab(qreal dpr = 1);
    // The texts the viewport paints as it stands.
    std::vector<QString> PaintedTexts();

    reportpack::TRPScrollBar& Vert() { return view.VertScrollBar(); }
    reportpack::TRPScrollBar& Horz() { return view.HorzScrollBar(); }

    reportpack::TRPPrinter printer;
    reportpack::TRPPreview view;
};

} // namespace pageview
