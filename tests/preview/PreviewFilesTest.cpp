// Saving and loading report files from the preview window, and exports through the export
// filters: the real file dialogs answered as a user would, real files, the window offscreen.
#include "Application.h"
#include "FileDialogDriver.h"
#include "PaintRecorder.h"
#include "PreviewFixture.h"
#include "RPPrev.h"
#include "ReportPages.h"
#include "SampleReport.h"
#include "TRPExportFilter.h"
#include "TRPExportFilterLibrary.h"
#include "TRPPreview.h"
#include "TestSupport.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;
using previewtest::Settle;
using reportpack::TRPExportFilter;
using reportpack::TRPExportFilterLibrary;
using reportpack::TRPPrinter;
using testsupport::ChooseFile;
using testsupport::FileDialogLook;
using testsupport::ModalDriver;

namespace {

// A finished printer of `count` A4 pages, page k showing "<label> k".
void Fill(TRPPrinter& printer, int count, const std::string& label, const std::string& title) {
    testsupport::Fill(
        printer, count, QPageSize(QPageSize::A4),
        [&label](reportpack::TRPPage& page, int number) {
            page.SetFont(reportpack::TRPFont{"Sans Serif", 14, 400, false});
            page.TextOut(72, 72, label + " " + std::to_string(number));
            page.TextOut(72, 200, label + " milieu " + std::to_string(number));
        },
        title);
}

// A report file of `count` pages, page k showing "<label> k".
void MakeReportFile(const std::string& fileName, int count, const std::string& label) {
    TRPPrinter printer;
    Fill(printer, count, label, "Fichier " + label);
    printer.Save(fileName);
}

// The page count of a report file, as its loader reads it.
int PagesOf(const std::string& fileName) {
    TRPPrinter printer;
    printer.Load(fileName);
    return printer.PageCount();
}

// An export filter that keeps what it was made for, and counts the filters alive.
class RecordingFilter : public TRPExportFilter {
public:
    RecordingFilter(const std::string& fileName, std::string kind, int& alive)
        : TRPExportFilter(fileName), Kind(std::move(kind)), alive_(alive) {
        ++alive_;
    }
    ~RecordingFilter() override { --alive_; }
    RecordingFilter(const RecordingFilter&) = delete;
    RecordingFilter& operator=(const RecordingFilter&) = delete;

    const std::string Kind;

private:
    int& alive_;
};

// Two export filters registered for a scope, after the report file type.
class ScopedFilters {
public:
    ScopedFilters() {
        TRPExportFilterLibrary& library = TRPExportFilterLibrary::Instance();
        library.Clear();
        library.Register(Kind("PDF"), "PDF file", "pdf");
        library.Register(Kind("Texte"), "Texte", "txt");
    }
    ~ScopedFilters() { TRPExportFilterLibrary::Instance().Clear(); }
    ScopedFilters(const ScopedFilters&) = delete;
    ScopedFilters& operator=(const ScopedFilters&) = delete;

    int alive = 0;
    int made = 0;

private:
    reportpack::TRPExportFilterKind Kind(const std::string& kind) {
        return [this, kind](const std::string& fileName) {
            ++made;
            return std::make_unique<RecordingFilter>(fileName, kind, alive);
        };
    }
};

class PreviewFiles : public previewtest::PreviewWindowTest {
protected:
    void SetUp() override { TRPExportFilterLibrary::Instance().Clear(); }

    void Show(TRPPrinter& shown) {
        Open(&shown);
        window->ShowWithStatus();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        Settle();
    }

    void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Clicks `button`, and answers the dialogs that come with `actions`, in order.
    std::vector<std::string> ClickAndAnswer(QToolButton* button,
                                            std::vector<ModalDriver::Action> actions) {
        ModalDriver driver;
        for (ModalDriver::Action& action : actions) {
            driver.Expect(std::move(action));
        }
        Click(button);
        return driver.Texts();
    }

    // The texts the page view paints as it stands.
    std::vector<QString> Painted() {
        QWidget* viewport = window->RPPreview->viewport();
        testsupport::PaintRecorder recorder(viewport->size());
        viewport->render(&recorder);
        return recorder.Texts();
    }
    bool Shows(const std::string& text) {
        const std::vector<QString> texts = Painted();
        return std::find(texts.begin(), texts.end(), QString::fromStdString(text)) != texts.end();
    }

    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    testsupport::TempDir dir;
    TRPPrinter printer;
};

} // namespace

