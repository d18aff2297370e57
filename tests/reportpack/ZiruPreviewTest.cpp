// ziru-preview: its command line, and the preview window it opens on a live sample or a report
// file.
#include "Exception.h"
#include "PreviewCommand.h"
#include "RPPrev.h"
#include "ReportPages.h"
#include "TRPPreview.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sstream>

using namespace reportpack;
using tools::PreviewCommand;
using tools::PreviewRequest;

namespace {

// The page view of the one top-level window ziru-preview opens, once it holds a picture.
TRPPreview* OpenedView() {
    // Passes over hidden windows, so a window that was closed but not yet destroyed gives null.
    // The live sample test relies on this for its last check.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* view = window->findChild<TRPPreview*>(); view != nullptr && window->isVisible()) {
            return view;
        }
    }
    return nullptr;
}

// RunAndClose fills this by position, so the order of the fields must match its list. A pageCount
// still at -1 means that nothing was noted, which differs from a report of 0 pages.
struct Looked {
    QString caption;
    int pageCount = -1;
    int pageNumber = 0;
    int zoom = 0;
    bool tracking = false;
    bool previewWindow = false;
    std::string pageStatus;
    bool printSetup = false;
    bool print = false;
};

// Runs the request; once its page view shows a finished printer, notes what it shows and
// closes its window as a user would.
int RunAndClose(const PreviewRequest& request, Looked& looked, std::string& errors) {
    // PreviewCommand::Run does not return until the window is closed, so the looking and closing
    // must happen inside its event loop, from this timer.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TRPPreview* view = OpenedView();
        // The view can exist before its pages do. Each tick that comes too early just returns, and
        // the next one tries again.
        if (view == nullptr || !view->ReportPrinter()->Finished() || !view->HasPicture()) {
            return;
        }
        auto* window = qobject_cast<TRPStandardPreview*>(view->window());
        // The printer is finished before its queued notices arrive, and the window enables its
        // buttons on the last of them. Reading earlier could catch the buttons still disabled and
        // an old page status.
        if (window != nullptr && !window->PrintSetup->isEnabled()) {
            return; // its last notice is still to come
        }
        looked = {view->window()->windowTitle(),
                  view->ReportPrinter()->PageCount(),
                  view->PageNumber(),
                  view->Zoom(),
                  view->VertScrollBar().Tracking() && view->HorzScrollBar().Tracking(),
                  window != nullptr,
                  window != nullptr ? window->StatusPanel(1)->text().toStdString() : "",
                  window != nullptr && window->PrintSetup->isEnabled(),
                  window != nullptr && window->Print->isEnabled()};
        // Stopped before closing, so that no further tick can look at the closing window or
        // overwrite what was noted.
        poll.stop();
        view->window()->close();
    });
    poll.start(20);
    std::ostringstream stream;
    const int code = PreviewCommand::Run(request, stream);
    errors = stream.str();
    return code;
}

