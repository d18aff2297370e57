// The page view on real recorded pages, in a real widget (offscreen).
#include "EventCount.h"
#include "PageViewFixture.h"
#include "ReportPages.h"
#include "TestSupport.h"

#include <QEvent>
#include <QFrame>
#include <QScrollBar>
#include <climits>
#include <cmath>

using namespace reportpack;
using pageview::PageViewTest;
using testsupport::Drain;
using testsupport::Fill;
using testsupport::Mark;

namespace {

const QPageSize A4(QPageSize::A4);
// 200 x 100 points: 267 x 133 pixels at 100 %.
const QPageSize Small(QSizeF(200, 100), QPageSize::Point, QString(), QPageSize::ExactMatch);

bool Dark(const QImage& image, QPointF devicePixel) {
    return qGray(image.pixel(devicePixel.toPoint())) < 64;
}

bool White(const QImage& image, QPointF devicePixel) {
    return qGray(image.pixel(devicePixel.toPoint())) > 224;
}

void BlackRectangle(TRPPage& page, int) {
    page.SetNoPen();
    page.SetBrush(0xff000000);
    page.Rectangle(QRectF(20, 10, 40, 30)); // to (60, 40)
}

} // namespace

TEST_F(PageViewTest, HasASunkenTwoPixelFrameAndStepsOfEightPixels) {
    Fill(printer, 1, A4);
    view.SetReportPrinter(&printer);
    Show({600, 500});
    EXPECT_EQ(view.frameWidth(), 2);
    EXPECT_EQ(view.frameShadow(), QFrame::Sunken);
    // A4 at 100 % is wider and taller than the view: both bars, inside the frame.
    ASSERT_TRUE(Vert().Visible() && Horz().Visible());
    EXPECT_EQ(view.viewport()->geometry(),
              QRect(2, 2, 600 - 4 - Vert().Size(), 500 - 4 - Horz().Size()));

    for (TRPScrollBar* bar : {&Vert(), &Horz()}) {
        EXPECT_EQ(bar->Increment(), 8);
        EXPECT_FALSE(bar->Tracking()) << "tracking is the caller's choice, as in the class library";
        bar->SetTracking(true);
        EXPECT_TRUE(bar->Tracking());
        bar->SetIncrement(0);
        EXPECT_EQ(bar->Increment(), 1);
        bar->SetIncrement(40000);
        EXPECT_EQ(bar->Increment(), 32767);
        bar->SetIncrement(8);
    }
    EXPECT_TRUE(view.verticalScrollBar()->hasTracking());
    EXPECT_TRUE(view.horizontalScrollBar()->hasTracking());

    // A step of the bar itself (its arrow) moves the page by the increment.
    view.verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Vert().Position(), 8);
}

// The corners of a recorded rectangle land where the zoom puts them, with the page centred
// when it is smaller than the view.
TEST_F(PageViewTest, ReplaysARecordedPageAtFiftyHundredAndFourHundredPercent) {
    Fill(printer, 1, Small, BlackRectangle);
    view.SetReportPrinter(&printer);
    Show({500, 300});
    for (const int zoom : {50, 100, 400}) {
        SCOPED_TRACE(zoom);
        view.SetZoom(zoom);
        Drain();
        EXPECT_EQ(view.Zoom(), zoom);
        const double scale = 96.0 / 72.0 * zoom / 100.0;
        const QRect picture = view.PictureRect();
        EXPECT_EQ(picture.size(), QSize(std::lround(200 * scale), std::lround(100 * scale)));
        const QImage image = Grab();
        const auto at = [&](double x, double y, double dx, double dy) {
            return QPointF(picture.left() + x * scale + dx, picture.top() + y * scale + dy);
        };
        EXPECT_TRUE(Dark(image, at(20, 10, 1, 1)));
        EXPECT_TRUE(White(image, at(20, 10, -2, -2)));
        EXPECT_TRUE(Dark(image, at(60, 40, -2, -2)));
        EXPECT_TRUE(White(image, at(60, 40, 1, 1)));
        EXPECT_TRUE(Dark(image, at(60, 10, -2, 1)));
        EXPECT_TRUE(White(image, at(60, 10, 1, 1)));
        EXPECT_TRUE(Dark(image, at(20, 40, 1, -2)));
        EXPECT_TRUE(White(image, at(20, 40, -2, 1)));
        if (zoom < 100) {
            // Around the sheet, the view's own background.
            EXPECT_FALSE(White(image, at(0, 0, -3, -3)));
            EXPECT_TRUE(White(image, at(0, 0, 1, 1)));
        }
    }
}