// The save dialog: its title and the report file type alone; a name typed without an extension
// gets ".RPF", an existing file is replaced without a question, and the file holds the report.
TEST_F(PreviewFiles, SavesTheReportFileUnderTheNameTyped) {
    Fill(printer, 4, "Vente", "Ventes");
    Show(printer);
    testsupport::WriteFile(dir / "essai.RPF", "ancien contenu");
    FileDialogLook look;
    EXPECT_TRUE(ClickAndAnswer(window->SaveReport, {ChooseFile(dir / "essai", 1, &look)}).empty());
    EXPECT_EQ(look.title, "Save report");
    EXPECT_TRUE(look.save);
    EXPECT_EQ(look.types, std::vector<std::string>{"Report file(*.RPF)"});
    EXPECT_EQ(look.fileName, "");
    EXPECT_EQ(Files(), std::vector<std::string>{"essai.RPF"});
    EXPECT_EQ(PagesOf(dir / "essai.RPF"), 4);

    ClickAndAnswer(window->SaveReport, {ChooseFile(dir / "autre.rpf")});
    EXPECT_EQ(Files(), (std::vector<std::string>{"autre.rpf", "essai.RPF"}));
    EXPECT_EQ(testsupport::ReadFile(dir / "autre.rpf"), testsupport::ReadFile(dir / "essai.RPF"));
}

// Cancelled, or on a printer that is not finished, the save writes nothing and says nothing.
TEST_F(PreviewFiles, ACancelledSaveOrAnUnfinishedReportWritesNothing) {
    Fill(printer, 2, "Vente", "Ventes");
    Show(printer);
    EXPECT_TRUE(ClickAndAnswer(window->SaveReport, {testsupport::CancelFileDialog()}).empty());
    printer.BeginDoc("En cours");
    printer.NewPage();
    printer.EndPage();
    Settle();
    EXPECT_TRUE(ClickAndAnswer(window->SaveReport, {ChooseFile(dir / "essai")}).empty());
    EXPECT_TRUE(Files().empty());
}

// With two export filters: file type 1 is the report file, type k hands the export hook a
// filter of the (k - 1)th one, made for the name with that type's extension and freed once the
// hook has returned, also when it fails. Exports write nothing of their own.
TEST_F(PreviewFiles, FileTypesAfterTheFirstHandTheirFilterToTheExportHook) {
    ScopedFilters filters;
    Fill(printer, 2, "Vente", "Ventes");
    Show(printer);
    struct Export {
        std::string kind;
        std::string fileName;
        int aliveDuring;
    };
    std::vector<Export> exports;
    bool fail = false;
    printer.OnExport = [&](TRPExportFilter& filter) {
        const auto& recording = dynamic_cast<RecordingFilter&>(filter);
        exports.push_back({recording.Kind, recording.FileName(), filters.alive});
        if (fail) {
            throw std::runtime_error("Export impossible");
        }
    };

    FileDialogLook look;
    ClickAndAnswer(window->SaveReport, {ChooseFile(dir / "rapport", 1, &look)});
    EXPECT_EQ(look.types, (std::vector<std::string>{"Report file(*.RPF)", "PDF file (*.pdf)",
                                                    "Texte (*.txt)"}));
    EXPECT_EQ(Files(), std::vector<std::string>{"rapport.RPF"});
    EXPECT_TRUE(exports.empty());

    ClickAndAnswer(window->SaveReport, {ChooseFile(dir / "rapport", 2)});
    ClickAndAnswer(window->SaveReport, {ChooseFile(dir / "liste", 3)});
    fail = true;
    const std::vector<std::string> errors =
        ClickAndAnswer(window->SaveReport, {ChooseFile(dir / "refus", 2),
                                            testsupport::PressButton(QStringLiteral("OK"))});
    EXPECT_EQ(errors, std::vector<std::string>{"Export impossible"});

    ASSERT_EQ(exports.size(), 3U);
    EXPECT_EQ(exports[0].kind, "PDF");
    EXPECT_EQ(exports[0].fileName, dir / "rapport.pdf");
    EXPECT_EQ(exports[1].kind, "Texte");
    EXPECT_EQ(exports[1].fileName, dir / "liste.txt");
    EXPECT_EQ(exports[2].kind, "PDF");
    EXPECT_EQ(exports[2].fileName, dir / "refus.pdf");
    for (const Export& e : exports) {
        EXPECT_EQ(e.aliveDuring, 1);
    }
    EXPECT_EQ(filters.made, 3);
    EXPECT_EQ(filters.alive, 0) << "every filter freed";

    // Without an export hook the filter is made and freed, and nothing happens.
    printer.OnExport = nullptr;
    ClickAndAnswer(window->SaveReport, {ChooseFile(dir / "sans", 3)});
    EXPECT_EQ(filters.made, 4);
    EXPECT_EQ(filters.alive, 0);
    EXPECT_EQ(Files(), std::vector<std::string>{"rapport.RPF"});
}

