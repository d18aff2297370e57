#include "TGauge.h"
#include "EventCount.h"

#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <functional>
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

// A gauge on the screen, 178 pixels inside its border, with its paintings counted.
class ShownGauge : public ::testing::Test {
protected:
    void SetUp() override {
        gauge.resize(180, 23);
        gauge.SetMaxValue(1000000);
        gauge.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    }

    // What the screen shows of the gauge now.
    QImage OnScreen() {
        return gauge.screen()
            ->grabWindow(gauge.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    // What a gauge in the same state paints.
    QImage Expected() {
        TGauge fresh;
        fresh.resize(gauge.size());
        fresh.setFont(gauge.font());
        fresh.SetBackColor(gauge.BackColor());
        fresh.SetForeColor(gauge.ForeColor());
        fresh.SetMaxValue(gauge.MaxValue());
        fresh.SetProgress(gauge.Progress());
        QImage image(fresh.size(), QImage::Format_RGB32);
        fresh.render(&image);
        return image;
    }

    TGauge gauge;
    testsupport::EventCount counter{&gauge, QEvent::Paint};
};

// The export loop gives the event loop no turn between its advances: a change of what the
// gauge shows is painted at once, and an advance that leaves it as it was paints nothing.
TEST_F(ShownGauge, PaintsAtOnceOnlyWhenItsPictureChanges) {
    QFont larger = gauge.font();
    larger.setPointSize(larger.pointSize() + 4);
    const struct {
        const char* what;
        std::function<void()> change;
        bool paints;
    } steps[] = {
        {"advance within the first pixel and percent", [&] { gauge.AddProgress(50); }, false},
        {"last progress before the first pixel", [&] { gauge.SetProgress(5617); }, false},
        {"first pixel of the bar, still 0 %", [&] { gauge.SetProgress(5618); }, true},
        {"advance within that pixel", [&] { gauge.AddProgress(50); }, false},
        {"1 %, still one pixel", [&] { gauge.SetProgress(10000); }, true},
        {"the same maximum again", [&] { gauge.SetMaxValue(1000000); }, false},
        {"the same colour again", [&] { gauge.SetForeColor(gauge.ForeColor()); }, false},
        {"another bar colour", [&] { gauge.SetForeColor(Qt::blue); }, true},
        {"another background colour", [&] { gauge.SetBackColor(Qt::yellow); }, true},
        {"advance after a resize",
         [&] {
             gauge.resize(181, 23);
             gauge.AddProgress(50);
         },
         true},
        {"advance after a change of font",
         [&] {
             gauge.setFont(larger);
             gauge.AddProgress(50);
         },
         true},
    };
    for (const auto& step : steps) {
        const int before = counter.count;
        step.change();
        if (step.paints) {
            EXPECT_GT(counter.count, before) << step.what;
        } else {
            EXPECT_EQ(counter.count, before) << step.what;
        }
    }
}

// Whether an advance paints or not, the screen shows what a gauge in that state paints.
TEST_F(ShownGauge, ScreenShowsTheCurrentPictureAfterEveryAdvance) {
    int painted = 0;
    int skipped = 0;
    for (int step = 1; step <= 200; ++step) {
        const int before = counter.count;
        gauge.AddProgress(1850);
        (counter.count > before ? painted : skipped) += 1;
        ASSERT_TRUE(OnScreen() == Expected()) << "after advance " << step;
    }
    EXPECT_GT(painted, 0);
    EXPECT_GT(skipped, 0);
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
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));    // single border
    EXPECT_EQ(image.pixelColor(10, 3), QColor(0, 0, 128));   // bar at the left
    EXPECT_EQ(image.pixelColor(170, 3), QColor(Qt::yellow)); // the rest yellow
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