// At 400 % on a device pixel ratio of 2 the edges are as sharp as the device's own pixels:
// the page is drawn at the device's resolution, not scaled up from a picture.
TEST_F(PageViewTest, IsSharpAtFourHundredPercentOnAPixelRatioOfTwo) {
    Fill(printer, 1, Small, BlackRectangle);
    view.SetReportPrinter(&printer);
    Show({500, 300});
    view.SetZoom(400);
    const double scale = 96.0 / 72.0 * 4;
    const QImage image = Grab(2);
    const QPoint origin = view.PictureRect().topLeft();
    for (const QPointF corner : {QPointF(20, 10), QPointF(60, 40)}) {
        const QPointF device = (QPointF(origin) + corner * scale) * 2;
        SCOPED_TRACE(testing::Message() << device.x() << ", " << device.y());
        const bool start = corner.x() == 20;
        // One device pixel on either side of the edge is already the full colour.
        const double inside = start ? 1.5 : -1.5;
        const double outside = start ? -1.5 : 1.5;
        EXPECT_TRUE(Dark(image, device + QPointF(inside, inside)));
        EXPECT_TRUE(White(image, device + QPointF(outside, inside)));
        EXPECT_TRUE(White(image, device + QPointF(inside, outside)));
    }
}

// Only the page shown is painted, and of it only what the view exposes.
TEST_F(PageViewTest, AThousandPagePrinterPaintsOnlyTheVisiblePart) {
    Fill(printer, 1000, A4, [](TRPPage& page, int number) {
        Mark(page, 72, 72, "Haut " + std::to_string(number));
        Mark(page, 72, 800, "Bas " + std::to_string(number));
    });
    view.SetReportPrinter(&printer);
    Show({600, 500});
    EXPECT_EQ(PaintedTexts(), std::vector<QString>{QStringLiteral("Haut 1")});
    view.SetPageNumber(500);
    EXPECT_EQ(PaintedTexts(), std::vector<QString>{QStringLiteral("Haut 500")});
    Vert().SetPosition(Vert().Lowest());
    EXPECT_EQ(PaintedTexts(), std::vector<QString>{QStringLiteral("Bas 500")});
}