// The open dialog: its title and its one file type. A name that does not exist, or a cancel,
// changes nothing; the message is the plain "File does not exist".
TEST_F(PreviewFiles, ALoadOfAMissingNameOrACancelChangesNothing) {
    Fill(printer, 5, "Vente", "Ventes");
    Show(printer);
    window->RPPreview->SetPageNumber(2);
    window->ShowPageStatus();
    window->PrintSetup->setEnabled(true);
    window->Print->setEnabled(false);
    const auto state = [&] {
        return std::make_tuple(Panel(1), window->RPPreview->PageNumber(), Shows("Vente 2"),
                               window->PrintSetup->isEnabled(), window->Print->isEnabled(),
                               printer.PageCount(), printer.Finished(), printer.Title());
    };
    const auto before = state();

    FileDialogLook look;
    {
        ModalDriver driver;
        driver.Expect(ChooseFile(dir / "absent.RPF", 1, &look));
        driver.Expect(testsupport::PressButton(QStringLiteral("OK")));
        Click(window->LoadReport);
        EXPECT_EQ(driver.Texts(), std::vector<std::string>{"File does not exist"});
        ASSERT_EQ(driver.Seen().size(), 2U);
        EXPECT_EQ(driver.Seen()[1], "platform::TMessageForm: Ziruduverur AV");
    }
    EXPECT_EQ(look.title, "Load report");
    EXPECT_FALSE(look.save);
    EXPECT_EQ(look.types, std::vector<std::string>{"Report file (*.RPF)"});
    EXPECT_EQ(state(), before);

    // A folder is no file: the dialog opens it instead of taking it.
    fs::create_directory(dir.Path() / "dossier.RPF");
    ClickAndAnswer(window->LoadReport, {testsupport::CancelFileDialog()});
    EXPECT_EQ(state(), before);
}

// A good file while page 1 was shown, scrolled down: its first page replaces the picture and the
// scroll position stays; the status line names page 1 of its pages, and the buttons are
// print set-up off, print on, whatever they were.
TEST_F(PreviewFiles, LoadShowsTheFilesFirstPageInPlaceOfPageOne) {
    MakeReportFile(dir / "charge.RPF", 3, "Chargée");
    Fill(printer, 5, "Vente", "Ventes");
    Show(printer);
    ASSERT_TRUE(window->RPPreview->VertScrollBar().Visible());
    window->RPPreview->VertScrollBar().SetPosition(150);
    window->PrintSetup->setEnabled(true);
    window->Print->setEnabled(false);
    ASSERT_TRUE(Shows("Vente milieu 1"));

    EXPECT_TRUE(ClickAndAnswer(window->LoadReport, {ChooseFile(dir / "charge.RPF")}).empty());
    EXPECT_EQ(window->RPPreview->PageNumber(), 1);
    EXPECT_EQ(window->RPPreview->VertScrollBar().Position(), 150);
    EXPECT_TRUE(Shows("Chargée milieu 1"));
    EXPECT_FALSE(Shows("Vente milieu 1"));
    EXPECT_EQ(Panel(1), "Page 1 de 3");
    EXPECT_FALSE(window->PrintSetup->isEnabled());
    EXPECT_TRUE(window->Print->isEnabled());
    EXPECT_TRUE(printer.Finished());
    EXPECT_EQ(printer.Title(), "Fichier Chargée");
    EXPECT_FALSE(printer.OnPrintSetup);
}

// With page 4 shown, page 1 of the file is shown from its top-left corner.
TEST_F(PreviewFiles, LoadWithAnotherPageShownShowsPageOneFromTheTop) {
    MakeReportFile(dir / "charge.RPF", 6, "Chargée");
    Fill(printer, 5, "Vente", "Ventes");
    Show(printer);
    window->RPPreview->SetPageNumber(4);
    window->RPPreview->VertScrollBar().SetPosition(150);
    window->RPPreview->HorzScrollBar().SetPosition(window->RPPreview->HorzScrollBar().Range());

    ClickAndAnswer(window->LoadReport, {ChooseFile(dir / "charge.RPF")});
    EXPECT_EQ(window->RPPreview->PageNumber(), 1);
    EXPECT_EQ(window->RPPreview->VertScrollBar().Position(), 0);
    EXPECT_EQ(window->RPPreview->HorzScrollBar().Position(), 0);
    EXPECT_TRUE(Shows("Chargée 1"));
    EXPECT_EQ(Panel(1), "Page 1 de 6");
}

// A file without pages: the page number stays, no page is shown, the count is 0.
TEST_F(PreviewFiles, LoadOfAFileWithoutPagesKeepsThePageNumber) {
    MakeReportFile(dir / "vide.RPF", 0, "Rien");
    Fill(printer, 5, "Vente", "Ventes");
    Show(printer);
    window->RPPreview->SetPageNumber(3);

    ClickAndAnswer(window->LoadReport, {ChooseFile(dir / "vide.RPF")});
    EXPECT_EQ(window->RPPreview->PageNumber(), 3);
    EXPECT_FALSE(window->RPPreview->HasPicture());
    EXPECT_TRUE(Painted().empty());
    EXPECT_EQ(Panel(1), "Page 3 de 0");
    EXPECT_TRUE(printer.Finished());
}

