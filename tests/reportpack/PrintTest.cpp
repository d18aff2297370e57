#include "Exception.h"
#include "SampleReport.h"
#include "TRPPrinter.h"
#include "TestSupport.h"

#include <QPrinterInfo>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <cups/cups.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace reportpack;
namespace fs = std::filesystem;

namespace {

// Points libcups (and so Qt) at one server for a scope, forgetting the one it used before.
class ScopedCupsServer {
public:
    ScopedCupsServer(const std::string& server, const std::string& root) {
        Save("CUPS_SERVER");
        Save("CUPS_SERVERROOT");
        ::setenv("CUPS_SERVER", server.c_str(), 1);
        ::setenv("CUPS_SERVERROOT", root.c_str(), 1);
        cupsSetServer(nullptr);
    }
    ~ScopedCupsServer() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        cupsSetServer(nullptr);
    }

private:
    void Save(const char* name) {
        const char* value = std::getenv(name);
        saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// What poppler reads in a printed PDF.
struct PrintedPdf {
    std::string path;
    int Pages() const {
        const std::string info = Run(QStringLiteral("pdfinfo"), {QString::fromStdString(path)});
        const std::size_t at = info.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
    }
    // "W x H" in whole points.
    std::string Size(int page) const {
        const std::string info =
            Run(QStringLiteral("pdfinfo"),
                {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                 QString::number(page), QString::fromStdString(path)});
        const std::string key = "size:";
        const std::size_t at = info.find(key);
        if (at == std::string::npos) {
            return "?";
        }
        double w = 0;
        double h = 0;
        std::sscanf(info.c_str() + at + key.size(), " %lf x %lf", &w, &h);
        return std::to_string(static_cast<int>(w + 0.5)) + " x " +
               std::to_string(static_cast<int>(h + 0.5));
    }
    std::string Text(int page) const {
        return Run(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), QString::fromStdString(path), QStringLiteral("-")});
    }
};

// The printing tests print to the throwaway CUPS server that scripts/test starts
// (scripts/cups-throwaway), and to no other.
class CupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (Env("ZIRU_TEST_CUPS_SERVER").empty()) {
            GTEST_SKIP() << "no throwaway CUPS server: run the tests through scripts/test, or "
                            "`scripts/cups-throwaway start DIR` and `source DIR/env` first";
        }
        server_ = std::make_unique<ScopedCupsServer>(Env("ZIRU_TEST_CUPS_SERVER"),
                                                     Env("ZIRU_TEST_CUPS_ROOT"));
        out_ = Env("ZIRU_TEST_CUPS_OUT");
        ASSERT_EQ(QPrinterInfo::defaultPrinter().printerName().toStdString(),
                  Env("ZIRU_TEST_CUPS_QUEUE"))
            << "the default printer is not the throwaway queue";
    }

    // A title no other test process uses, so parallel tests find their own jobs.
    static std::string UniqueTitle(const std::string& name) {
        static int counter = 0;
        return name + " " + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    }

    // The printed files whose job carries `title`, once `count` of them are there.
    std::vector<PrintedPdf> Jobs(const std::string& title, std::size_t count) const {
        std::vector<PrintedPdf> found;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            found.clear();
            for (const auto& entry : fs::directory_iterator(out_)) {
                if (entry.path().extension() == ".title" &&
                    testsupport::ReadFile(entry.path().string()) == title) {
                    fs::path pdf = entry.path();
                    found.push_back({pdf.replace_extension(".pdf").string()});
                }
            }
            if (found.size() >= count) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return found;
    }

    std::unique_ptr<ScopedCupsServer> server_;
    std::string out_;
};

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
