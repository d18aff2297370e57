// The page view's zoom, scroll-bar and centring arithmetic, without a widget.
#include "TRPViewGeometry.h"

#include <QPageSize>
#include <gtest/gtest.h>
#include <limits>

using reportpack::TRPViewGeometry;
using reportpack::TRPViewLayout;
using reportpack::TRPViewRoom;
using reportpack::TRPZoomMode;

namespace {

// Qt gives paper sizes in whole points: A4 is 595 x 842.
const QSizeF A4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
const QSizeF Dpi96(96, 96);
constexpr int Bar = 14;

TRPViewRoom RoomOf(int width, int height) {
    return TRPViewRoom{QSize(width, height), Bar, Bar};
}

TEST(PageViewGeometry, HundredPercentIsThePhysicalSizeAtTheLogicalDpi) {
    const TRPViewGeometry a4(A4, Dpi96);
    EXPECT_EQ(a4.ImageSize(100), QSize(793, 1123)); // 595 x 842 points at 96 pixels an inch
    EXPECT_EQ(a4.ImageSize(50), QSize(397, 561));
    EXPECT_EQ(a4.ImageSize(400), QSize(3173, 4491));
    EXPECT_EQ(TRPViewGeometry(A4, QSizeF(192, 192)).ImageSize(100), QSize(1587, 2245));
    const QSizeF a5Landscape = QPageSize(QPageSize::A5).size(QPageSize::Point).transposed();
    EXPECT_EQ(TRPViewGeometry(a5Landscape, Dpi96).ImageSize(100), QSize(793, 560));
}

TEST(PageViewGeometry, ZoomIsKeptWithinItsLimits) {
    const TRPViewGeometry a4(A4, Dpi96);
    const TRPViewRoom room = RoomOf(800, 600);
    EXPECT_EQ(a4.ZoomFor(TRPZoomMode::Fixed, 0, room), 1);
    EXPECT_EQ(a4.ZoomFor(TRPZoomMode::Fixed, -50, room), 1);
    EXPECT_EQ(a4.ZoomFor(TRPZoomMode::Fixed, 1e9, room), 6400);
    EXPECT_EQ(a4.ZoomFor(TRPZoomMode::Fixed, std::numeric_limits<double>::quiet_NaN(), room), 1);
    // A room with no space left still gives a page, at the smallest zoom.
    EXPECT_EQ(a4.ZoomFor(TRPZoomMode::WholePage, 100, RoomOf(0, 0)), 1);
    EXPECT_EQ(a4.ZoomFor(TRPZoomMode::PageWidth, 100, RoomOf(-20, 5)), 1);
}

TEST(PageViewGeometry, APageWithoutAreaHasNoPicture) {
    for (const QSizeF size : {QSizeF(), QSizeF(0, 842), QSizeF(-1, -1),
                              QSizeF(std::numeric_limits<double>::infinity(), 10)}) {
        const TRPViewLayout layout =
            TRPViewGeometry(size, Dpi96).Layout(TRPZoomMode::WholePage, 100, RoomOf(800, 600));
        EXPECT_TRUE(layout.image.isEmpty());
        EXPECT_FALSE(layout.vertBar || layout.horzBar);
        EXPECT_EQ(layout.LowestX() + layout.LowestY(), 0);
    }
}

// Which bars a fixed-size picture needs, and the room they leave: one bar can make the other
// needed, because it takes room across the other axis.
TEST(PageViewGeometry, ScrollBarsFollowThePictureAndEachOther) {
    struct Case {
        QSize room;
        bool vert;
        bool horz;
        QSize viewport;
        QPoint offset;
    };
    const Case cases[] = {
        {{1000, 1200}, false, false, {1000, 1200}, {103, 38}}, // the whole picture fits
        {{820, 1000}, true, false, {806, 1000}, {6, 0}},       // taller only: vertical bar
        {{800, 1000}, true, true, {786, 986}, {0, 0}},         // too wide once it shows
        {{700, 1200}, false, true, {700, 1186}, {0, 31}},      // wider only: horizontal bar
        {{700, 1130}, true, true, {686, 1116}, {0, 0}},        // too tall once it shows
        {{793, 1123}, false, false, {793, 1123}, {0, 0}},      // exactly the room
        {{793, 1122}, true, true, {779, 1108}, {0, 0}},
    };
    const TRPViewGeometry a4(A4, Dpi96);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.room.width() << " x " << c.room.height());
        const TRPViewLayout layout =
            a4.Layout(TRPZoomMode::Fixed, 100, RoomOf(c.room.width(), c.room.height()));
        EXPECT_EQ(layout.image, QSize(793, 1123));
        EXPECT_EQ(layout.vertBar, c.vert);
        EXPECT_EQ(layout.horzBar, c.horz);
        EXPECT_EQ(layout.viewport, c.viewport);
        EXPECT_EQ(layout.offset, c.offset);
        EXPECT_EQ(layout.LowestX(), std::max(0, 793 - c.viewport.width()));
        EXPECT_EQ(layout.LowestY(), std::max(0, 1123 - c.viewport.height()));
    }
}

