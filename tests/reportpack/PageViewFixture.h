#pragma once

#include "TRPPreview.h"
#include "TRPPrinter.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace pageview {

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