// Each setting from page 3, scrolled away from the corner.
TEST_F(PageViewTest, PageNumberShowsOnlyAnotherExistingPage) {
    Fill(printer, 5, A4,
         [](TRPPage& page, int number) { Mark(page, 100, 300, "Page " + std::to_string(number)); });
    view.SetReportPrinter(&printer);
    Show({600, 500});
    struct Case {
        const char* what;
        int number;
        int shown;
        bool scrollKept;
    };
    const Case cases[] = {
        {"0", 0, 3, true},
        {"below 0", INT_MIN, 3, true},
        {"1", 1, 1, false},
        {"the page count", 5, 5, false},
        {"the page count + 1", 6, 3, true},
        {"far above", INT_MAX, 3, true},
        {"the page shown", 3, 3, true},
        {"another page", 4, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.SetPageNumber(3);
        Horz().SetPosition(30);
        Vert().SetPosition(100);
        ASSERT_EQ(view.PageNumber(), 3);
        view.SetPageNumber(c.number);
        EXPECT_EQ(view.PageNumber(), c.shown);
        EXPECT_EQ(Horz().Position(), c.scrollKept ? 30 : 0);
        EXPECT_EQ(Vert().Position(), c.scrollKept ? 100 : 0);
        EXPECT_EQ(PaintedTexts(), std::vector<QString>{QStringLiteral("Page %1").arg(c.shown)});
    }
}

// Without pages nothing is drawn and nothing scrolls; the page number stays 1 whatever is
// asked, until a first page comes.
TEST_F(PageViewTest, APrinterWithoutPagesShowsNothing) {
    TRPPreview alone; // no printer at all
    alone.SetPageNumber(2);
    alone.ZoomPage();
    alone.RefreshPage();
    EXPECT_EQ(alone.PageNumber(), 1);
    EXPECT_FALSE(alone.HasPicture());

    printer.BeginDoc("Vide", A4, QPageLayout::Portrait, 1);
    view.SetReportPrinter(&printer);
    Show({600, 500});
    for (const int number : {0, 1, 2}) {
        view.SetPageNumber(number);
    }
    view.SetZoom(400);
    view.LayoutPage();
    view.RefreshPage();
    EXPECT_EQ(view.PageNumber(), 1);
    EXPECT_FALSE(view.HasPicture());
    EXPECT_EQ(view.Zoom(), 400);
    for (TRPScrollBar* bar : {&Vert(), &Horz()}) {
        EXPECT_FALSE(bar->Visible());
        EXPECT_EQ(bar->Range(), 0);
        bar->SetPosition(50);
        EXPECT_EQ(bar->Position(), 0);
    }
    EXPECT_TRUE(PaintedTexts().empty());

    // Page 1 is generated; asking for the page shown takes it, since its picture is missing.
    Mark(printer.NewPage(), 72, 72, "Premier");
    printer.EndPage();
    view.SetPageNumber(1);
    EXPECT_TRUE(view.HasPicture());
    EXPECT_EQ(PaintedTexts(), std::vector<QString>{QStringLiteral("Premier")});
}

TEST_F(PageViewTest, PositionIsKeptBetweenZeroAndTheLowestPosition) {
    Fill(printer, 1, A4);
    view.SetReportPrinter(&printer);
    Show({600, 500});
    view.SetZoom(400);
    const QRect inner = view.viewport()->rect();
    for (TRPScrollBar* bar : {&Vert(), &Horz()}) {
        const bool vertical = bar == &Vert();
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        const int extent = vertical ? inner.height() : inner.width();
        EXPECT_EQ(bar->Lowest(), bar->Range() - extent);
        for (const int asked : {-1, INT_MIN, 37, bar->Lowest(), bar->Lowest() + 1, INT_MAX}) {
            bar->SetPosition(asked);
            const int expected = std::clamp(asked, 0, bar->Lowest());
            EXPECT_EQ(bar->Position(), expected) << asked;
            // The page moves with it.
            const QRect picture = view.PictureRect();
            EXPECT_EQ(vertical ? picture.top() : picture.left(), -expected);
        }
    }
}

// The lowest position lets the page's bottom meet the view's bottom; a horizontal bar takes
// its height from the view.
TEST_F(PageViewTest, RangeAndLowestPositionOfAPageTallerThanTheView) {
    Fill(printer, 1, A4); // 793 x 1123 at 100 %
    view.SetReportPrinter(&printer);

    Show({900, 500});
    ASSERT_FALSE(Horz().Visible());
    ASSERT_TRUE(Vert().Visible());
    EXPECT_EQ(Vert().Range(), 1123);
    EXPECT_EQ(Vert().Lowest(), 1123 - (500 - 4));
    EXPECT_EQ(Vert().Lowest(), Vert().Range() - view.height() + 4);
    Vert().SetPosition(INT_MAX);
    EXPECT_EQ(view.PictureRect().bottom() + 1, view.viewport()->height());

    view.resize(600, 500);
    Drain();
    ASSERT_TRUE(Horz().Visible());
    EXPECT_EQ(Vert().Range(), 1123);
    EXPECT_EQ(Vert().Lowest(), 1123 - (500 - 4 - Horz().Size()));
    EXPECT_EQ(Horz().Range(), 793);
    EXPECT_EQ(Horz().Lowest(), 793 - (600 - 4 - Vert().Size()));
}

TEST_F(PageViewTest, LayoutCentresASmallPageAndGoesBackToTheTopLeft) {
    Fill(printer, 1, Small);
    view.SetReportPrinter(&printer);
    Show({600, 400}); // room 596 x 396
    EXPECT_EQ(view.PictureRect(), QRect((596 - 267) / 2, (396 - 133) / 2, 267, 133));
    EXPECT_FALSE(Vert().Visible() || Horz().Visible());

    // Wider than the view but not taller: at 0 across, centred down what the bar leaves.
    view.SetZoom(250); // 667 x 333
    ASSERT_TRUE(Horz().Visible());
    ASSERT_FALSE(Vert().Visible());
    EXPECT_EQ(view.PictureRect(), QRect(0, (396 - Horz().Size() - 333) / 2, 667, 333));

    view.SetZoom(400);
    Horz().SetPosition(50);
    Vert().SetPosition(60);
    view.LayoutPage();
    EXPECT_EQ(Horz().Position(), 0);
    EXPECT_EQ(Vert().Position(), 0);
    EXPECT_EQ(view.PictureRect().topLeft(), QPoint(0, 0));
    EXPECT_EQ(view.Zoom(), 400);
    EXPECT_EQ(view.PageNumber(), 1);
}

TEST_F(PageViewTest, FitModesFitAgainOnEveryResizeAndAFixedZoomStays) {
    Fill(printer, 1, A4);
    view.SetReportPrinter(&printer);
    Show({600, 500});

    view.ZoomPage();
    EXPECT_EQ(view.ZoomMode(), TRPZoomMode::WholePage);
    for (const QSize size : {QSize(600, 500), QSize(400, 900), QSize(1000, 700)}) {
        view.resize(size);
        Drain();
        const QSize room = size - QSize(4, 4);
        const QRect picture = view.PictureRect();
        EXPECT_FALSE(Vert().Visible() || Horz().Visible());
        EXPECT_TRUE(QRect(QPoint(0, 0), room).contains(picture));
        EXPECT_TRUE(picture.width() == room.width() || picture.height() == room.height());
    }

    view.ZoomPageWidth();
    Vert().SetPosition(100);
    view.ZoomPageWidth(); // the command goes back to the top
    EXPECT_EQ(Vert().Position(), 0);
    for (const QSize size : {QSize(800, 600), QSize(500, 900)}) {
        view.resize(size);
        Drain();
        EXPECT_EQ(view.PictureRect().width(), view.viewport()->width());
        EXPECT_EQ(view.Zoom(), std::lround(view.viewport()->width() / (595 / 72.0 * 96) * 100));
    }

    view.SetZoom(100);
    view.resize(700, 650);
    Drain();
    EXPECT_EQ(view.Zoom(), 100);
    EXPECT_EQ(view.PictureRect().size(), QSize(793, 1123));
}

// Where fitting the page width makes the vertical bar needed but fitting the width it leaves
// does not, the view settles without the bar, the page as wide as the bar would leave, and
// does not fit again as the bar comes and goes.
TEST_F(PageViewTest, AScrollBarComingWithTheNewZoomDoesNotMakeTheViewFitAgain) {
    Fill(printer, 1, A4);
    view.SetReportPrinter(&printer);
    const int bar = Vert().Size();
    const double at100 = 595 / 72.0 * 96;
    const int wide = 596;                                                   // room across
    const int tall = std::lround((wide - bar) / at100 * 842 / 72 * 96) + 2; // fits only then
    Show({wide + 4, tall + 4});

    testsupport::EventCount counter(view.viewport(), QEvent::Resize);
    int& resizes = counter.count;

    view.ZoomPageWidth();
    Drain();
    const int zoom = view.Zoom();
    EXPECT_FALSE(Vert().Visible());
    EXPECT_EQ(view.PictureRect().width(), wide - bar);
    EXPECT_LE(view.PictureRect().height(), tall);
    EXPECT_EQ(view.viewport()->width(), wide);

    resizes = 0;
    for (int i = 0; i < 20; ++i) {
        Drain();
    }
    EXPECT_EQ(resizes, 0);
    EXPECT_EQ(view.Zoom(), zoom);

    // Across the whole band of heights, each layout agrees with itself: a bar shows exactly
    // when the page is taller than the room it leaves.
    for (int height = tall - 30; height <= tall + 30; ++height) {
        view.resize(wide + 4, height + 4);
        Drain();
        const QRect picture = view.PictureRect();
        EXPECT_EQ(Vert().Visible(), picture.height() > view.viewport()->height()) << height;
        EXPECT_LE(picture.width(), view.viewport()->width()) << height;
    }
}

// The view keeps its own copy of the page shown, so it stays whatever the printer does with
// its pages, until it is refreshed; a refresh keeps the scroll position.
TEST_F(PageViewTest, RefreshTakesThePageAfreshAndKeepsTheScroll) {
    Fill(printer, 2, A4, [](TRPPage& page, int number) {
        Mark(page, 100, 300, "Ancien " + std::to_string(number));
    });
    view.SetReportPrinter(&printer);
    Show({600, 500});
    Horz().SetPosition(20);
    Vert().SetPosition(100);

    Fill(printer, 1, A4, [](TRPPage& page, int) { Mark(page, 100, 300, "Nouveau"); });
    Drain();
    EXPECT_EQ(PaintedTexts(), std::vector<QString>{QStringLiteral("Ancien 1")});
    view.RefreshPage();
    EXPECT_EQ(PaintedTexts(), std::vector<QString>{QStringLiteral("Nouveau")});
    EXPECT_EQ(Horz().Position(), 20);
    EXPECT_EQ(Vert().Position(), 100);

    // A page on other paper is laid out for its own size rather than squeezed into the old
    // place; the scroll position stays as far as the new page allows.
    printer.BeginDoc("Paysage", QPageSize(QPageSize::A5), QPageLayout::Landscape);
    Mark(printer.NewPage(), 100, 300, "Paysage");
    printer.EndDoc();
    view.RefreshPage();
    EXPECT_EQ(view.PictureRect().size(), QSize(793, 560));
    EXPECT_EQ(Horz().Position(), 20);
    EXPECT_EQ(Vert().Position(), std::min(100, Vert().Lowest()));

    printer.BeginDoc("Rien");
    printer.Cancel();
    view.RefreshPage();
    EXPECT_FALSE(view.HasPicture());
    EXPECT_FALSE(Vert().Visible() || Horz().Visible());
    EXPECT_TRUE(PaintedTexts().empty());
}
