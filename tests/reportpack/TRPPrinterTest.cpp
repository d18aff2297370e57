/*
 * Drives printers, live reports and the export filter library through their public calls. A
 * generation runs from BeginDoc through NewPage and EndPage for the pages to EndDoc, and Cancel in
 * between drops the pages and returns the printer to Ready. A printer queues its notices for the
 * event loop, so a test has to run Drain before it compares them. A report makes its pages in
 * steps of that same loop, which is why its tests wait for a state after Generate returns. The
 * filter library is a single shared instance, cleared at both ends of its test.
 */
#include "TRPPrinter.h"
#include "Exception.h"
#include "SampleReport.h"
#include "TRPCompositeWinControl.h"
#include "TRPExportFilterLibrary.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <vector>

using namespace reportpack;
using testsupport::Drain;

namespace {

// Every notice a printer delivers, in order, with whether it came from inside a call of the
// test into the printer.
struct Notices {
    struct Notice {
        char kind; // 'P' pages available, 'G' progress
        int value;
        bool insideCall;
    };
    std::vector<Notice> seen;
    // Set by the test around its own calls, not by the printer. A notice that arrives while it is
    // true was sent directly from inside such a call.
    bool inCall = false;

    // The lambdas keep a pointer to this object, and the connections last as long as the printer.
    // The object must therefore stay where it is, and the printer must send nothing once it is
    // gone.
    explicit Notices(TRPPrinter& printer) {
        // Direct connections: the printer itself must hold its notices for the event loop.
        QObject::connect(&printer, &TRPPrinter::PagesAvailable, [this](int n) {
            seen.push_back({'P', n, inCall});
        });
        QObject::connect(&printer, &TRPPrinter::ProgressUpdate, [this](int n) {
            seen.push_back({'G', n, inCall});
        });
    }
    std::vector<int> Values(char kind) const {
        std::vector<int> values;
        for (const Notice& notice : seen) {
            if (notice.kind == kind) {
                values.push_back(notice.value);
            }
        }
        return values;
    }
};

} // namespace

TEST(TRPPrinter, GeneratesPagesThroughItsStates) {
    TRPPrinter printer;
    EXPECT_EQ(printer.State(), TRPPrinterState::Ready);
    EXPECT_EQ(printer.PageCount(), 0);
    // Pages are numbered from 1. A number outside 1 to PageCount gives null and does not throw, as
    // the checks for 0 and 3 below show too.
    EXPECT_EQ(printer.Page(1), nullptr);
    EXPECT_THROW(printer.NewPage(), platform::Exception);

    printer.BeginDoc("Ventes", QPageSize(QPageSize::A5), QPageLayout::Landscape);
    EXPECT_TRUE(printer.Busy());
    EXPECT_EQ(printer.Title(), "Ventes");
    EXPECT_EQ(printer.PaperSize().id(), QPageSize::A5);
    // Without arguments NewPage takes the paper and orientation given to BeginDoc, here A5
    // landscape; the second page overrides both for itself.
    printer.NewPage().TextOut(10, 10, "one");
    EXPECT_EQ(printer.PageCount(), 0) << "an open page is not yet available";
    printer.NewPage(QPageSize(QPageSize::Letter), QPageLayout::Portrait); // ends page 1
    printer.EndPage();
    printer.EndDoc();
    EXPECT_TRUE(printer.Finished());
    ASSERT_EQ(printer.PageCount(), 2);
    EXPECT_EQ(printer.Page(1)->PageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer.Page(1)->Orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.Page(2)->PageSize().id(), QPageSize::Letter);
    EXPECT_EQ(printer.Page(0), nullptr);
    EXPECT_EQ(printer.Page(3), nullptr);

    printer.Cancel(); // not busy: nothing
    EXPECT_EQ(printer.PageCount(), 2);
    printer.BeginDoc("Again");
    printer.NewPage();
    printer.EndPage();
    // Unlike the Cancel above, this one meets a busy printer: the finished page is dropped, and
    // with no document open EndDoc must throw.
    printer.Cancel();
    EXPECT_EQ(printer.State(), TRPPrinterState::Ready);
    EXPECT_EQ(printer.PageCount(), 0);
    EXPECT_THROW(printer.EndDoc(), platform::Exception);
}

