#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Points libcups (and so Qt) at one server for a scope, forgetting the one it used before.
class ScopedCupsServer {
public:
    ScopedCupsServer(const std::string& server, const std::string& root);
    ~ScopedCupsServer();
    ScopedCupsServer(const ScopedCupsServer&) = delete;
    ScopedCupsServer& operator=(const ScopedCupsServer&) = delete;

private:
    ScopedEnv env_;
};

// What poppler reads in a printed PDF.
struct PrintedPdf {
    std::string path;
    int Pages() const;
    // "W x H" in whole points.
    std::string Size(int page) const;
    std::string Text(int page) const;
};

// The printing tests print to the throwaway CUPS server that scripts/test starts
// (scripts/cups-throwaway), and to no other: without it they are skipped.
class CupsTest : public testing::Test {
protected:
    void SetUp() override;

    // A title no other test process uses, so parallel tests find their own jobs.
    static std::string UniqueTitle(const std::string& name);
    // The printed files whose job carries `title`, once `count` of them are there (or after a
    // minute). The queue prints its jobs in order, so a job sent before the last one found is
    // found too.
    std::vector<PrintedPdf> Jobs(const std::string& title, std::size_t count) const;

    std::unique_ptr<ScopedCupsServer> server_;
    std::string out_;
};

} // namespace testsupport
