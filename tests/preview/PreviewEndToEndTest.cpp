// ziru-preview from end to end, as a user goes: a live sample report saved through the save
// dialog, the window closed; the file opened again shows the same pages, and printing it
// gives them all on the CUPS queue.
#include "CupsQueue.h"
#include "FileDialogDriver.h"
#include "PreviewCommand.h"
#include "RPPrev.h"
#include "TRPPreview.h"
#include "TRPPrinter.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using testsupport::PrintedPdf;

namespace {

// The preview window ziru-preview opened, once its report is whole and shown.
TRPStandardPreview* ReadyWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<TRPStandardPreview*>(widget);
        if (window != nullptr && window->isVisible() &&
            window->RPPreview->ReportPrinter()->Finished() && window->RPPreview->HasPicture() &&
            window->PrintSetup->isEnabled()) {
            return window;
        }
    }
    return nullptr;
}

// Runs ziru-preview on `arguments` and hands its window, once ready, to `use`, which ends by
// closing it. Answers the run's exit code.
int RunWith(const std::vector<std::string>& arguments,
            const std::function<void(TRPStandardPreview&)>& use) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (TRPStandardPreview* window = ReadyWindow()) {
            poll.stop();
            use(*window);
        }
    });
    poll.start(20);
    std::ostringstream errors;
    const int code = tools::PreviewCommand::Run(tools::PreviewCommand::Parse(arguments), errors);
    EXPECT_EQ(errors.str(), "");
    EXPECT_FALSE(poll.isActive()) << "the window never became ready";
    return code;
}

// The status line, the caption, then each page's paper and texts.
std::vector<std::string> PageStatusAndTexts(TRPStandardPreview& window) {
    std::vector<std::string> seen{window.StatusPanel(1)->text().toStdString(),
                                  window.windowTitle().toStdString()};
    const reportpack::TRPPrinter& printer = *window.RPPreview->ReportPrinter();
    for (int number = 1; number <= printer.PageCount(); ++number) {
        const reportpack::TRPPage& page = *printer.Page(number);
        std::string line = page.PageSize().key().toStdString();
        for (const reportpack::TRPItem& item : page.Items()) {
            if (const auto* text = std::get_if<reportpack::TRPTextItem>(&item)) {
                line += "|" + text->text;
            }
        }
        seen.push_back(line);
    }
    return seen;
}

class ZiruPreviewEndToEnd : public testsupport::CupsTest {};

} // namespace

TEST_F(ZiruPreviewEndToEnd, SaveCloseOpenAgainAndPrint) {
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir here(dir.Path());
    const std::string title = "Rapport d'exemple";
    std::set<std::string> before;
    for (const PrintedPdf& pdf : Jobs(title, 0)) {
        before.insert(pdf.path);
    }

    std::vector<std::string> live;
    EXPECT_EQ(RunWith({"--sample", "12"},
                      [&](TRPStandardPreview& window) {
                          live = PageStatusAndTexts(window);
                          testsupport::ModalDriver driver;
                          driver.Expect(testsupport::ChooseFile("essai"));
                          QTest::mouseClick(window.SaveReport, Qt::LeftButton);
                          QTest::mouseClick(window.ExitButton, Qt::LeftButton);
                      }),
              0);
    ASSERT_TRUE(fs::exists(dir.Path() / "essai.RPF"));

    std::vector<std::string> loaded;
    EXPECT_EQ(RunWith({"essai.RPF"},
                      [&](TRPStandardPreview& window) {
                          loaded = PageStatusAndTexts(window);
                          QTest::mouseClick(window.Print, Qt::LeftButton);
                          window.close();
                      }),
              0);
    ASSERT_EQ(live.size(), 14U);
    EXPECT_EQ(live[0], "Page 1 de 12");
    EXPECT_EQ(loaded, live) << "the same pages, title and status";

    std::vector<PrintedPdf> printed;
    for (const PrintedPdf& pdf : Jobs(title, before.size() + 1)) {
        if (before.count(pdf.path) == 0) {
            printed.push_back(pdf);
        }
    }
    ASSERT_EQ(printed.size(), 1U);
    EXPECT_EQ(printed.front().Pages(), 12);
    for (int page : {1, 12}) {
        EXPECT_NE(printed.front().Text(page).find("Page " + std::to_string(page)),
                  std::string::npos)
            << printed.front().Text(page);
    }
}
