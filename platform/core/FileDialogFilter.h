#pragma once

#include <string>
#include <vector>

namespace platform {

// One file type of a file dialog: the text the dialog shows for it and its name patterns.
struct TFileType {
    std::string display;
    std::vector<std::string> patterns;
};

// The file types of a filter text, in order. The text alternates display texts and pattern
// lists, all separated by "|"; the patterns of one type are separated by ";". A last display
// text with no pattern list after it is no file type.
std::vector<TFileType> FileTypes(const std::string& filter);

// The filter text as Qt file-dialog name filters, one for each file type, as the dialog shows
// them. Qt reads the patterns of a name filter from its last parentheses: a display text that
// ends by naming exactly its type's patterns, as "Report file (*.RPF)" does, stays as it is;
// any other gets its patterns added, separated by blanks ("Tout" and "*.*": "Tout (*.*)").
std::vector<std::string> QtNameFilters(const std::string& filter);

// The extension (without its dot) that a type's first pattern names, as "*.pdf" names "pdf";
// empty when that pattern names none ("*.*", "*", "rapport.*", none at all).
std::string FileTypeExtension(const TFileType& type);

} // namespace platform
