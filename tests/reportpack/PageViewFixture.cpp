#include "PageViewFixture.h"

#include "PaintRecorder.h"

#include <QCoreApplication>
#include <QTest>

namespace pageview {

void Fill(reportpack::TRPPrinter& printer, int count, const QPageSize& paper,
          const std::function<void(reportpack::TRPPage&, int)>& draw) {
    printer.BeginDoc("Essai", paper, QPageLayout::Portrait, count);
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

void Drain() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

void PageViewTest::Show(QSize size) {
    view.resize(size);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Drain();
}

QImage PageViewTest::Grab(qreal dpr) {
    QWidget* viewport = view.viewport();
    QImage image(viewport->size() * dpr, QImage::Format_ARGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::red);
    viewport->render(&image);
    return image;
}

std::vector<QString> PageViewTest::PaintedTexts() {
    PaintRecorder recorder(view.viewport()->size());
    view.viewport()->render(&recorder);
    return recorder.Texts();
}

} // namespace pageview
