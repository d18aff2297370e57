/*
 * Keeps the process-wide list of export filters and turns it into the filter string of a save
 * dialog. Register appends without looking for duplicates, and Unregister removes each entry
 * matching both texts.
 */
#include "TRPExportFilterLibrary.h"

#include "RPStrings.h"

#include <algorithm>
#include <stdexcept>

namespace reportpack {

TRPExportFilterLibrary& TRPExportFilterLibrary::Instance() {
    static TRPExportFilterLibrary library;
    return library;
}

void TRPExportFilterLibrary::Register(TRPExportFilterKind kind, std::string description,
                                      std::string extension) {
    entries_.push_back({std::move(kind), std::move(description), std::move(extension)});
}

// The reference points into the vector, so don't hold it across Register, Unregister or Clear.
const TRPExportFilterEntry& TRPExportFilterLibrary::Entry(int index) const {
    if (index < 0 || index >= Count()) {
        throw std::out_of_range("No export filter " + std::to_string(index));
    }
    return entries_[static_cast<std::size_t>(index)];
}

void TRPExportFilterLibrary::Unregister(const std::string& description,
                                        const std::string& extension) {
    std::erase_if(entries_, [&](const TRPExportFilterEntry& entry) {
        return entry.description == description && entry.extension == extension;
    });
}

// The report's own kind comes first, so entry 0 is the second choice in the dialog. An entry
// "Text" with "TXT" adds "|Text (*.TXT)|*.TXT".
std::string TRPExportFilterLibrary::SaveDialogFilter() const {
    std::string filter = std::string(RPStrings::ReportFile) + "(*.RPF)|*.RPF";
    for (const TRPExportFilterEntry& entry : entries_) {
        filter += "|" + entry.description + " (*." + entry.extension + ")|*." + entry.extension;
    }
    return filter;
}

} // namespace reportpack
