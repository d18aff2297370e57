#include "CupsQueue.h"

#include "TestSupport.h"

#include <QPrinterInfo>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cups/cups.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// The variable's value, empty when it is not set.
std::string EnvText(const char* name) {
    return Env(name).value_or("");
}

std::string Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

QStringList PageRange(int page) {
    return {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page)};
}

} // namespace

ScopedCupsServer::ScopedCupsServer(const std::string& server, const std::string& root) {
    env_.Set("CUPS_SERVER", server);
    env_.Set("CUPS_SERVERROOT", root);
    cupsSetServer(nullptr);
}

ScopedCupsServer::~ScopedCupsServer() {
    env_.Restore();
    cupsSetServer(nullptr);
}

int PrintedPdf::Pages() const {
    const std::string info = Run(QStringLiteral("pdfinfo"), {QString::fromStdString(path)});
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::string PrintedPdf::Size(int page) const {
    const std::string info =
        Run(QStringLiteral("pdfinfo"), PageRange(page) << QString::fromStdString(path));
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

std::string PrintedPdf::Text(int page) const {
    return Run(QStringLiteral("pdftotext"),
               PageRange(page) << QString::fromStdString(path) << QStringLiteral("-"));
}

void CupsTest::SetUp() {
    if (EnvText("ZIRU_TEST_CUPS_SERVER").empty()) {
        GTEST_SKIP() << "no throwaway CUPS server: run the tests through scripts/test, or "
                        "`scripts/cups-throwaway start DIR` and `source DIR/env` first";
    }
    server_ = std::make_unique<ScopedCupsServer>(EnvText("ZIRU_TEST_CUPS_SERVER"),
                                                 EnvText("ZIRU_TEST_CUPS_ROOT"));
    out_ = EnvText("ZIRU_TEST_CUPS_OUT");
    ASSERT_EQ(QPrinterInfo::defaultPrinter().printerName().toStdString(),
              EnvText("ZIRU_TEST_CUPS_QUEUE"))
        << "the default printer is not the throwaway queue";
}

std::string CupsTest::UniqueTitle(const std::string& name) {
    static int counter = 0;
    return name + " " + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

std::vector<PrintedPdf> CupsTest::Jobs(const std::string& title, std::size_t count) const {
    std::vector<PrintedPdf> found;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        found.clear();
        for (const auto& entry : fs::directory_iterator(out_)) {
            if (entry.path().extension() == ".title" && ReadFile(entry.path().string()) == title) {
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

} // namespace testsupport
