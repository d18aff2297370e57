// Zoom, page moves and the go-to-page prompt of the preview window, offscreen over a real
// report printer of 12 pages.
#include "Application.h"
#include "PreviewFixture.h"
#include "TInputForm.h"
#include "TRPPreview.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

using namespace previewtest;
using reportpack::TRPPrinter;
using reportpack::TRPZoomMode;
using testsupport::ModalDriver;

namespace {

// Opens the preview on a printer that each test fills first, so that the tests can use 12 pages,
// none, or a document still growing. Tests then scroll away from the corner and mark the status
// before a command, which lets them tell a page that was kept from one shown afresh, and a status
// rewritten from one left alone.
class PreviewMoves : public PreviewWindowTest {
protected:
    // The window shown (maximised) on the printer, on page `page`.
    void Show(int page = 1) {
        Open(&printer);
        window->ShowWithStatus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The maximised size must have arrived before a test sets scroll positions, as a later
        // resize would put them back to the corner.
        Settle();
        window->GoToPage(page);
        ASSERT_EQ(window->RPPreview->PageNumber(), page);
    }
    reportpack::TRPScrollBar& Vert() { return window->RPPreview->VertScrollBar(); }
    reportpack::TRPScrollBar& Horz() { return window->RPPreview->HorzScrollBar(); }
    // Marks the page status, so that a test sees it written again.
    void MarkStatus() { window->StatusPanel(1)->setText(QStringLiteral("-")); }

