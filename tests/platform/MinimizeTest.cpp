// Minimising the whole application.
#include "Application.h"
#include "EventCount.h"

#include <QDialog>
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Covers a normal, a maximised, a dialog, an already minimised and a never shown window in one
// call.
TEST(ApplicationMinimize, EveryWindowOnTheScreenGoesDownTogether) {
    QWidget main;
    main.show();
    QWidget maximised;
    maximised.showMaximized();
    QDialog dialog;
    dialog.show();
    QWidget down;
    down.showMinimized();
    QWidget hidden;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The counters are attached after the show calls, so the state change that showMinimized()
    // makes on down stays out of the totals.
    const testsupport::EventCount mainChanges(&main, QEvent::WindowStateChange);
    const testsupport::EventCount downChanges(&down, QEvent::WindowStateChange);

    platform::App().Minimize();
    EXPECT_TRUE(main.isMinimized());
    EXPECT_TRUE(maximised.isMinimized());
    // Restored, it comes back maximised.
    EXPECT_TRUE(maximised.windowState().testFlag(Qt::WindowMaximized));
    EXPECT_TRUE(dialog.isMinimized());
    EXPECT_TRUE(down.isMinimized());
    EXPECT_EQ(downChanges.count, 0);
    // A never shown window has to be skipped, because showMinimized() on it would also make it
    // visible.
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_FALSE(hidden.isMinimized());
    EXPECT_EQ(mainChanges.count, 1);

    // Already minimised: nothing changes.
    platform::App().Minimize();
    // The count is cumulative: still 1 means the second call sent main no further change.
    EXPECT_EQ(mainChanges.count, 1);
    EXPECT_FALSE(hidden.isVisible());
}

} // namespace
