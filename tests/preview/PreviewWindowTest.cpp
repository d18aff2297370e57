// The preview window built for a real report printer: its construction, its status line and
// its answers to the page view's notices while a report generates.
#include "Application.h"
#include "Exception.h"
#include "PreviewFixture.h"
#include "SampleReport.h"
#include "TCustomRPReport.h"
#include "TRPPreview.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <climits>

using namespace previewtest;
using reportpack::TFormStyle;
using reportpack::TRPPrinter;

namespace {

class PreviewConstruction : public PreviewWindowTest {};

} // namespace

TEST_F(PreviewConstruction, CaptionIsThePrintersTitleExactly) {
    struct Case {
        std::string title;
        QString caption;
    };
    const Case cases[] = {
        {"", QStringLiteral("Print Preview")},
        {"Rapport d'exemple", QStringLiteral("Rapport d'exemple")},
        {"  Ventes d'été & co  ", QStringLiteral("  Ventes d'été & co  ")},
        {"Brouillon [*] 2024", QStringLiteral("Brouillon [*] 2024")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TRPPrinter printer;
        Generate(printer, 1, c.title);
        Open(&printer);
        window->winId();
        // What the window system shows.
        EXPECT_EQ(window->windowHandle()->title(), c.caption);
        delete window.data();
    }
}

// The window's style and restored size come from the report the printer works for; it opens
// maximised and centred whatever they are.
TEST_F(PreviewConstruction, StyleAndSizeComeFromTheReport) {
    struct Case {
        const char* what;
        bool report;
        TFormStyle style;
        int width, height;
        QSize restored;
        bool onTop;
    };
    const Case cases[] = {
        {"no report", false, TFormStyle::fsNormal, 0, 0, QSize(1160, 844), false},
        {"sizes unset", true, TFormStyle::fsNormal, 500, 500, QSize(500, 500), false},
        {"stay on top", true, TFormStyle::fsStayOnTop, 700, 400, QSize(700, 400), true},
        {"an MDI child", true, TFormStyle::fsMDIChild, 640, 480, QSize(640, 480), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reportpack::TCustomRPReport report;
        TRPPrinter printer(c.report ? &report : nullptr);
        if (c.report) {
            report.PrevFormStyle = c.style;
            if (std::string(c.what) != "sizes unset") {
                report.PreviewWidth = c.width;
                report.PreviewHeight = c.height;
            }
        }
        Open(&printer);
        EXPECT_EQ(window->FormStyle(), c.style);
        EXPECT_EQ(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.onTop);
        EXPECT_TRUE(window->windowState().testFlag(Qt::WindowMaximized));
        EXPECT_EQ(window->size(), c.restored);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(window->isMaximized());
        window->showNormal();
        Settle();
        EXPECT_EQ(window->size(), c.restored);
        delete window.data();
    }
}

TEST_F(PreviewConstruction, OpensOnPageOneAt100PercentWithPageWidthPressed) {
    TRPPrinter printer;
    Generate(printer, 3);
    Open(&printer);
    EXPECT_EQ(window->RPPreview->ReportPrinter(), &printer);
    EXPECT_EQ(window->RPPreview->PageNumber(), 1);
    EXPECT_TRUE(window->RPPreview->HasPicture());
    EXPECT_EQ(window->RPPreview->Zoom(), 100);
    EXPECT_EQ(window->RPPreview->ZoomMode(), reportpack::TRPZoomMode::Fixed);
    EXPECT_TRUE(window->ZoomToWidth->isChecked());
    EXPECT_FALSE(window->ZoomFit->isChecked());
    EXPECT_FALSE(window->Zoom100->isChecked());
    EXPECT_TRUE(window->RPPreview->VertScrollBar().Tracking());
    EXPECT_TRUE(window->RPPreview->HorzScrollBar().Tracking());
    EXPECT_EQ(Panel(0), "0%");
    EXPECT_EQ(Panel(1), "Page");
}

// Print set-up waits for a finished printer; one that finished before the window came gets it
// at once, as no notice will come.
TEST_F(PreviewConstruction, PrintSetupIsUsableAtOnceOnlyForAFinishedPrinter) {
    struct Case {
        const char* state;
        std::function<void(TRPPrinter&)> prepare;
        bool printSetup;
    };
    const Case cases[] = {
        {"ready", [](TRPPrinter&) {}, false},
        {"busy", [](TRPPrinter& p) { p.BeginDoc("En cours"); }, false},
        {"finished", [](TRPPrinter& p) { Generate(p, 2); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        TRPPrinter printer;
        c.prepare(printer);
        Settle(); // its notices are gone before the window comes
        Open(&printer);
        EXPECT_EQ(window->PrintSetup->isEnabled(), c.printSetup);
        EXPECT_TRUE(window->Print->isEnabled());
        delete window.data();
    }
}

TEST_F(PreviewConstruction, WithoutAPrinterNoWindowIsMade) {
    const auto before = QApplication::topLevelWidgets().size();
    EXPECT_THROW(TRPStandardPreview::CreateForPrinter(&platform::App(), nullptr),
                 platform::Exception);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);
}

TEST_F(PreviewConstruction, PageStatusNamesThePageShownAndThePageCount) {
    TRPPrinter printer;
    printer.BeginDoc("Long rapport");
    Open(&printer);
    window->ShowWithStatus();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Panel(1), "Page 1 de 0") << "before the first page";
    for (int page = 1; page <= 12; ++page) {
        printer.NewPage();
    }
    printer.EndDoc();
    Settle();
    window->RPPreview->SetPageNumber(3);
    window->ShowPageStatus();
    EXPECT_EQ(Panel(1), "Page 3 de 12");
}

namespace {

class PreviewNotices : public PreviewWindowTest {
protected:
    // Panel 0 after each progress notice, as the page view gives them.
    std::vector<std::string> Progress(const std::vector<int>& notices) {
        std::vector<std::string> texts;
        for (int progress : notices) {
            Q_EMIT window->RPPreview->OnProgressUpdate(progress);
            texts.push_back(Panel(0));
        }
        return texts;
    }
    TRPPrinter printer;
};

} // namespace

TEST_F(PreviewNotices, ProgressIsWrittenInStepsOfFiveAndEmptiedAtTheEnds) {
    struct Case {
        std::vector<int> notices;
        std::vector<std::string> panel;
    };
    const std::string empty;
    const Case cases[] = {
        {{3, 5, 7, 10}, {"0%", "5%", "5%", "10%"}},
        {{0}, {empty}},
        // 0 leaves the last progress as it was: 14 is not 5 above 10.
        {{10, 0, 14, 15}, {"10%", empty, empty, "15%"}},
        {{100}, {empty}},
        {{97, 100}, {"97%", empty}},
        {{98, 100}, {"98%", empty}},
        {{100, 104, 50, 105, 0, 100}, {empty, empty, empty, "105%", empty, empty}},
        {{60, 40}, {"60%", "60%"}},
        {{-10, INT_MIN}, {"0%", "0%"}},
        {{INT_MAX, INT_MAX, 100}, {"2147483647%", "2147483647%", empty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.notices));
        Open(&printer);
        EXPECT_EQ(Progress(c.notices), c.panel);
        delete window.data();
    }
}

// A live report: panel 0 runs through the generation and is emptied at its end; panel 1 follows
// the pages; Print set-up and Print become usable with the notice that finds it finished.
TEST_F(PreviewNotices, StatusLineFollowsALiveReport) {
    reportpack::SampleReport report(12);
    report.Generate();
    Open(report.ReportPrinter());
    window->ShowWithStatus();
    std::vector<std::string> progress;
    // After each page notice: the status text, the page count, whether the printer was still
    // busy, and the two buttons.
    std::vector<std::tuple<std::string, int, bool, bool, bool>> pages;
    QObject::connect(window->RPPreview, &reportpack::TRPPreview::OnProgressUpdate, window,
                     [&](int) { progress.push_back(Panel(0)); });
    QObject::connect(window->RPPreview, &reportpack::TRPPreview::OnPageAvailable, window, [&](int) {
        const TRPPrinter* live = report.ReportPrinter();
        pages.emplace_back(Panel(1), live->PageCount(), live->Busy(),
                           window->PrintSetup->isEnabled(), window->Print->isEnabled());
    });
    ASSERT_TRUE(TurnEventLoop([&] { return report.ReportPrinter()->Finished(); }));
    Settle();

    const std::string empty;
    EXPECT_EQ(progress, (std::vector<std::string>{"8%", "16%", "25%", "33%", "41%", "50%", "58%",
                                                  "66%", "75%", "83%", "91%", "99%", empty}));
    ASSERT_EQ(pages.size(), 13U);
    int whileBusy = 0;
    for (const auto& [text, count, busy, printSetup, print] : pages) {
        EXPECT_EQ(text, "Page 1 de " + std::to_string(count));
        EXPECT_EQ(printSetup, !busy);
        EXPECT_TRUE(print);
        whileBusy += busy;
    }
    EXPECT_GT(whileBusy, 0);
    EXPECT_EQ(pages.back(), std::make_tuple(std::string("Page 1 de 12"), 12, false, true, true));
}

// Notices that were still queued when the window was asked to close, or when its printer
// went, change nothing.
TEST_F(PreviewNotices, LateNoticesDoNothing) {
    for (const bool printerGoes : {false, true}) {
        SCOPED_TRACE(printerGoes ? "printer destroyed" : "close asked");
        auto* generating = new TRPPrinter;
        generating->BeginDoc("En cours", QPageSize(QPageSize::A4), QPageLayout::Portrait, 4);
        Open(generating);
        window->ShowWithStatus();
        // What the window shows after each notice that still reaches its page view.
        std::vector<std::tuple<std::string, std::string, bool>> seen;
        const auto look = [&] {
            seen.emplace_back(Panel(0), Panel(1), window->PrintSetup->isEnabled());
        };
        QObject::connect(window->RPPreview, &reportpack::TRPPreview::OnProgressUpdate, window,
                         look);
        QObject::connect(window->RPPreview, &reportpack::TRPPreview::OnPageAvailable, window, look);
        // Notices of pages, progress and the end, all still queued.
        for (int page = 1; page <= 4; ++page) {
            generating->NewPage();
        }
        generating->EndDoc();
        // The printer sends what it posted: the page view has it still to come.
        QCoreApplication::sendPostedEvents(generating);
        const QPointer<TRPStandardPreview> open = window.data();
        if (printerGoes) {
            delete generating;
            window->ShowPageStatus();
        } else {
            window->close();
        }
        EXPECT_TRUE(TurnEventLoop([&] { return printerGoes || open.isNull(); }));
        for (const auto& [progress, page, printSetup] : seen) {
            EXPECT_EQ(progress, "0%");
            EXPECT_EQ(page, "Page 1 de 0");
            EXPECT_FALSE(printSetup);
        }
        if (printerGoes) {
            EXPECT_TRUE(seen.empty()) << "the page view drops a dead printer's notices";
            EXPECT_EQ(Panel(1), "Page 1 de 0");
            window->close();
            EXPECT_TRUE(TurnEventLoop([&] { return open.isNull(); }));
        } else {
            EXPECT_EQ(seen.size(), 10U) << "they came, and were let go";
            delete generating;
        }
    }
}
