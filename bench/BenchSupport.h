#pragma once

#include "BenchRuns.h"

#include <cstdint>
#include <string>
#include <string_view>

class QTimer;

namespace bench {

// A private settings and data folder, an ffserver.in naming the server in a private current
// directory, and the offscreen platform unless QT_QPA_PLATFORM names another (bench/under-x
// runs on an X server): the export window then runs as in the program.
class BenchEnvironment {
public:
    explicit BenchEnvironment(const std::string& serverLine);
    ~BenchEnvironment();
    const std::string& Folder() const { return folder_; }
    std::string DataFolder() const { return folder_ + "/aliases"; }

private:
    std::string folder_;
};

// The export window on the screen, created as the program creates it and shown after its
// access password was typed into the password dialog; one table chosen in its lists.
class WindowExport {
public:
    WindowExport(const std::string& alias, const std::string& table);
    ~WindowExport();
    WindowExport(const WindowExport&) = delete;
    WindowExport& operator=(const WindowExport&) = delete;

    // Runs one export with a press of the window's button; answers the size of the file.
    std::uintmax_t Run();
    const std::string& OutputPath() const { return output_; }

private:
    std::string output_;
};

// A file's bytes mapped in memory (and read in) until the object goes: held this way, they
// leave the heap as it was once they are released.
class MappedFile {
public:
    explicit MappedFile(const std::string& path);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    std::string_view Bytes() const { return {data_, size_}; }

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
};

// The floor: the lines of `bytes` (each up to its LF) appended to a new file, opening and
// closing the file for each line, as the export must.
void AppendLinesOneByOne(const std::string& path, std::string_view bytes);

// Rounds of one table size until the state is done: the export through the window (timed,
// its peak memory reset before it), then the floor writing the export's own bytes to a file
// of the same folder (timed apart). A file that does not hold a line for every record fails
// the benchmark.
void ExportRounds(benchmark::State& state, WindowExport& exporter, int rows, RoundsTable& table);

// Forgets the peak resident memory so far (/proc/self/clear_refs), then reads it (VmHWM).
void ResetPeakMemory();
long PeakResidentKb();

} // namespace bench
