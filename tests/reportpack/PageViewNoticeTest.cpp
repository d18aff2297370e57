// The page view's side of the printer's notices: what it passes on, when, and what it drops.
#include "PageViewFixture.h"
#include "ReportPages.h"
#include "SampleReport.h"
#include "TestSupport.h"

#include <algorithm>
#include <vector>

using namespace reportpack;
using testsupport::Drain;
using testsupport::Fill;

namespace {

// The notices a page view passes on, with whether they came while a test was inside a call
// into the printer.
struct Seen {
    std::vector<int> pages;
    std::vector<int> progress;
    bool inCall = false;
    bool fromInsideACall = false;

    explicit Seen(TRPPreview& view) {
        QObject::connect(&view, &TRPPreview::OnPageAvailable, [this](int count) {
            pages.push_back(count);
            fromInsideACall |= inCall;
        });
        QObject::connect(&view, &TRPPreview::OnProgressUpdate, [this](int percent) {
            progress.push_back(percent);
            fromInsideACall |= inCall;
        });
    }
};

} // namespace

// A live report: the page view sees the page count grow, progress rise to 100 and one more
// "pages available" once the printer has finished, and shows page 1 as soon as it exists.
TEST(PageViewNotices, ALiveReportShowsItsPagesAsTheyCome) {
    SampleReport report(12);
    report.Generate();
    TRPPrinter* printer = report.ReportPrinter();
    ASSERT_NE(printer, nullptr);
    TRPPreview view;
    view.SetReportPrinter(printer);
    Seen seen(view);
    EXPECT_FALSE(view.HasPicture()) << "Generate returns before the first page is made";

    bool finishedSeen = false;
    QObject::connect(&view, &TRPPreview::OnPageAvailable,
                     [&](int) { finishedSeen |= printer->Finished(); });
    ASSERT_TRUE(testsupport::WaitFor([&] { return finishedSeen; }));
    Drain();

    ASSERT_GE(seen.pages.size(), 3u);
    EXPECT_TRUE(std::is_sorted(seen.pages.begin(), seen.pages.end()));
    EXPECT_LT(seen.pages.front(), 12) << "pages are announced while the report generates";
    EXPECT_EQ(std::count(seen.pages.begin(), seen.pages.end(), 12), 2)
        << "the last page, then once more when finished";
    EXPECT_EQ(seen.pages.back(), 12);
    ASSERT_FALSE(seen.progress.empty());
    EXPECT_TRUE(std::is_sorted(seen.progress.begin(), seen.progress.end()));
    EXPECT_LT(seen.progress.front(), 100);
    EXPECT_EQ(seen.progress.back(), 100);
    EXPECT_TRUE(view.HasPicture());
    EXPECT_EQ(view.PageNumber(), 1);
}

TEST(PageViewNotices, NoneIsDeliveredFromInsideTheGenerationCalls) {
    TRPPrinter printer;
    TRPPreview view;
    view.SetReportPrinter(&printer);
    Seen seen(view);
    seen.inCall = true;
    Fill(printer, 3, QPageSize(QPageSize::A4));
    seen.inCall = false;
    EXPECT_TRUE(seen.pages.empty() && seen.progress.empty());
    EXPECT_FALSE(view.HasPicture()) << "the page view learns of page 1 from the notice";
    Drain();
    EXPECT_FALSE(seen.fromInsideACall);
    EXPECT_EQ(seen.pages, (std::vector<int>{1, 2, 3, 3}));
    EXPECT_EQ(seen.progress.back(), 100);
    EXPECT_TRUE(view.HasPicture());
}

// Notices still waiting when their printer is destroyed, or once another printer is attached,
// are dropped; the page view keeps showing its picture.
TEST(PageViewNotices, NoticesOfAGoneOrFormerPrinterAreDropped) {
    TRPPreview view;
    Seen seen(view);
    {
        auto* printer = new TRPPrinter;
        Fill(*printer, 2, QPageSize(QPageSize::A4));
        view.SetReportPrinter(printer);
        // Notices on their way: the printer's own, and one already passed to the page view.
        Fill(*printer, 1, QPageSize(QPageSize::A4));
        Q_EMIT printer->PagesAvailable(1);
        Q_EMIT printer->ProgressUpdate(50);
        delete printer;
        Drain();
        EXPECT_TRUE(seen.pages.empty() && seen.progress.empty());
        EXPECT_EQ(view.ReportPrinter(), nullptr);
        EXPECT_TRUE(view.HasPicture());
        view.SetPageNumber(2); // no printer: ignored
        EXPECT_EQ(view.PageNumber(), 1);
        view.RefreshPage();
        EXPECT_FALSE(view.HasPicture());
    }

    TRPPrinter former;
    TRPPrinter latter;
    view.SetReportPrinter(&former);
    Q_EMIT former.PagesAvailable(4);
    view.SetReportPrinter(&latter);
    Q_EMIT former.PagesAvailable(5);
    Fill(latter, 1, QPageSize(QPageSize::A4));
    Drain();
    EXPECT_EQ(seen.pages, (std::vector<int>{1, 1}));
}

// A notice already on its way to the page view when the printer ends its generation (a
// cancel, or a report file loaded over it) is dropped, so that nothing downstream acts on
// pages that are gone.
TEST(PageViewNotices, NoticesOfAnEndedGenerationAreDropped) {
    TRPPrinter printer;
    TRPPreview view;
    view.SetReportPrinter(&printer);
    Seen seen(view);

    printer.BeginDoc("Cancelled");
    Q_EMIT printer.PagesAvailable(1);
    Q_EMIT printer.ProgressUpdate(40);
    printer.Cancel();
    Drain();
    EXPECT_TRUE(seen.pages.empty() && seen.progress.empty());

    // The same printer's next generation is passed on as before.
    Fill(printer, 2, QPageSize(QPageSize::A4));
    Drain();
    EXPECT_EQ(seen.pages, (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(seen.progress.back(), 100);
}
