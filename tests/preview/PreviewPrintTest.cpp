// Printing from the preview window through the throwaway CUPS queue: the print set-up marker
// "print.dlg" beside the executable, the print set-up hook, and the report that decides.
#include "Application.h"
#include "CupsQueue.h"
#include "PreviewFixture.h"
#include "RPPrev.h"
#include "TCustomRPReport.h"
#include "TRPCompositeWinControl.h"
#include "TRPPrinter.h"
#include "TestSupport.h"

#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using previewtest::Generate;
using reportpack::TRPPrinter;
using testsupport::ModalDriver;
using testsupport::PrintedPdf;

namespace {

// "print.dlg" beside the test executable for a scope: nothing, a file (empty or not), or a
// folder of that name. The tests that click Print never run side by side (RESOURCE_LOCK).
class ScopedMarker {
public:
    enum class Kind { None, EmptyFile, File, Folder };

    explicit ScopedMarker(Kind kind = Kind::None) { Set(kind); }
    ~ScopedMarker() { Set(Kind::None); }
    ScopedMarker(const ScopedMarker&) = delete;
    ScopedMarker& operator=(const ScopedMarker&) = delete;

    void Set(Kind kind) {
        std::error_code error;
        fs::remove_all(path_, error);
        switch (kind) {
        case Kind::None:
            break;
        case Kind::EmptyFile:
            testsupport::WriteFile(path_, "");
            break;
        case Kind::File:
            testsupport::WriteFile(path_, "[Printer]\nAsk=1\n");
            break;
        case Kind::Folder:
            fs::create_directory(path_);
            break;
        }
    }

private:
    std::string path_ = testsupport::TestExecutableFolder() + "print.dlg";
};

using Marker = ScopedMarker::Kind;

class PreviewPrint : public testsupport::CupsTest {
protected:
    ~PreviewPrint() override { delete window.data(); }

    // A finished printer of `pages` pages under a title no other test prints, with a print
    // set-up hook that counts its runs, shown in a window.
    void Open(TRPPrinter& printer, int pages, const std::string& name) {
        title = UniqueTitle(name);
        Generate(printer, pages, title);
        printer.OnPrintSetup = [this] { ++setups; };
        window = TRPStandardPreview::CreateForPrinter(&platform::App(), &printer);
        window->ShowWithStatus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        previewtest::Settle();
    }

    void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Every job printed so far under the title. The queue prints its jobs in order: once a
    // witness job sent now has come out, so has every job sent before it.
    std::vector<PrintedPdf> Printed() {
        TRPPrinter witness;
        const std::string witnessTitle = title + " (témoin " + std::to_string(++witnesses) + ")";
        Generate(witness, 1, witnessTitle);
        witness.Print();
        EXPECT_EQ(Jobs(witnessTitle, 1).size(), 1U) << "the witness job never came out";
        return Jobs(title, 0);
    }

    QPointer<TRPStandardPreview> window;
    std::string title;
    int setups = 0;
    int witnesses = 0;
};

} // namespace

