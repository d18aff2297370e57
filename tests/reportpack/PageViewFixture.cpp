/*
 * Shows the page view at a given size, then renders its viewport into pixels or recorded texts.
 */
#include "PageViewFixture.h"

#include "PaintRecorder.h"
#include "TestSupport.h"

#include <QTest>

namespace pageview {

void PageViewTest::Show(QSize size) {
    view.resize(size);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    testsupport::Drain();
}

QImage PageViewTest::Grab(qreal dpr) {
    QWidget* viewport = view.viewport();
    // At `dpr` 2, an 800 x 600 viewport gives 1600 x 1200 pixels.
    QImage image(viewport->size() * dpr, QImage::Format_ARGB32);
    image.setDevicePixelRatio(dpr);
    // A new QImage is uninitialised; red marks pixels the render leaves untouched.
    image.fill(Qt::red);
    viewport->render(&image);
    return image;
}

std::vector<QString> PageViewTest::PaintedTexts() {
    testsupport::PaintRecorder recorder(view.viewport()->size());
    view.viewport()->render(&recorder);
    return recorder.Texts();
}

} // namespace pageview