// Returns the text of the refusal, or an empty string when Parse accepts the arguments. An
// accepted command line therefore fails the search for a message in the table of refused ones.
std::string Message(const std::vector<std::string>& arguments) {
    try {
        PreviewCommand::Parse(arguments);
    } catch (const platform::Exception& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST(ZiruPreview, ReadsAFileOrASampleSizeAndRefusesAnythingElse) {
    EXPECT_EQ(PreviewCommand::Parse({"rapport.rpf"}).file, "rapport.rpf");
    const PreviewRequest sample = PreviewCommand::Parse({"--sample", "12"});
    EXPECT_TRUE(sample.sample);
    EXPECT_EQ(sample.samplePages, 12);
    // 0 and 10000 are the two ends of the accepted range; 10001 is refused below with a message of
    // its own.
    EXPECT_EQ(PreviewCommand::Parse({"--sample", "0"}).samplePages, 0);
    EXPECT_EQ(PreviewCommand::Parse({"--sample", "10000"}).samplePages, 10000);
    EXPECT_TRUE(PreviewCommand::Parse({"--help"}).help);

    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    // Only digits count as a number of pages, so signs and an empty argument are refused. The
    // value of twenty nines does not fit in 64 bits and is reported as no number, while 10001 can
    // be read and is reported as too many.
    const Case refused[] = {
        {{}, "un fichier de rapport ou --sample N est attendu"},
        {{"a.rpf", "b.rpf"}, "un seul fichier de rapport"},
        {{"--sample"}, "--sample attend un nombre de pages"},
        {{"--sample", "3", "4"}, "un seul nombre de pages"},
        {{"--sample", "douze"}, "« douze » n'est pas un nombre de pages"},
        {{"--sample", "-1"}, "« -1 » n'est pas un nombre de pages"},
        {{"--sample", "+3"}, "« +3 » n'est pas un nombre de pages"},
        {{"--sample", ""}, "«  » n'est pas un nombre de pages"},
        {{"--sample", "10001"}, "10001 pages, c'est trop (10000 au plus)"},
        {{"--sample", "99999999999999999999"}, "n'est pas un nombre de pages"},
        {{"--zoom"}, "option inconnue « --zoom »"},
    };
    for (const Case& c : refused) {
        // Looks for a part of the message only, so the text around it may change.
        EXPECT_NE(Message(c.arguments).find(c.says), std::string::npos)
            << Message(c.arguments) << " / " << c.says;
    }
}

// The live sample: the preview window shows page 1 at 100 % while the pages come, print set-up
// and print are usable once they have all come, and the run ends when the window is closed.
TEST(ZiruPreview, ShowsALiveSampleReportUntilItsWindowIsClosed) {
    Looked looked;
    std::string errors;
    // The exit code is 0 when the user closes the window, and nothing has been written to the
    // error stream.
    EXPECT_EQ(RunAndClose(PreviewCommand::Parse({"--sample", "12"}), looked, errors), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(looked.caption, QStringLiteral("Rapport d'exemple"));
    EXPECT_EQ(looked.pageCount, 12);
    EXPECT_EQ(looked.pageNumber, 1);
    EXPECT_EQ(looked.zoom, 100);
    EXPECT_TRUE(looked.tracking);
    EXPECT_TRUE(looked.previewWindow);
    EXPECT_EQ(looked.pageStatus, "Page 1 de 12");
    EXPECT_TRUE(looked.printSetup);
    EXPECT_TRUE(looked.print);
    // Run has returned by now, so no visible window with a page view may be left to mislead the
    // next test.
    EXPECT_EQ(OpenedView(), nullptr) << "the window is gone";
}

TEST(ZiruPreview, OpensAReportFile) {
    testsupport::TempDir folder;
    const std::string file = folder / "ventes.rpf";
    {
        // The inner block destroys this printer before the preview starts, so the pages shown can
        // only come from the saved file.
        TRPPrinter printer;
        testsupport::Fill(printer, 3, QPageSize(QPageSize::A5), [](TRPPage& page, int number) {
            testsupport::Mark(page, 72, 72, "Vente " + std::to_string(number));
        });
        printer.Save(file);
    }
    Looked looked;
    std::string errors;
    EXPECT_EQ(RunAndClose(PreviewCommand::Parse({file}), looked, errors), 0);
    EXPECT_EQ(looked.caption, QStringLiteral("Essai"));
    EXPECT_EQ(looked.pageCount, 3);
    EXPECT_EQ(looked.pageNumber, 1);
    EXPECT_EQ(looked.pageStatus, "Page 1 de 3");
    EXPECT_TRUE(looked.printSetup) << "a loaded report is finished";
}

// The program itself: a file it cannot show and a wrong command line end it at once with a
// message that says why, without a window.
TEST(ZiruPreview, EndsWithAClearErrorForABadFileOrArgument) {
    testsupport::TempDir folder;
    const std::string foreign = folder / "notes.rpf";
    // The name has the right extension but the content is plain text, so the refusal has to come
    // from reading the file.
    testsupport::WriteFile(foreign, "Ceci n'est pas un rapport.\n");
    struct Case {
        QStringList arguments;
        int exitCode;
        std::string says;
    };
    // Exit code 1 stands for a file that cannot be shown, and the message names it with its full
    // path. Exit code 2 stands for a wrong command line and comes with the usage text; no
    // arguments at all belongs here too.
    const Case cases[] = {
        {{QString::fromStdString(folder / "absent.rpf")},
         1,
         "Cannot open file " + (folder / "absent.rpf")},
        {{QString::fromStdString(foreign)}, 1, "File " + foreign + " is not a report file"},
        {{QStringLiteral("--sample"), QStringLiteral("x")}, 2, "Usage : ziru-preview"},
        {{}, 2, "Usage : ziru-preview"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        QProcess process;
        // Runs the built program as a process of its own, because its exit code and error stream
        // are what is tested. The build has to define the path as a string literal.
        process.start(QStringLiteral(ZIRU_PREVIEW_EXECUTABLE), c.arguments);
        // If the program opened a window it would go on running, and the test would fail here
        // after 20 seconds.
        ASSERT_TRUE(process.waitForFinished(20000));
        // Checked apart from the exit code, which means nothing after a crash.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        const std::string errors = process.readAllStandardError().toStdString();
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    }
}
