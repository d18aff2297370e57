#pragma once

#include "TRPExportFilter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reportpack {

using TRPExportFilterKind =
    std::function<std::unique_ptr<TRPExportFilter>(const std::string& fileName)>;

// One registered export filter: what makes its filters, its description, its extension
// (without its dot).
struct TRPExportFilterEntry {
    TRPExportFilterKind kind;
    std::string description;
    std::string extension;
};

// The one list of export filters of the process, in registration order.
class TRPExportFilterLibrary {
public:
    static TRPExportFilterLibrary& Instance();

    void Register(TRPExportFilterKind kind, std::string description, std::string extension);
    int Count() const { return static_cast<int>(entries_.size()); }
    // 0-based; throws std::out_of_range outside 0..Count-1.
    const TRPExportFilterEntry& Entry(int index) const;
    // Removes the entries of that description and extension.
    void Unregister(const std::string& description, const std::string& extension);
    void Clear() { entries_.clear(); }

    // "Report file(*.RPF)|*.RPF", then "|<description> (*.<ext>)|*.<ext>" for each entry.
    std::string SaveDialogFilter() const;

private:
    TRPExportFilterLibrary() = default;
    std::vector<TRPExportFilterEntry> entries_;
};

} // namespace reportpack