    TRPPrinter printer;
};

// Types `text` over the selected entry, then presses Enter.
ModalDriver::Action Enter(const QString& text) {
    // The text is captured by copy because the action runs later, once the prompt is open.
    return [text](QWidget* prompt) {
        QWidget* edit = prompt->focusWidget();
        if (text.isEmpty()) {
            // keyClicks with an empty text would send no key and leave the old entry in place;
            // Delete removes the selected text.
            QTest::keyClick(edit, Qt::Key_Delete);
        } else {
            QTest::keyClicks(edit, text);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    };
}

TEST_F(PreviewMoves, PageMovesStopAtTheEndsAndAlwaysRewriteTheStatus) {
    Generate(printer, 12);
    // These values index the `buttons` array below, so both must keep the same order.
    enum Button { First, Prev, Next, Last };
    const struct {
        const char* what;
        Button button;
        int startPage;
        int startPosition;
        int page;
        bool kept; // the scroll position stays, else the page shows from its top-left corner
    } cases[] = {
        {"previous on page 1", Prev, 1, 120, 1, true},
        {"next on the last page", Next, 12, 120, 12, true},
        {"first while page 1 is scrolled", First, 1, 120, 1, true},
        {"last on the last page", Last, 12, 120, 12, true},
        {"first from page 7", First, 7, 120, 1, false},
        {"previous from page 5", Prev, 5, 120, 4, false},
        {"next from page 5", Next, 5, 120, 6, false},
        {"last from page 3", Last, 3, 120, 12, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.startPage);
        Vert().SetPosition(c.startPosition);
        Horz().SetPosition(10);
        // Makes sure that both positions were taken, so a zero after the click comes from the page
        // move and not from a view that could not scroll.
        ASSERT_EQ(Horz().Position(), 10);
        ASSERT_EQ(Vert().Position(), c.startPosition);
        MarkStatus();
        QToolButton* buttons[] = {window->FirstPage, window->PreviousPage, window->ToolButton2,
                                  window->LastPage};
        buttons[c.button]->click();
        EXPECT_EQ(window->RPPreview->PageNumber(), c.page);
        // Previous from page 5 shows page 4 from 0; next on page 12 stays there and keeps 120,
        // with 10 across.
        EXPECT_EQ(Vert().Position(), c.kept ? c.startPosition : 0);
        EXPECT_EQ(Horz().Position(), c.kept ? 10 : 0);
        EXPECT_EQ(Panel(1), "Page " + std::to_string(c.page) + " de 12");
        // Show opens a new window for each row, so the old one goes first; the QPointer turns null
        // with it.
        delete window.data();
    }
}

TEST_F(PreviewMoves, AReportWithoutPagesGoesNowhere) {
    Generate(printer, 0);
    Show();
    for (QToolButton* button :
         {window->FirstPage, window->PreviousPage, window->ToolButton2, window->LastPage}) {
        MarkStatus();
        button->click();
        // The page number stays 1 even with no page to show, which is why the status reads "Page 1
        // de 0".
        EXPECT_EQ(window->RPPreview->PageNumber(), 1);
        EXPECT_FALSE(window->RPPreview->HasPicture());
        EXPECT_EQ(Panel(1), "Page 1 de 0");
    }
    ModalDriver driver;
    std::string title;
    // Set up before the click, because the click does not return until the prompt is closed.
    driver.Expect([&](QWidget* prompt) {
        title = prompt->windowTitle().toStdString();
        // 1 lies above the count of 0, and the preview still ends on page 1.
        Enter(QStringLiteral("1"))(prompt);
    });
    MarkStatus();
    window->ToolButton3->click();
    EXPECT_EQ(title, "Sélection d'une page de 1 à 0");
    EXPECT_EQ(window->RPPreview->PageNumber(), 1);
    EXPECT_EQ(Panel(1), "Page 1 de 0");
}

TEST_F(PreviewMoves, ThePromptAsksForAPageFromOneToTheCount) {
    Generate(printer, 12);
    Show(5);
    ModalDriver driver;
    // Stays false if the prompt did not open or if a fatal check left the lambda early, since such
    // a check ends the lambda alone and not the test.
    bool seen = false;
    driver.Expect([&](QWidget* modal) {
        auto* prompt = qobject_cast<platform::TInputForm*>(modal);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Sélection d'une page de 1 à 12"));
        EXPECT_EQ(prompt->Prompt->text(), QStringLiteral("Aller à la page >>"));
        EXPECT_EQ(prompt->Edit->text(), QStringLiteral("5"));
        // The whole entry is selected, which is what lets Enter replace "5" by typing "8" instead
        // of making "58".
        EXPECT_EQ(prompt->Edit->selectedText(), QStringLiteral("5"));
        EXPECT_EQ(prompt->focusWidget(), prompt->Edit);
        EXPECT_TRUE(prompt->ButtonOK->isDefault());
        EXPECT_EQ(prompt->CancelButton(), prompt->ButtonCancel);
        seen = true;
        Enter(QStringLiteral("8"))(prompt);
    });
    window->ToolButton3->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(window->RPPreview->PageNumber(), 8);
    EXPECT_EQ(Panel(1), "Page 8 de 12");
}

TEST_F(PreviewMoves, GoToPageEntries) {
    Generate(printer, 12);
    // Digits followed by other characters still count, as in "12abc", and $, 0x or x starts a
    // hexadecimal number: "$A" is 10 and "xBz" is 11. What gives no number from 1 to 12 leads to
    // page 1, not back to page 5. A minus sign matters by what follows: "-5" gives 1 but "-5a"
    // gives 5.
    const struct {
        QString entry;
        int page;
    } cases[] = {
        {QStringLiteral("7"), 7},         {QStringLiteral(" 7"), 7},
        {QStringLiteral("7 "), 7},        {QStringLiteral("12abc"), 12},
        {QStringLiteral("-5a"), 5},       {QStringLiteral("-5"), 1},
        {QStringLiteral("+3"), 3},        {QStringLiteral("0"), 1},
        {QStringLiteral("13"), 1},        {QString(), 1},
        {QStringLiteral("abc"), 1},       {QStringLiteral("- 3"), 1},
        {QStringLiteral("$A"), 10},       {QStringLiteral("0x0C"), 12},
        {QStringLiteral("xBz"), 11},      {QStringLiteral("99999999999"), 1},
        {QStringLiteral("$FFFFFFFF"), 1}, {QStringLiteral("2147483649"), 1},
        {QStringLiteral("5"), 5},
    };
    Show(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        // One window serves all entries, so every round starts again from page 5; otherwise an
        // entry would be judged against the page the previous one left.
        window->GoToPage(5);
        Vert().SetPosition(40);
        MarkStatus();
        {
            ModalDriver driver;
            driver.Expect(Enter(c.entry));
            window->ToolButton3->click();
        }
        EXPECT_EQ(window->RPPreview->PageNumber(), c.page);
        EXPECT_EQ(Panel(1), "Page " + std::to_string(c.page) + " de 12");
        // Page 5 asked for again is the page shown: the view stays where it was.
        EXPECT_EQ(Vert().Position(), c.page == 5 ? 40 : 0);
    }
}

TEST_F(PreviewMoves, ThePromptLeftWithoutOKKeepsThePage) {
    Generate(printer, 12);
    const struct {
        const char* what;
        ModalDriver::Action action;
    } cases[] = {
        {"Annuler",
         [](QWidget* prompt) {
             // Typed before leaving, so that an entry wrongly taken over would show as page 9.
             QTest::keyClicks(prompt->focusWidget(), QStringLiteral("9"));
             testsupport::PressButton(QStringLiteral("Annuler"))(prompt);
         }},
        {"Esc",
         [](QWidget* prompt) {
             QTest::keyClicks(prompt->focusWidget(), QStringLiteral("9"));
             QTest::keyClick(prompt->focusWidget(), Qt::Key_Escape);
         }},
        {"close box",
         [](QWidget* prompt) {
             QTest::keyClicks(prompt->focusWidget(), QStringLiteral("9"));
             // Goes through the native window, as a close from the window system does, and not
             // through a button or a key of the prompt.
             prompt->windowHandle()->close();
         }},
    };
    Show(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vert().SetPosition(40);
        MarkStatus();
        {
            ModalDriver driver;
            driver.Expect(c.action);
            window->ToolButton3->click();
        }
        EXPECT_EQ(window->RPPreview->PageNumber(), 5);
        EXPECT_EQ(Vert().Position(), 40);
        // Even a cancelled prompt writes the status again: the "-" is gone though the page is the
        // same.
        EXPECT_EQ(Panel(1), "Page 5 de 12");
    }
}

// Pages keep coming while the prompt is open: the title gives the count of its opening, the
// number is checked against the count of its closing.
TEST_F(PreviewMoves, ThePromptChecksAgainstTheCountWhenItCloses) {
    // The 12 given here is not the count the prompt uses: with three pages ended, its title says
    // 3. The document is left open so that pages can be added later.
    printer.BeginDoc("En cours", QPageSize(QPageSize::A4), QPageLayout::Portrait, 12);
    for (int page = 1; page <= 3; ++page) {
        printer.NewPage();
        printer.EndPage();
    }
    Show(2);
    ModalDriver driver;
    std::string title;
    driver.Expect([&](QWidget* prompt) {
        title = prompt->windowTitle().toStdString();
        // Runs inside the prompt's modal loop and brings the count from 3 to 10 before the answer
        // is given.
        for (int page = 4; page <= 10; ++page) {
            printer.NewPage();
            printer.EndPage();
        }
        Settle();
        // 9 is above the old count and within the new one; checked against 3 it would have led to
        // page 1.
        Enter(QStringLiteral("9"))(prompt);
    });
    window->ToolButton3->click();
    EXPECT_EQ(title, "Sélection d'une page de 1 à 3");
    EXPECT_EQ(window->RPPreview->PageNumber(), 9);
    EXPECT_EQ(Panel(1), "Page 9 de 10");
}

TEST_F(PreviewMoves, ZoomCommandsLeaveThePageAndTheStatusAlone) {
    Generate(printer, 12);
    Show(4);
    const QSize before = window->RPPreview->size();
    const struct {
        const char* what;
        QToolButton* button;
        TRPZoomMode mode;
    } cases[] = {
        {"Page entière", window->ZoomFit, TRPZoomMode::WholePage},
        {"100%", window->Zoom100, TRPZoomMode::Fixed},
        {"Pleine largeur", window->ZoomToWidth, TRPZoomMode::PageWidth},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MarkStatus();
        // A position off the top, so that the zero below shows the zoom command returning to the
        // corner.
        Vert().SetPosition(30);
        c.button->click();
        EXPECT_EQ(window->RPPreview->ZoomMode(), c.mode);
        EXPECT_EQ(window->RPPreview->PageNumber(), 4);
        EXPECT_EQ(Panel(1), "-");
        EXPECT_EQ(Vert().Position(), 0);
        EXPECT_TRUE(c.button->isChecked());
    }
    // Changing the zoom must change the page's scale, not the size of the view widget.
    EXPECT_EQ(window->RPPreview->size(), before);
    window->Zoom100->click();
    EXPECT_EQ(window->RPPreview->Zoom(), 100);
}

// "100%" stays 100 % whatever the size; the fit modes fit again at every size.
TEST_F(PreviewMoves, AResizeRefitsOnlyInTheFitModes) {
    Generate(printer, 12);
    Show(3);
    // Show leaves the window maximised; it has to be normal for the sizes below to apply.
    window->showNormal();
    window->resize(700, 500);
    Settle();
    struct Case {
        const char* what;
        QToolButton* button;
        bool refits;
    };
    // The rows run in order on one window. The last one passes through ZoomFit first, to see that
    // "100%" really ends a fit mode and does not refit at the next resize.
    for (const Case& c :
         {Case{"Page entière", window->ZoomFit, true}, Case{"100%", window->Zoom100, false},
          Case{"Pleine largeur", window->ZoomToWidth, true},
          Case{"100% after Page entière", window->Zoom100, false}}) {
        SCOPED_TRACE(c.what);
        // Matches the row by its text, so the two strings must change together.
        if (std::string(c.what) == "100% after Page entière") {
            window->ZoomFit->click();
        }
        c.button->click();
        const int zoom = window->RPPreview->Zoom();
        window->resize(500, 400);
        Settle();
        EXPECT_EQ(window->RPPreview->Zoom() != zoom, c.refits) << zoom;
        if (!c.refits) {
            EXPECT_EQ(window->RPPreview->Zoom(), 100);
        }
        EXPECT_EQ(window->RPPreview->PageNumber(), 3);
        // Back to the starting size, so that the next row's resize to 500 x 400 is a real change
        // again.
        window->resize(700, 500);
        Settle();
    }
}

// A zoom command lets what waits in the queue run first, on the view as it stands.
TEST_F(PreviewMoves, AZoomCommandHandlesWhatWaitsFirst) {
    Generate(printer, 12);
    Show(2);
    // Starts as the mode the click ends in, so the check for Fixed below can't pass unless the
    // queued call ran.
    TRPZoomMode modeWhenQueuedRan = TRPZoomMode::WholePage;
    int pageWhenQueuedRan = 0;
    // Queued, so it waits until events are handled; nothing in the test does that before the
    // click.
    QMetaObject::invokeMethod(
        window,
        [&] {
            modeWhenQueuedRan = window->RPPreview->ZoomMode();
            window->NextPageClick(window);
            pageWhenQueuedRan = window->RPPreview->PageNumber();
        },
        Qt::QueuedConnection);
    window->ZoomFit->click();
    EXPECT_EQ(modeWhenQueuedRan, TRPZoomMode::Fixed);
    // Read straight after the click with no turn of the event loop between, so page 3 proves that
    // the queued call ran inside the command.
    EXPECT_EQ(pageWhenQueuedRan, 3);
    EXPECT_EQ(window->RPPreview->ZoomMode(), TRPZoomMode::WholePage);
    EXPECT_EQ(window->RPPreview->PageNumber(), 3);
}

// What waits in the queue may free the window (its owner goes) inside a zoom command, or while
// the prompt is open: the command then leaves it be.
TEST_F(PreviewMoves, ACommandOutlivedByItsWindowStops) {
    Generate(printer, 12);
    const std::function<void(TRPStandardPreview*)> commands[] = {
        [](TRPStandardPreview* w) { w->ZoomFit->click(); },
        [](TRPStandardPreview* w) { w->Zoom100->click(); },
        [](TRPStandardPreview* w) { w->ZoomToWidth->click(); },
    };
    for (const auto& command : commands) {
        // An owner of its own instead of the application object, so that the test can destroy the
        // window through it.
        auto owner = std::make_unique<QObject>();
        window = TRPStandardPreview::CreateForPrinter(owner.get(), &printer);
        window->ShowWithStatus();
        // Runs while the command is handling events and deletes the window with the button's click
        // still on the stack. `owner` is captured by reference, which holds because the call runs
        // within this round.
        QMetaObject::invokeMethod(
            window, [&owner] { owner.reset(); }, Qt::QueuedConnection);
        command(window);
        // No event loop turn comes between the command and this check, so the window went during
        // the click itself.
        EXPECT_TRUE(window.isNull());
    }
}

TEST_F(PreviewMoves, TheWindowFreedWhileThePromptIsOpen) {
    Generate(printer, 12);
    auto owner = std::make_unique<QObject>();
    window = TRPStandardPreview::CreateForPrinter(owner.get(), &printer);
    window->ShowWithStatus();
    ModalDriver driver;
    driver.Expect([&](QWidget* prompt) {
        // The window goes while its click handler still waits for the prompt. The prompt is used
        // on the next line, so it has to outlive the window.
        owner.reset();
        Enter(QStringLiteral("7"))(prompt);
    });
    // Returning from this click is part of the test: an accepted 7 comes back to a command whose
    // window no longer exists.
    window->ToolButton3->click();
    EXPECT_TRUE(window.isNull());
}

} // namespace
