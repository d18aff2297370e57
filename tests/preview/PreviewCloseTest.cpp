// Closing the preview window, modeless and modal, by its close box and by its close request:
// one preview-closed notice each time, and the window destroyed once the close is over.
#include "Application.h"
#include "Exception.h"
#include "PreviewFixture.h"
#include "TRPStandardPreviewInterface.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QWindow>

using namespace previewtest;

namespace {

enum class How { CloseBox, CloseRequest };

void Close(QWidget* window, How how) {
    if (how == How::CloseBox) {
        // As the window manager does when its close box is clicked.
        window->windowHandle()->close();
    } else {
        window->close();
    }
}

const char* Name(How how) {
    return how == How::CloseBox ? "close box" : "close request";
}

} // namespace

TEST(PreviewClose, ModelessGivesOneNoticeAndIsDestroyedAfterTheClose) {
    for (const How how : {How::CloseBox, How::CloseRequest}) {
        SCOPED_TRACE(Name(how));
        CountingReport counting;
        Generate(*counting.printer, 3);
        const QPointer<TRPStandardPreview> window =
            TRPStandardPreviewInterface::Show(counting.printer);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(window->StatusPanel(1)->text(), QStringLiteral("Page 1 de 3"));
        Close(window, how);
        EXPECT_EQ(counting.notices, 1);
        EXPECT_EQ(counting.noticeWindow, window.data());
        ASSERT_FALSE(window.isNull()) << "not destroyed inside the close";
        EXPECT_FALSE(window->isVisible());
        // Further close requests before it goes give no further notice.
        Close(window, How::CloseRequest);
        Close(window, How::CloseBox);
        EXPECT_TRUE(TurnEventLoop([&] { return window.isNull(); }));
        EXPECT_EQ(counting.notices, 1);
    }
}

TEST(PreviewClose, ModalGivesOneNoticeAndIsDestroyedAfterTheClose) {
    for (const How how : {How::CloseBox, How::CloseRequest}) {
        SCOPED_TRACE(Name(how));
        CountingReport counting;
        Generate(*counting.printer, 3);
        QPointer<QWidget> shown;
        bool wasModal = false;
        int noticesWhileOpen = -1;
        {
            testsupport::ModalDriver driver;
            driver.Expect([&](QWidget* modal) {
                shown = modal;
                wasModal = modal->isModal() && qobject_cast<TRPStandardPreview*>(modal);
                noticesWhileOpen = counting.notices;
                Close(modal, how);
            });
            TRPStandardPreviewInterface::ShowModal(counting.printer);
        }
        EXPECT_TRUE(wasModal);
        EXPECT_EQ(noticesWhileOpen, 0);
        EXPECT_EQ(counting.notices, 1);
        EXPECT_EQ(counting.noticeWindow, shown.data());
        EXPECT_TRUE(TurnEventLoop([&] { return shown.isNull(); }));
        EXPECT_EQ(counting.notices, 1);
    }
}

// The report destroys its printer on the notice while notices of its generation still wait
// in the queue, some on their way from the printer to the page view: nothing touches the dead
// printer.
TEST(PreviewClose, AReportMayDestroyItsPrinterOnTheNotice) {
    for (const How how : {How::CloseBox, How::CloseRequest}) {
        SCOPED_TRACE(Name(how));
        CountingReport counting;
        counting.destroyPrinterOnNotice = true;
        const QPointer<reportpack::TRPPrinter> printer = counting.printer;
        printer->BeginDoc("En cours", QPageSize(QPageSize::A4), QPageLayout::Portrait, 10);
        const QPointer<TRPStandardPreview> window = TRPStandardPreviewInterface::Show(printer);
        for (int page = 1; page <= 3; ++page) {
            printer->NewPage();
        }
        // The printer sends what it has posted; the page view has not had it yet.
        QCoreApplication::sendPostedEvents(printer);
        printer->NewPage();
        Close(window, how);
        EXPECT_EQ(counting.notices, 1);
        EXPECT_TRUE(printer.isNull());
        EXPECT_TRUE(TurnEventLoop([&] { return window.isNull(); }));
        Settle();
        EXPECT_EQ(counting.notices, 1);
    }
}

// A window owned by the application object and never closed is destroyed with the run's end,
// without a notice; a modal one is hidden when the application terminates.
TEST(PreviewClose, TheApplicationDestroysTheWindowsItStillOwns) {
    CountingReport counting;
    Generate(*counting.printer, 2);
    const QPointer<TRPStandardPreview> modeless =
        TRPStandardPreviewInterface::Show(counting.printer);
    EXPECT_THROW(platform::App().ShowModal(modeless.data()), platform::Exception)
        << "a window already shown cannot be made modal";
    QPointer<QWidget> modal;
    {
        testsupport::ModalDriver driver;
        driver.Expect([&](QWidget* shown) {
            modal = shown;
            platform::App().Terminate();
        });
        TRPStandardPreviewInterface::ShowModal(counting.printer);
    }
    ASSERT_FALSE(modal.isNull());
    EXPECT_FALSE(modal->isVisible());
    // Started while terminating: never shown.
    TRPStandardPreviewInterface::ShowModal(counting.printer);
    EXPECT_EQ(counting.notices, 0);
    const auto windows = QApplication::topLevelWidgets().size();

    platform::App().DestroyOwnedForms();
    EXPECT_TRUE(modeless.isNull());
    EXPECT_TRUE(modal.isNull());
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows - 3);
    EXPECT_EQ(counting.notices, 0);
    platform::App().Initialize();
}

// Owned by another object, the window goes with it.
TEST(PreviewClose, AnOwnerObjectTakesTheWindowWithIt) {
    reportpack::TRPPrinter printer;
    auto owner = std::make_unique<QObject>();
    const QPointer<TRPStandardPreview> window =
        TRPStandardPreview::CreateForPrinter(owner.get(), &printer);
    owner.reset();
    EXPECT_TRUE(window.isNull());
}
