// The preview window's keys, resize and minimise, offscreen over a real report printer of 12
// pages: keys come through the window system, as the keyboard's do.
#include "Application.h"
#include "EventCount.h"
#include "PreviewFixture.h"
#include "TRPPreview.h"

#include <QKeyEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <functional>

using namespace previewtest;
using reportpack::TRPPrinter;

namespace {

// Scroll positions named by where they lie in the view.
constexpr int Lowest = -1;   // the lowest position
constexpr int BarAbove = -2; // a horizontal scroll bar's height above it
constexpr int LowestLess3 = -3;

// How the page lies in the maximised window: taller than the view and as wide ("Pleine
// largeur"), taller and wider with both scroll bars ("100%"), or whole ("Page entière").
enum class View { Tall, TallAndWide, Whole };

class PreviewKeys : public PreviewWindowTest {
protected:
    void SetUp() override { Generate(printer, 12); }

    void Show(View view, int page, int position) {
        Open(&printer);
        window->ShowWithStatus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        Settle();
        QToolButton* zoom = view == View::Tall          ? window->ZoomToWidth
                            : view == View::TallAndWide ? window->Zoom100
                                                        : window->ZoomFit;
        zoom->click();
        window->GoToPage(page);
        const auto& vert = Vert();
        switch (view) {
        case View::Tall:
            ASSERT_FALSE(Horz().Visible());
            ASSERT_GT(vert.Lowest(), 100);
            break;
        case View::TallAndWide:
            ASSERT_TRUE(Horz().Visible());
            ASSERT_GT(vert.Lowest() - Horz().Size(), 100);
            break;
        case View::Whole:
            ASSERT_EQ(vert.Lowest(), 0);
            ASSERT_LE(vert.Range(), window->RPPreview->height() - 4);
            break;
        }
        Vert().SetPosition(Resolve(position));
        ASSERT_EQ(Vert().Position(), Resolve(position));
        window->StatusPanel(1)->setText(QStringLiteral("-"));
    }
    int Resolve(int position) {
        switch (position) {
        case Lowest:
            return Vert().Lowest();
        case BarAbove:
            return Vert().Lowest() - Horz().Size();
        case LowestLess3:
            return Vert().Lowest() - 3;
        default:
            return position;
        }
    }
    reportpack::TRPScrollBar& Vert() { return window->RPPreview->VertScrollBar(); }
    reportpack::TRPScrollBar& Horz() { return window->RPPreview->HorzScrollBar(); }