// The notices come through the event loop, never from inside the generation calls: pages
// available after each page and once more when finished, progress rising to 100.
TEST(TRPPrinter, DeliversNoticesThroughTheEventLoop) {
    TRPPrinter printer;
    Notices notices(printer);
    notices.inCall = true;
    // The last argument is the expected number of pages, from which progress is worked out: one
    // page of 4 gives 25. Without it there is no progress until the end.
    printer.BeginDoc("Report", QPageSize(QPageSize::A4), QPageLayout::Portrait, 4);
    for (int i = 0; i < 4; ++i) {
        printer.NewPage();
        printer.EndPage();
    }
    printer.EndDoc();
    notices.inCall = false;
    EXPECT_TRUE(notices.seen.empty()) << "a notice was delivered inside the generation call";
    Drain();
    // The count after each page, then 4 once more from EndDoc.
    EXPECT_EQ(notices.Values('P'), (std::vector<int>{1, 2, 3, 4, 4}));
    // After the fourth of 4 pages progress is held at 99, because 100 is kept for EndDoc.
    EXPECT_EQ(notices.Values('G'), (std::vector<int>{25, 50, 75, 99, 100}));
    ASSERT_FALSE(notices.seen.empty());
    EXPECT_EQ(notices.seen.back().kind, 'P') << "the last notice is pages available, once finished";
}

// Notices of a generation that was cancelled or replaced are not delivered, and a printer may
// be destroyed with notices waiting.
TEST(TRPPrinter, DropsNoticesOfAnEndedGeneration) {
    {
        TRPPrinter printer;
        Notices notices(printer);
        printer.BeginDoc("Old", QPageSize(QPageSize::A4), QPageLayout::Portrait, 2);
        printer.NewPage();
        printer.EndPage();
        printer.Cancel();
        printer.BeginDoc("New");
        printer.NewPage();
        // Page 1 is still open here, and EndDoc ends it before finishing the document.
        printer.EndDoc();
        Drain();
        // Both values belong to the new document, one for its page and one for its end. The old
        // one had a page count of 1 and a progress of 50 waiting, so a leftover would show as a
        // third 1 here or as a 50 below.
        EXPECT_EQ(notices.Values('P'), (std::vector<int>{1, 1}));
        EXPECT_EQ(notices.Values('G'), (std::vector<int>{100}));
    }
    auto* printer = new TRPPrinter;
    printer->BeginDoc("Gone");
    printer->NewPage();
    printer->EndDoc();
    delete printer;
    // Runs the event loop after the printer is gone, so that a notice still queued for it would
    // come to light here.
    Drain();
}

// A live report: Generate returns at once, the pages come a few in each step, the notices
// grow to the whole count, progress ends at 100 and one more pages-available follows.
TEST(TRPReport, GeneratesLiveInEventLoopSteps) {
    SampleReport report(10);
    report.Generate();
    TRPPrinter* printer = report.ReportPrinter();
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->ReportComponent(), &report);
    EXPECT_TRUE(printer->Busy());
    EXPECT_EQ(printer->PageCount(), 0) << "Generate made pages before returning";
    EXPECT_EQ(printer->Title(), "Rapport d'exemple");
    // Connected only after Generate, yet no notice is missed: no page exists until the event loop
    // runs.
    Notices notices(*printer);

    // One pass of the event loop must make some pages but not all 10, so that a window stays
    // responsive during a long report.
    QCoreApplication::processEvents();
    EXPECT_GT(printer->PageCount(), 0);
    EXPECT_LT(printer->PageCount(), 10) << "all pages were made in one step";
    ASSERT_TRUE(testsupport::WaitFor([&] { return printer->Finished(); }));
    Drain();
    EXPECT_EQ(printer->PageCount(), 10);
    const std::vector<int> pages = notices.Values('P');
    ASSERT_GE(pages.size(), 2u);
    // Only the order is checked, since the number of pages made in one step is not fixed. The last
    // two values are both 10: the last page, then the finished document.
    EXPECT_TRUE(std::is_sorted(pages.begin(), pages.end()));
    EXPECT_EQ(pages[pages.size() - 2], 10);
    EXPECT_EQ(pages.back(), 10);
    const std::vector<int> progress = notices.Values('G');
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);

    const TRPPage& page = *printer->Page(3);
    EXPECT_EQ(page.PageSize().id(), QPageSize::A4);
    EXPECT_EQ(page.Orientation(), QPageLayout::Portrait);
    bool large = false;
    for (const TRPItem& item : page.Items()) {
        if (const auto* text = std::get_if<TRPTextItem>(&item)) {
            // A text item holds an index into the fonts of its own page, not a font, so it has to
            // be looked up in the same page.
            large = large || (text->text == "Page 3" && page.Fonts()[text->font].size >= 36);
        }
    }
    EXPECT_TRUE(large) << "no \"Page 3\" in large type";
}

