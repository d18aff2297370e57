#include "CupsQueue.h"
#include "Exception.h"
#include "SampleReport.h"
#include "TRPPrinter.h"
#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace reportpack;
namespace fs = std::filesystem;

namespace {

using testsupport::CupsTest;
using testsupport::PrintedPdf;
using testsupport::ScopedCupsServer;

void Page(TRPPrinter& printer, const QPageSize& paper, QPageLayout::Orientation orientation,
          const std::string& text) {
    TRPPage& page = printer.NewPage(paper, orientation);
    page.SetFont(TRPFont{"Sans Serif", 24, 400, false});
    page.TextOut(72, 100, text);
    page.Rectangle(QRectF(36, 36, page.SizePoints().width() - 72, page.SizePoints().height() - 72));
}

} // namespace

// Each page goes to the printer on its own paper, with its texts.
TEST_F(CupsTest, PrintsEachPageOnItsOwnPaper) {
    const std::string title = UniqueTitle("Trois pages");
    TRPPrinter printer;
    printer.BeginDoc(title);
    Page(printer, QPageSize(QPageSize::A4), QPageLayout::Portrait, "Premiere page");
    Page(printer, QPageSize(QPageSize::A5), QPageLayout::Landscape, "Deuxieme page");
    Page(printer, QPageSize(QPageSize::A4), QPageLayout::Portrait, "Troisieme page");
    printer.EndDoc();
    printer.Print();

    const std::vector<PrintedPdf> jobs = Jobs(title, 1);
    ASSERT_EQ(jobs.size(), 1u);
    const PrintedPdf& pdf = jobs.front();
    EXPECT_EQ(pdf.Pages(), 3);
    EXPECT_EQ(pdf.Size(1), "595 x 842");
    EXPECT_EQ(pdf.Size(2), "595 x 420");
    EXPECT_EQ(pdf.Size(3), "595 x 842");
    EXPECT_NE(pdf.Text(1).find("Premiere page"), std::string::npos) << pdf.Text(1);
    EXPECT_NE(pdf.Text(2).find("Deuxieme page"), std::string::npos) << pdf.Text(2);
    EXPECT_NE(pdf.Text(3).find("Troisieme page"), std::string::npos) << pdf.Text(3);
}

// A printer that is not finished prints nothing; a loaded report prints its stored pages.
TEST_F(CupsTest, PrintsOnlyAFinishedReport) {
    testsupport::TempDir dir;
    const std::string title = UniqueTitle("Rapport d'exemple");
    TRPPrinter printer;
    printer.Print(); // ready
    printer.BeginDoc(title);
    SampleReport::DrawPage(printer.NewPage(), 1, 2);
    printer.EndPage();
    printer.Print(); // busy
    SampleReport::DrawPage(printer.NewPage(), 2, 2);
    printer.EndDoc();
    printer.Save(dir / "r.rpf");

    TRPPrinter loaded;
    loaded.Load(dir / "r.rpf");
    loaded.Print();
    // Jobs are printed in order: had the busy printer sent one, it would be here first.
    const std::vector<PrintedPdf> jobs = Jobs(title, 1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs.front().Pages(), 2);
    EXPECT_NE(jobs.front().Text(2).find("Page 2"), std::string::npos);
    EXPECT_NE(jobs.front().Text(2).find("Rapport d'exemple"), std::string::npos);
}

// No printer at all is a clear error, and nothing is written anywhere instead.
TEST(PrintWithoutPrinter, IsAClearError) {
    testsupport::TempDir dir;
    // A scheduler nobody runs: no queue can be found.
    ScopedCupsServer server(dir / "nobody.sock", dir.Path().string());
    testsupport::ScopedCurrentDir here(dir.Path());
    TRPPrinter printer;
    printer.BeginDoc("Nowhere");
    printer.NewPage().TextOut(10, 10, "x");
    printer.EndDoc();
    try {
        printer.Print();
        ADD_FAILURE() << "printed without a printer";
    } catch (const platform::Exception& error) {
        EXPECT_EQ(std::string(error.what()), "No printer is installed");
    }
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}
