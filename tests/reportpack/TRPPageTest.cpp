/*
 * Records items on a page and checks how Paint replays them at several scales, clips and pixel
 * ratios, and which sizes and values a page refuses with an exception. The painting tests share
 * the page size Small, 200 by 100 points, so that a target of 200 by 100 maps one point to one
 * logical pixel. Render paints such a page on a white image, and the tests then read single pixels
 * from it, through Dark or as exact colours.
 */
#include "TRPPage.h"
#include "Exception.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using reportpack::TRPFont;
using reportpack::TRPImageItem;
using reportpack::TRPPage;

namespace {

// ExactMatch keeps Qt from replacing the size by a standard paper size close to it, on which the
// pixel positions below would no longer fit.
const QPageSize Small(QSizeF(200, 100), QPageSize::Point, QString(), QPageSize::ExactMatch);

// A white image of `size` logical pixels at `dpr`, the page painted to fill `target`.
QImage Render(const TRPPage& page, QSize size, const QRectF& target, qreal dpr = 1,
              const QRectF& clip = {}) {
    // The image holds size times dpr device pixels, while the painter goes on working in logical
    // ones: 800 by 400 at dpr 2 makes 1600 by 800. The ratio has to be set before the painter
    // opens the image.
    QImage image(size * dpr, QImage::Format_ARGB32);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The default clip is an empty rectangle and means no clipping at all.
    if (!clip.isEmpty()) {
        painter.setClipRect(clip);
    }
    page.Paint(painter, target);
    return image;
}

// Takes device pixels, since QImage::pixel ignores the device pixel ratio. The limit of 64 still
// accepts an almost black pixel at a smoothed edge.
bool Dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 64;
}

QByteArray Png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// A filled rectangle's corners land where the scale puts them, also with the page placed off
// the origin and on a device of pixel ratio 2.
TEST(TRPPage, ReplaysTheSameItemsAtEveryScale) {
    TRPPage page(Small, QPageLayout::Portrait);
    page.SetNoPen();
    page.SetBrush(0xff000000);
    page.Rectangle(QRectF(20, 10, 40, 30)); // to (60, 40)

    struct Case {
        double scale;
        QPointF origin;
        qreal dpr;
    };
    for (const Case& c : {Case{0.5, {0, 0}, 1}, Case{1, {0, 0}, 1}, Case{4, {0, 0}, 1},
                          Case{1, {30, 12}, 1}, Case{4, {0, 0}, 2}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " dpr " << c.dpr);
        // The origin is added so that the far corner of a page placed off the origin still lies
        // inside the image: scale 1 at (30, 12) needs 230 by 112.
        const QSize size(qCeil(200 * c.scale + c.origin.x()), qCeil(100 * c.scale + c.origin.y()));
        const QImage image =
            Render(page, size, QRectF(c.origin, QSizeF(200, 100) * c.scale), c.dpr);
        // Turns a page point into a device pixel. The offsets dx and dy are added after scaling,
        // so the tolerance stays the same number of pixels at every scale. At scale 4 and dpr 2
        // the edge x = 60 falls on 480; -2 reads 478, inside, and 1 reads 481, outside.
        const auto at = [&](double x, double y, double dx, double dy) {
            return Dark(image,
                        static_cast<int>(std::floor((c.origin.x() + x * c.scale) * c.dpr + dx)),
                        static_cast<int>(std::floor((c.origin.y() + y * c.scale) * c.dpr + dy)));
        };
        EXPECT_TRUE(at(20, 10, 1, 1));
        EXPECT_FALSE(at(20, 10, -2, -2));
        EXPECT_TRUE(at(60, 40, -2, -2));
        EXPECT_FALSE(at(60, 40, 1, 1));
        EXPECT_TRUE(at(60, 10, -2, 1));
        EXPECT_FALSE(at(60, 10, 1, 1));
        EXPECT_TRUE(at(20, 40, 1, -2));
        EXPECT_FALSE(at(20, 40, 1, 1));
    }
}