    TRPPrinter printer;
};

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;

TEST_F(PreviewKeys, KeyTable) {
    // What a key does: a page move rewrites the status line (also where the page stays), a
    // scroll does not.
    enum Effect { Nothing, Scrolls, Moves, Closes, Prints };
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        View view;
        int startPage, startPosition;
        int page, position;
        Effect effect;
    } cases[] = {
        {"Esc", Qt::Key_Escape, None, View::Tall, 3, 0, 3, 0, Closes},
        {"Shift+Esc", Qt::Key_Escape, Shift, View::Tall, 3, 0, 3, 0, Closes},
        {"Ctrl+Alt+Esc", Qt::Key_Escape, Ctrl | Alt, View::Tall, 3, 0, 3, 0, Closes},
        // Page Up: the top of the page, then the page before.
        {"Page Up scrolled down", Qt::Key_PageUp, None, View::Tall, 3, 200, 3, 0, Scrolls},
        {"Page Up at the top", Qt::Key_PageUp, None, View::Tall, 3, 0, 2, 0, Moves},
        {"Page Up at the top of page 1", Qt::Key_PageUp, None, View::Tall, 1, 0, 1, 0, Moves},
        {"Ctrl+Page Up scrolled down", Qt::Key_PageUp, Ctrl, View::Tall, 3, 8, 3, 0, Scrolls},
        // Page Down: to where the bottom of the page meets the bottom of the frame, then the
        // next page.
        {"Page Down from the top", Qt::Key_PageDown, None, View::Tall, 3, 0, 3, Lowest, Scrolls},
        {"Page Down at the bottom", Qt::Key_PageDown, None, View::Tall, 3, Lowest, 4, 0, Moves},
        {"Page Down near the bottom", Qt::Key_PageDown, None, View::Tall, 3, LowestLess3, 3, Lowest,
         Scrolls},
        {"Page Down on the last page's bottom", Qt::Key_PageDown, None, View::Tall, 12, Lowest, 12,
         Lowest, Moves},
        {"Shift+Page Down from the top", Qt::Key_PageDown, Shift, View::Tall, 3, 0, 3, Lowest,
         Scrolls},
        {"Page Down, both bars, from the top", Qt::Key_PageDown, None, View::TallAndWide, 3, 0, 3,
         BarAbove, Scrolls},
        {"Page Down, both bars, a bar above the bottom", Qt::Key_PageDown, None, View::TallAndWide,
         3, BarAbove, 4, 0, Moves},
        {"Page Down, both bars, at the bottom", Qt::Key_PageDown, None, View::TallAndWide, 3,
         Lowest, 4, 0, Moves},
        {"Page Down, whole page", Qt::Key_PageDown, None, View::Whole, 3, 0, 4, 0, Moves},
        {"Page Down, whole last page", Qt::Key_PageDown, None, View::Whole, 12, 0, 12, 0, Moves},
        // Home and End, whatever the modifiers.
        {"End", Qt::Key_End, None, View::Tall, 3, 100, 12, 0, Moves},
        {"Shift+End", Qt::Key_End, Shift, View::Tall, 3, 100, 12, 0, Moves},
        {"Home", Qt::Key_Home, None, View::Tall, 3, 100, 1, 0, Moves},
        {"Ctrl+Home", Qt::Key_Home, Ctrl, View::Tall, 3, 100, 1, 0, Moves},
        {"Home on page 1", Qt::Key_Home, None, View::Tall, 1, 100, 1, 100, Moves},
        // Up and Down by one line of 8 pixels, kept within the page.
        {"Up", Qt::Key_Up, None, View::Tall, 3, 100, 3, 92, Scrolls},
        {"Up near the top", Qt::Key_Up, None, View::Tall, 3, 4, 3, 0, Scrolls},
        {"Up at the top", Qt::Key_Up, None, View::Tall, 3, 0, 3, 0, Scrolls},
        {"Ctrl+Up", Qt::Key_Up, Ctrl, View::Tall, 3, 100, 3, 92, Scrolls},
        {"Down", Qt::Key_Down, None, View::Tall, 3, 100, 3, 108, Scrolls},
        {"Alt+Down", Qt::Key_Down, Alt, View::Tall, 3, 100, 3, 108, Scrolls},
        {"Down near the bottom", Qt::Key_Down, None, View::Tall, 3, LowestLess3, 3, Lowest,
         Scrolls},
        {"Down at the bottom", Qt::Key_Down, None, View::Tall, 3, Lowest, 3, Lowest, Scrolls},
        {"Down, whole page", Qt::Key_Down, None, View::Whole, 3, 0, 3, 0, Scrolls},
        // Left and Right: Ctrl alone goes to an end, every other set one page.
        {"Left", Qt::Key_Left, None, View::Tall, 5, 100, 4, 0, Moves},
        {"Ctrl+Left", Qt::Key_Left, Ctrl, View::Tall, 5, 100, 1, 0, Moves},
        {"Ctrl+Shift+Left", Qt::Key_Left, Ctrl | Shift, View::Tall, 5, 100, 4, 0, Moves},
        {"Ctrl+Alt+Left", Qt::Key_Left, Ctrl | Alt, View::Tall, 5, 100, 4, 0, Moves},
        {"Shift+Left", Qt::Key_Left, Shift, View::Tall, 5, 100, 4, 0, Moves},
        {"Alt+Left", Qt::Key_Left, Alt, View::Tall, 5, 100, 4, 0, Moves},
        {"Left on page 1", Qt::Key_Left, None, View::Tall, 1, 100, 1, 100, Moves},
        {"Ctrl+keypad Left", Qt::Key_Left, Ctrl | Qt::KeypadModifier, View::Tall, 5, 100, 1, 0,
         Moves},
        {"Right", Qt::Key_Right, None, View::Tall, 5, 100, 6, 0, Moves},
        {"Ctrl+Right", Qt::Key_Right, Ctrl, View::Tall, 5, 100, 12, 0, Moves},
        {"Ctrl+Shift+Right", Qt::Key_Right, Ctrl | Shift, View::Tall, 5, 100, 6, 0, Moves},
        {"Shift+Right", Qt::Key_Right, Shift, View::Tall, 5, 100, 6, 0, Moves},
        {"Alt+Right", Qt::Key_Right, Alt, View::Tall, 5, 100, 6, 0, Moves},
        {"Meta+Right", Qt::Key_Right, Qt::MetaModifier, View::Tall, 5, 100, 6, 0, Moves},
        {"Right on the last page", Qt::Key_Right, None, View::Tall, 12, 100, 12, 100, Moves},
        // P prints with Ctrl alone.
        {"Ctrl+P", Qt::Key_P, Ctrl, View::Tall, 3, 100, 3, 100, Prints},
        {"P", Qt::Key_P, None, View::Tall, 3, 100, 3, 100, Nothing},
        {"Shift+P", Qt::Key_P, Shift, View::Tall, 3, 100, 3, 100, Nothing},
        {"Ctrl+Shift+P", Qt::Key_P, Ctrl | Shift, View::Tall, 3, 100, 3, 100, Nothing},
        {"Ctrl+Alt+P", Qt::Key_P, Ctrl | Alt, View::Tall, 3, 100, 3, 100, Nothing},
        // Every other key does nothing.
        {"Space", Qt::Key_Space, None, View::Tall, 3, 100, 3, 100, Nothing},
        {"Tab", Qt::Key_Tab, None, View::Tall, 3, 100, 3, 100, Nothing},
        {"Return", Qt::Key_Return, None, View::Tall, 3, 100, 3, 100, Nothing},
        {"Insert", Qt::Key_Insert, None, View::Tall, 3, 100, 3, 100, Nothing},
        {"Ctrl+A", Qt::Key_A, Ctrl, View::Tall, 3, 100, 3, 100, Nothing},
        {"F5", Qt::Key_F5, None, View::Tall, 3, 100, 3, 100, Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.view, c.startPage, c.startPosition);
        if (HasFatalFailure()) {
            return;
        }
        const QSignalSpy prints(window->Print, &QToolButton::clicked);
        const testsupport::EventCount reached(
            window->RPPreview, QEvent::KeyPress,
            [&](const QEvent& e) { return static_cast<const QKeyEvent&>(e).key() == c.key; });
        const int expected = Resolve(c.position);
        QTest::keyClick(window->windowHandle(), c.key, c.modifiers);
        // The control with the focus gets the key whatever the window made of it.
        EXPECT_EQ(reached.count, 1);
        EXPECT_EQ(prints.count(), c.effect == Prints ? 1 : 0);
        if (c.effect == Closes) {
            EXPECT_TRUE(window.isNull() || !window->isVisible());
            EXPECT_TRUE(TurnEventLoop([&] { return window.isNull(); }));
            continue;
        }
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->RPPreview->PageNumber(), c.page);
        EXPECT_EQ(Vert().Position(), expected);
        EXPECT_EQ(Panel(1), c.effect == Moves ? "Page " + std::to_string(c.page) + " de 12" : "-");
        delete window.data();
    }
}

