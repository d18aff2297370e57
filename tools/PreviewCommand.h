#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// What ziru-preview was asked for: a report file, or a live sample report of some pages.
struct PreviewRequest {
    bool help = false;
    std::string file;
    bool sample = false;
    int samplePages = 0;
};

class PreviewCommand {
public:
    static constexpr int MaxSamplePages = 10000;
    static constexpr int ExitFailed = 1;
    static constexpr int ExitUsage = 2;

    static const char* Usage();
    // The arguments after the program's name; throws platform::Exception naming what is wrong.
    static PreviewRequest Parse(const std::vector<std::string>& arguments);
    // Opens the preview window on the request and returns once that window is closed and
    // gone (0), or at once when the report file cannot be read (ExitFailed, the reason written
    // to `errors`). Needs a running QApplication.
    static int Run(const PreviewRequest& request, std::ostream& errors);
};

} // namespace tools