TEST(TRPPage, DrawsTextLinesAndImages) {
    TRPPage page(Small, QPageLayout::Portrait);
    page.SetFont(TRPFont{"Sans Serif", 20, 700, false});
    page.TextOut(10, 40, "MMMM");
    page.SetPen(0xff000000, 2);
    page.Line(0, 80, 200, 80);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    page.Image(QRectF(150, 10, 40, 40), red);

    // The target is twice the page, so page coordinates double. The line at y 80 falls on row 160,
    // and row 166 is 3 points below it, beyond half the pen's width of 2. The image covers x 300
    // to 380 and y 20 to 100, with its centre at (340, 60).
    const QImage image = Render(page, QSize(400, 200), QRectF(0, 0, 400, 200));
    int dark = 0;
    for (int y = 40; y < 80; ++y) {
        for (int x = 20; x < 140; ++x) {
            dark += Dark(image, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 200) << "the text run left no ink";
    EXPECT_TRUE(Dark(image, 200, 160));
    EXPECT_FALSE(Dark(image, 200, 166));
    EXPECT_EQ(image.pixel(340, 60), qRgb(255, 0, 0));
}

// Nothing outside the clip is drawn or even decoded.
TEST(TRPPage, SkipsItemsOutsideTheClip) {
    TRPPage page(Small, QPageLayout::Portrait);
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    page.Image(QRectF(150, 50, 40, 40), blue);
    // A reference and not a copy, so that decoded shows what each Render below has done to the
    // recorded item.
    const auto& image = std::get<TRPImageItem>(page.Items().front());

    Render(page, QSize(200, 100), QRectF(0, 0, 200, 100), 1, QRectF(0, 0, 100, 100));
    EXPECT_FALSE(image.decoded) << "an image outside the clip was decoded";
    const QImage shown =
        Render(page, QSize(200, 100), QRectF(0, 0, 200, 100), 1, QRectF(100, 0, 100, 100));
    ASSERT_TRUE(image.decoded);
    EXPECT_EQ(shown.pixel(170, 70), qRgb(0, 0, 255));
}

TEST(TRPPage, KnowsEveryPaperSizeInBothOrientations) {
    // Relies on Qt numbering its paper sizes without gaps from 0. Custom is left out because the
    // id alone gives no dimensions.
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        const auto sizeId = static_cast<QPageSize::PageSizeId>(id);
        if (sizeId == QPageSize::Custom) {
            continue;
        }
        SCOPED_TRACE(QPageSize::name(sizeId).toStdString());
        const QSizeF points = QPageSize(sizeId).size(QPageSize::Point);
        const TRPPage portrait(QPageSize(sizeId), QPageLayout::Portrait);
        const TRPPage landscape(QPageSize(sizeId), QPageLayout::Landscape);
        EXPECT_EQ(portrait.SizePoints(), points);
        // Landscape swaps the sides reported in points, but PageSize still names the same paper.
        EXPECT_EQ(landscape.SizePoints(), points.transposed());
        EXPECT_EQ(landscape.PageSize().id(), sizeId);
    }
    const TRPPage custom(
        QPageSize(QSizeF(123.5, 456.25), QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Landscape);
    EXPECT_EQ(custom.SizePoints(), QSizeF(456.25, 123.5));
    EXPECT_THROW(TRPPage(QPageSize(QSizeF(20000, 10), QPageSize::Point), QPageLayout::Portrait),
                 platform::Exception);
    EXPECT_THROW(TRPPage(QPageSize(), QPageLayout::Portrait), platform::Exception);
}

// What no page may hold is refused when it is recorded, so every page can be saved and read.
TEST(TRPPage, RefusesValuesOutOfBounds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QImage huge(1, 1, QImage::Format_RGB32);
    QByteArray hugeHeader = Png(huge);
    // In a PNG the width starts at byte 16, highest byte first, so a width of 1 becomes
    // 0x7f000001, or 2130706433. The data stays tiny, which means the limit must be applied to the
    // size the header declares.
    hugeHeader[16] = 0x7f; // width far beyond the limit

    const std::vector<std::pair<const char*, std::function<void(TRPPage&)>>> cases = {
        {"invalid UTF-8", [](TRPPage& p) { p.TextOut(1, 1, "caf\xe9"); }},
        {"overlong UTF-8", [](TRPPage& p) { p.TextOut(1, 1, "\xc0\xaf"); }},
        {"NaN position", [nan](TRPPage& p) { p.TextOut(nan, 1, "x"); }},
        {"far line", [](TRPPage& p) { p.Line(0, 0, 1e9, 0); }},
        {"negative pen", [](TRPPage& p) { p.SetPen(0xff000000, -1); }},
        {"font size 0",
         [](TRPPage& p) {
             p.SetFont(TRPFont{"Serif", 0, 400, false});
         }},
        {"font weight 0",
         [](TRPPage& p) {
             p.SetFont(TRPFont{"Serif", 10, 0, false});
         }},
        {"not a PNG", [](TRPPage& p) { p.Image(QRectF(0, 0, 1, 1), QByteArray("GIF89a")); }},
        {"huge PNG header", [&](TRPPage& p) { p.Image(QRectF(0, 0, 1, 1), hugeHeader); }},
        {"text too long",
         [](TRPPage& p) {
             p.TextOut(1, 1, std::string(reportpack::TRPPageLimits::MaxTextBytes + 1, 'a'));
         }},
    };
    // A new page for each case makes the check for no items meaningful: a refused call must throw
    // before it adds anything.
    for (const auto& [name, record] : cases) {
        SCOPED_TRACE(name);
        TRPPage page;
        EXPECT_THROW(record(page), platform::Exception);
        EXPECT_TRUE(page.Items().empty());
    }
}
