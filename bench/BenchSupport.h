#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TFormExport;

namespace bench {

// A private settings and data folder, an ffserver.in naming the server in a private current
// directory, and the offscreen platform: the export window then runs as in the program.
class BenchEnvironment {
public:
    explicit BenchEnvironment(const std::string& serverLine);
    ~BenchEnvironment();
    const std::string& Folder() const { return folder_; }
    std::string DataFolder() const { return folder_ + "/aliases"; }

private:
    std::string folder_;
};

// Exports one table through the export window's own button, as the user would.
class WindowExport {
public:
    WindowExport(const std::string& alias, const std::string& table);
    ~WindowExport();
    // Runs one export; answers the size of the file written.
    std::uintmax_t Run();
    const std::string& OutputPath() const { return output_; }

private:
    TFormExport* form_;
    std::string output_;
};

// The floor: the same lines appended to a file of the same folder, opening and closing the
// file for each line, as the export must.
void AppendLinesOneByOne(const std::string& path, const std::vector<std::string>& lines);
std::vector<std::string> ReadLines(const std::string& path);

long PeakResidentKb();

} // namespace bench