TEST(TRPReport, StopsWhenCancelledOrWhenThePageFails) {
    SampleReport report(50);
    EXPECT_EQ(report.PreviewWidth, 500);
    EXPECT_EQ(report.PreviewHeight, 500);
    EXPECT_EQ(report.PrevFormStyle, TFormStyle::fsNormal);
    report.Generate();
    // Lets a first step run so that Cancel meets a generation under way. The Drain after it would
    // run a step still queued, which must not add pages again.
    QCoreApplication::processEvents();
    report.Cancel();
    Drain();
    EXPECT_EQ(report.ReportPrinter()->State(), TRPPrinterState::Ready);
    EXPECT_EQ(report.ReportPrinter()->PageCount(), 0);

    TRPReport failing;
    TRPPrinter printer;
    failing.SetReportPrinter(&printer);
    // Returning true asks for the next page, so only the exception at page 3 ends this report. The
    // pages are left open, and each NewPage ends the one before.
    failing.OnPrintPage = [](TRPPrinter& p, int n) {
        p.NewPage();
        if (n == 3) {
            throw platform::Exception("no more paper");
        }
        return true;
    };
    std::string error;
    // Pages are made from the event loop, after Generate has returned, so the exception cannot
    // reach the caller and is handed to OnError.
    failing.OnError = [&error](const std::exception& e) { error = e.what(); };
    failing.Generate();
    ASSERT_TRUE(testsupport::WaitFor([&] { return !error.empty(); }));
    EXPECT_EQ(error, "no more paper");
    EXPECT_EQ(printer.State(), TRPPrinterState::Ready);
    EXPECT_FALSE(failing.Generating());
}

// The preview-closed notice goes to the report or control the printer works for, which may
// delete the printer; the hooks run only when set.
TEST(TRPPrinter, PassesOnThePreviewClosedNoticeAndRunsItsHooks) {
    QObject window;
    TCustomRPReport report;
    QPointer<TRPPrinter> printer = new TRPPrinter(&report);
    std::vector<QObject*> windows;
    report.OnPreviewClosed = [&windows](TRPPrinter* p, QObject* w) {
        windows.push_back(w);
        delete p;
    };
    // The handler deletes the printer during this call, so PreviewClosed must not touch the
    // printer after the handler returns. The QPointer turning null shows that the deletion
    // happened.
    printer->PreviewClosed(&window);
    EXPECT_EQ(windows, std::vector<QObject*>{&window});
    EXPECT_TRUE(printer.isNull());

    TRPCompositeWinControl control;
    TRPPrinter second(&control);
    int closed = 0;
    control.OnPreviewClosed = [&closed](TRPPrinter*, QObject*) { ++closed; };
    second.PreviewClosed(&window);
    EXPECT_EQ(closed, 1);
    TRPPrinter alone;
    alone.PreviewClosed(&window); // works for nothing: nothing happens

    int setups = 0;
    std::string exported;
    TRPExportFilter filter("/tmp/out.csv");
    // No hook is set yet, so both calls do nothing; setups ends at 1 and not 2.
    alone.PrintSetup();
    alone.Export(filter);
    alone.OnPrintSetup = [&setups] { ++setups; };
    alone.OnExport = [&exported](TRPExportFilter& f) { exported = f.FileName(); };
    alone.PrintSetup();
    alone.Export(filter);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(exported, "/tmp/out.csv");
}

TEST(TRPExportFilterLibrary, ListsFiltersInRegistrationOrder) {
    TRPExportFilterLibrary& library = TRPExportFilterLibrary::Instance();
    // Other code in the same process may have registered filters, which would shift the indexes
    // and lengthen the text compared below.
    library.Clear();
    // The report's own format comes first even when no filter is registered, and it is not counted
    // as an entry.
    EXPECT_EQ(library.SaveDialogFilter(), "Report file(*.RPF)|*.RPF");
    const auto kind = [](const std::string& name) {
        return std::make_unique<TRPExportFilter>(name);
    };
    // Each filter adds a label and a pattern to the dialog text, so this one gives "|Texte
    // (*.txt)|*.txt".
    library.Register(kind, "Texte", "txt");
    library.Register(kind, "Page web", "html");
    EXPECT_EQ(library.Count(), 2);
    EXPECT_EQ(library.SaveDialogFilter(),
              "Report file(*.RPF)|*.RPF|Texte (*.txt)|*.txt|Page web (*.html)|*.html");
    EXPECT_EQ(library.Entry(1).extension, "html");
    // Entries count from 0, and the stored function makes a new filter for the file name it is
    // given. An index equal to Count throws.
    EXPECT_EQ(library.Entry(0).kind("/tmp/a.txt")->FileName(), "/tmp/a.txt");
    EXPECT_THROW(library.Entry(2), std::out_of_range);
    // A filter is found by its description and extension together. The later entries move up, so
    // "Page web" goes from index 1 to 0.
    library.Unregister("Texte", "txt");
    EXPECT_EQ(library.Entry(0).description, "Page web");
    library.Clear();
    EXPECT_EQ(library.Count(), 0);
}