// With the marker (empty or not) the hook runs, then the pages print; without it, or with a
// folder of that name, only the pages print.
TEST_F(PreviewPrint, TheMarkerBesideTheExecutableRunsTheHookFirst) {
    struct Case {
        const char* what;
        Marker marker;
        int setups;
    };
    const Case cases[] = {
        {"no marker", Marker::None, 0},
        {"empty marker", Marker::EmptyFile, 1},
        {"marker with contents", Marker::File, 1},
        {"a folder print.dlg", Marker::Folder, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMarker marker(c.marker);
        TRPPrinter printer;
        Open(printer, 3, "Marqueur");
        Click(window->Print);
        EXPECT_EQ(setups, c.setups);
        const std::vector<PrintedPdf> jobs = Printed();
        ASSERT_EQ(jobs.size(), 1U);
        EXPECT_EQ(jobs.front().Pages(), 3);
        EXPECT_NE(jobs.front().Text(3).find("Page 3"), std::string::npos);
        delete window.data();
        setups = 0;
    }
}

// The hook runs before the print: a hook that fails ends the click there, in the default error
// box, and nothing prints.
TEST_F(PreviewPrint, AFailingHookEndsTheClickBeforeThePrint) {
    ScopedMarker marker(Marker::EmptyFile);
    TRPPrinter printer;
    Open(printer, 2, "Crochet en erreur");
    printer.OnPrintSetup = [] { throw std::runtime_error("Imprimante refusée"); };
    {
        ModalDriver driver;
        driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
        Click(window->Print);
        EXPECT_EQ(driver.Texts(), std::vector<std::string>{"Imprimante refusée"});
    }
    printer.OnPrintSetup = [this] { ++setups; };
    Click(window->Print);
    EXPECT_EQ(Printed().size(), 1U) << "only the second click printed";
}

// The marker is looked for at every click: made or removed while the window is open, it counts
// from the next click on.
TEST_F(PreviewPrint, TheMarkerIsLookedForAtEveryClick) {
    ScopedMarker marker;
    TRPPrinter printer;
    Open(printer, 1, "Marqueur changeant");
    std::vector<int> seen;
    for (const Marker kind : {Marker::None, Marker::EmptyFile, Marker::EmptyFile, Marker::None,
                              Marker::Folder, Marker::File}) {
        marker.Set(kind);
        Click(window->Print);
        seen.push_back(setups);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 2, 2, 3}));
    EXPECT_EQ(Printed().size(), 6U);
}

// Print set-up runs the hook alone: no marker test, no print.
TEST_F(PreviewPrint, PrintSetupRunsTheHookAndNothingElse) {
    ScopedMarker marker(Marker::EmptyFile);
    TRPPrinter printer;
    Open(printer, 2, "Paramètres");
    ASSERT_TRUE(window->PrintSetup->isEnabled());
    Click(window->PrintSetup);
    EXPECT_EQ(setups, 1);
    marker.Set(Marker::None);
    Click(window->Print);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(Printed().size(), 1U) << "print set-up printed nothing";
}

// The report the printer works for decides: a report whose own current printer is busy keeps
// it from printing (the hook still runs first); no report, a report at rest and a composite
// report control let it print.
TEST_F(PreviewPrint, AReportStillGeneratingKeepsItsPreviewFromPrinting) {
    ScopedMarker marker(Marker::EmptyFile);
    reportpack::TCustomRPReport report;
    TRPPrinter printer(&report);
    Open(printer, 2, "Rapport occupé");
    TRPPrinter own;
    report.SetReportPrinter(&own);
    own.BeginDoc("En cours");
    Click(window->Print);
    EXPECT_EQ(setups, 1);
    own.EndDoc();
    Click(window->Print);
    EXPECT_EQ(setups, 2);
    EXPECT_EQ(Printed().size(), 1U) << "the click while busy printed nothing";

    reportpack::TRPCompositeWinControl control;
    printer.SetReportComponent(&control);
    Click(window->Print);
    EXPECT_EQ(Printed().size(), 2U);
}

// A printer still generating prints nothing, and says nothing; once finished it prints.
TEST_F(PreviewPrint, APrinterStillGeneratingPrintsNothing) {
    ScopedMarker marker;
    TRPPrinter printer;
    Open(printer, 1, "En cours");
    printer.BeginDoc(title);
    printer.NewPage();
    printer.EndPage();
    previewtest::Settle();
    Click(window->Print); // a message box would fail the test
    printer.NewPage();
    printer.EndDoc();
    previewtest::Settle();
    Click(window->Print);
    const std::vector<PrintedPdf> jobs = Printed();
    ASSERT_EQ(jobs.size(), 1U);
    EXPECT_EQ(jobs.front().Pages(), 2);
}

// Without a printer the print's clear error shows in the default error box.
TEST_F(PreviewPrint, ThePrintersErrorsGoToTheDefaultErrorBox) {
    testsupport::TempDir dir;
    ScopedMarker marker;
    TRPPrinter printer;
    Open(printer, 1, "Nulle part");
    testsupport::ScopedCupsServer nowhere(dir / "nobody.sock", dir.Path().string());
    ModalDriver driver;
    driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
    Click(window->Print);
    EXPECT_EQ(driver.Texts(), std::vector<std::string>{"No printer is installed"});
}