// The print button's click reaches its handler also while the button is disabled.
TEST_F(PreviewKeys, CtrlPClicksPrintEvenWhileItIsDisabled) {
    Show(View::Tall, 2, 0);
    window->Print->setEnabled(false);
    const QSignalSpy prints(window->Print, &QToolButton::clicked);
    QTest::keyClick(window->windowHandle(), Qt::Key_P, Ctrl);
    EXPECT_EQ(prints.count(), 1);
}

TEST_F(PreviewKeys, ResizeMaximiseAndRestoreShowTheTopLeftCornerAtTheSameZoom) {
    Show(View::TallAndWide, 4, 200);
    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"restore", [&] { window->showNormal(); }},
        {"resize", [&] { window->resize(600, 450); }},
        {"maximise", [&] { window->showMaximized(); }},
        {"restore again", [&] { window->showNormal(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Vert().SetPosition(200);
        Horz().SetPosition(50);
        ASSERT_EQ(Vert().Position(), 200);
        const QSize before = window->size();
        step.act();
        Settle();
        ASSERT_NE(window->size(), before);
        EXPECT_EQ(window->RPPreview->PageNumber(), 4);
        EXPECT_EQ(window->RPPreview->ZoomMode(), reportpack::TRPZoomMode::Fixed);
        EXPECT_EQ(window->RPPreview->Zoom(), 100);
        EXPECT_EQ(Vert().Position(), 0);
        EXPECT_EQ(Horz().Position(), 0);
    }
}

// The window manager's minimise takes the application's other windows down with the preview;
// its other changes, and the program's own minimise, are the preview's alone.
TEST_F(PreviewKeys, MinimisedByTheWindowManagerTheWholeApplicationGoesDown) {
    QWidget main;
    main.setWindowTitle(QStringLiteral("Exportation d'un fichier FF"));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    Show(View::Tall, 3, 100);
    // As the window system reports what the window manager did.
    window->windowHandle()->setWindowStates(Qt::WindowMinimized);
    EXPECT_TRUE(TurnEventLoop([&] { return main.isMinimized(); }));
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(window->RPPreview->PageNumber(), 3);

    // Restored and maximised again by the window manager: the main window stays down.
    const testsupport::EventCount mainChanges(&main, QEvent::WindowStateChange);
    window->windowHandle()->setWindowStates(Qt::WindowNoState);
    EXPECT_TRUE(TurnEventLoop([&] { return !window->isMinimized(); }));
    window->windowHandle()->setWindowStates(Qt::WindowMaximized);
    EXPECT_TRUE(TurnEventLoop([&] { return window->isMaximized(); }));
    Settle();
    EXPECT_TRUE(main.isMinimized());
    EXPECT_EQ(mainChanges.count, 0);

    // The application already down but for the preview: only the preview goes.
    window->windowHandle()->setWindowStates(Qt::WindowMinimized);
    EXPECT_TRUE(TurnEventLoop([&] { return window->isMinimized(); }));
    Settle();
    EXPECT_EQ(mainChanges.count, 0);

    // The program's own minimise is the preview's alone.
    main.showNormal();
    window->showNormal();
    Settle();
    window->showMinimized();
    Settle();
    EXPECT_TRUE(window->isMinimized());
    EXPECT_FALSE(main.isMinimized());
}

} // namespace