TEST(PageViewGeometry, WholePageFitsBothAxesWithoutBars) {
    const TRPViewGeometry a4(A4, Dpi96);
    for (const QSize room : {QSize(1000, 600), QSize(300, 900), QSize(793, 1123)}) {
        const TRPViewLayout layout =
            a4.Layout(TRPZoomMode::WholePage, 100, RoomOf(room.width(), room.height()));
        SCOPED_TRACE(layout.zoom);
        EXPECT_FALSE(layout.vertBar || layout.horzBar);
        EXPECT_LE(layout.image.width(), room.width());
        EXPECT_LE(layout.image.height(), room.height());
        // One axis is filled, the other centred.
        EXPECT_TRUE(layout.image.width() == room.width() || layout.image.height() == room.height());
        EXPECT_EQ(layout.offset, QPoint((room.width() - layout.image.width()) / 2,
                                        (room.height() - layout.image.height()) / 2));
    }
}

TEST(PageViewGeometry, PageWidthFitsTheRoomTheVerticalBarLeaves) {
    const TRPViewGeometry a4(A4, Dpi96);
    // Short and wide: the page is taller than the view, so the vertical bar shows and the page
    // fills the width left beside it.
    TRPViewLayout layout = a4.Layout(TRPZoomMode::PageWidth, 100, RoomOf(1000, 600));
    EXPECT_TRUE(layout.vertBar);
    EXPECT_FALSE(layout.horzBar);
    EXPECT_EQ(layout.image.width(), 1000 - Bar);
    EXPECT_EQ(layout.viewport.width(), 1000 - Bar);
    const double at100 = A4.width() / 72 * 96;
    EXPECT_NEAR(layout.zoom, 986 / at100 * 100, 1e-9);

    // Tall and narrow: the whole page fits at the full width, no bar.
    layout = a4.Layout(TRPZoomMode::PageWidth, 100, RoomOf(400, 1000));
    EXPECT_FALSE(layout.vertBar || layout.horzBar);
    EXPECT_EQ(layout.image.width(), 400);
    EXPECT_EQ(layout.offset, QPoint(0, (1000 - layout.image.height()) / 2));

    // In between, the page is taller than the view at the full width but not at the width the
    // bar would leave. Fitting the one width makes the bar show, fitting the other makes it go;
    // the view keeps the narrower fit, without a bar, whatever showed before.
    const int height = a4.ImageSize(786 / at100 * 100).height() + 2;
    ASSERT_GT(a4.ImageSize(800 / at100 * 100).height(), height);
    layout = a4.Layout(TRPZoomMode::PageWidth, 100, RoomOf(800, height));
    EXPECT_FALSE(layout.vertBar || layout.horzBar);
    EXPECT_EQ(layout.image.width(), 800 - Bar);
    EXPECT_LE(layout.image.height(), height);
    EXPECT_EQ(layout.offset.x(), Bar / 2);
}

TEST(PageViewGeometry, PositionsAreKeptBetweenZeroAndTheLowest) {
    EXPECT_EQ(TRPViewGeometry::ClampPosition(-5, 100), 0);
    EXPECT_EQ(TRPViewGeometry::ClampPosition(50, 100), 50);
    EXPECT_EQ(TRPViewGeometry::ClampPosition(101, 100), 100);
    EXPECT_EQ(TRPViewGeometry::ClampPosition(std::numeric_limits<int>::max(), 100), 100);
    EXPECT_EQ(TRPViewGeometry::ClampPosition(std::numeric_limits<int>::min(), 100), 0);
    EXPECT_EQ(TRPViewGeometry::ClampPosition(7, -3), 0);
}

} // namespace