// A damaged file: the report pack's clear error in the default error box, and a printer that
// holds no report afterwards, on which the page view, the keys and every command stay safe.
TEST_F(PreviewFiles, AfterADamagedFileTheWindowStaysSafe) {
    MakeReportFile(dir / "abime.RPF", 3, "Abîmée");
    std::string bytes = testsupport::ReadFile(dir / "abime.RPF");
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5A);
    testsupport::WriteFile(dir / "abime.RPF", bytes);
    Fill(printer, 5, "Vente", "Ventes");
    Show(printer);
    window->RPPreview->SetPageNumber(2);
    window->ShowPageStatus();

    const std::vector<std::string> errors =
        ClickAndAnswer(window->LoadReport, {ChooseFile(dir / "abime.RPF"),
                                            testsupport::PressButton(QStringLiteral("OK"))});
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0].rfind("File " + (dir / "abime.RPF") + " is damaged (", 0), 0U) << errors[0];
    EXPECT_EQ(printer.PageCount(), 0);
    EXPECT_FALSE(printer.Finished());
    EXPECT_EQ(Panel(1), "Page 2 de 5") << "the window still shows what it showed";

    reportpack::TRPPreview& view = *window->RPPreview;
    for (const int page : {1, 2, 3, 6, 0, -1}) {
        view.SetPageNumber(page);
    }
    view.SetZoom(250);
    view.ZoomPage();
    view.ZoomPageWidth();
    view.RefreshPage();
    view.LayoutPage();
    EXPECT_FALSE(view.HasPicture());
    EXPECT_TRUE(Painted().empty());
    window->resize(640, 480);
    Settle();
    window->grab();
    for (QToolButton* move : {window->FirstPage, window->PreviousPage, window->ToolButton2,
                              window->LastPage, window->ZoomFit, window->Zoom100,
                              window->ZoomToWidth, window->Print, window->PrintSetup}) {
        move->setEnabled(true);
        Click(move);
    }
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home,
                              Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}) {
        QTest::keyClick(window->windowHandle(), key);
    }
    window->ShowPageStatus();
    EXPECT_EQ(Panel(1), "Page " + std::to_string(view.PageNumber()) + " de 0");
    EXPECT_TRUE(ClickAndAnswer(window->SaveReport, {ChooseFile(dir / "copie")}).empty());
    EXPECT_EQ(Files(), std::vector<std::string>{"abime.RPF"}) << "nothing to save";
    Settle();
}

// A load while a report is still generating into the printer cancels the generation: the
// file's pages stay, and what the window shows stays theirs.
TEST_F(PreviewFiles, LoadWhileGeneratingCancelsTheGeneration) {
    MakeReportFile(dir / "charge.RPF", 3, "Chargée");
    reportpack::SampleReport report(400);
    report.PagesPerStep = 1;
    report.Generate();
    TRPPrinter& generating = *report.ReportPrinter();
    Open(&generating);
    window->ShowWithStatus();
    ASSERT_TRUE(previewtest::TurnEventLoop([&] { return generating.PageCount() >= 3; }));
    ASSERT_TRUE(report.Generating());

    ClickAndAnswer(window->LoadReport, {ChooseFile(dir / "charge.RPF")});
    EXPECT_FALSE(report.Generating());
    EXPECT_FALSE(window->PrintSetup->isEnabled());
    Settle();
    EXPECT_EQ(generating.PageCount(), 3);
    EXPECT_TRUE(generating.Finished());
    EXPECT_EQ(Panel(1), "Page 1 de 3");
    EXPECT_TRUE(Shows("Chargée 1"));
}

// "Fermer" closes the window as its close box does: one preview-closed notice, then the window
// is destroyed.
TEST(PreviewExit, FermerClosesTheWindowAsItsCloseBoxDoes) {
    previewtest::CountingReport counting;
    previewtest::Generate(*counting.printer, 2);
    const QPointer<TRPStandardPreview> window =
        TRPStandardPreview::CreateForPrinter(&platform::App(), counting.printer);
    window->ShowWithStatus();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->ExitButton->text(), QStringLiteral("F&ermer"));
    QTest::mouseClick(window->ExitButton, Qt::LeftButton);
    EXPECT_EQ(counting.notices, 1);
    EXPECT_EQ(counting.noticeWindow, window.data());
    EXPECT_TRUE(previewtest::TurnEventLoop([&] { return window.isNull(); }));
    EXPECT_EQ(counting.notices, 1);
}
