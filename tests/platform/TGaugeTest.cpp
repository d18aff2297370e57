#include "TGauge.h"

#include <QEvent>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>

namespace {

using platform::TGauge;

TEST(TGauge, ProgressStaysWithinItsRange) {
    TGauge gauge;
    gauge.SetMaxValue(1000);
    gauge.SetProgress(-5);
    EXPECT_EQ(gauge.Progress(), 0);
    gauge.AddProgress(150);
    EXPECT_EQ(gauge.Progress(), 150);
    EXPECT_EQ(gauge.PercentDone(), 15);
    gauge.AddProgress(5000);
    EXPECT_EQ(gauge.Progress(), 1000);
    gauge.AddProgress(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(gauge.Progress(), 1000);
    EXPECT_EQ(gauge.PercentDone(), 100);
    // Lowering the maximum pulls the progress along; an empty range shows 0 %.
    gauge.SetMaxValue(10);
    EXPECT_EQ(gauge.Progress(), 10);
    gauge.SetProgress(0);
    gauge.SetMaxValue(0);
    gauge.AddProgress(0);
    EXPECT_EQ(gauge.Progress(), 0);
    EXPECT_EQ(gauge.PercentDone(), 0);
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

TEST(TGauge, RepaintsAtOnceWhenItChanges) {
    TGauge gauge;
    gauge.resize(180, 23);
    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    PaintCounter counter;
    gauge.installEventFilter(&counter);
    // No return to the event loop: the export loop does not give it one between steps.
    const int before = counter.paints;
    gauge.AddProgress(50);
    EXPECT_GT(counter.paints, before);
    const int after = counter.paints;
    gauge.AddProgress(0);
    EXPECT_EQ(counter.paints, after);
}

TEST(TGauge, NavyBarOnYellowWithItsPercentage) {
    TGauge gauge;
    gauge.resize(180, 23);
    gauge.SetBackColor(Qt::yellow);
    gauge.SetForeColor(QColor(0, 0, 128));
    gauge.SetMaxValue(100);
    gauge.SetProgress(25);
    QImage image(gauge.size(), QImage::Format_RGB32);
    gauge.render(&image);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));          // single border
    EXPECT_EQ(image.pixelColor(10, 3), QColor(0, 0, 128));         // bar at the left
    EXPECT_EQ(image.pixelColor(170, 3), QColor(Qt::yellow));       // the rest yellow
    // The centred text is drawn: some pixels in the middle are neither colour's plain fill.
    bool text = false;
    for (int x = 70; x < 110; ++x) {
        for (int y = 5; y < 18; ++y) {
            const QColor c = image.pixelColor(x, y);
            text = text || (c != QColor(Qt::yellow) && c != QColor(0, 0, 128));
        }
    }
    EXPECT_TRUE(text);
}

} // namespace
