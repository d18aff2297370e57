#pragma once

#include <string>

namespace reportpack {

// An export of a report into another file kind. Making one opens and writes no file; what it
// writes is its kind's own affair, through the printer's export hook.
class TRPExportFilter {
public:
    explicit TRPExportFilter(std::string fileName) : fileName_(std::move(fileName)) {}
    virtual ~TRPExportFilter() = default;
    TRPExportFilter(const TRPExportFilter&) = delete;
    TRPExportFilter& operator=(const TRPExportFilter&) = delete;

    const std::string& FileName() const { return fileName_; }

private:
    std::string fileName_;
};

} // namespace reportpack
