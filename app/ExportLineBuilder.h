#pragma once

#include <string>
#include <string_view>

namespace dbclient {
class TffTable;
}
namespace platform {
class TRichEdit;
}

// The lines of an export, without their line end: the header line (each field's name followed
// by "|") and the record line of the table's current record (each value text followed by "|";
// a blob value's lines, read by the rich-text control, trimmed and joined by "#13#10").
// Both are built in one buffer kept from line to line: a line is valid until the next one.
class TExportLineBuilder {
public:
    TExportLineBuilder(const dbclient::TffTable& table, platform::TRichEdit& richEdit)
        : table_(table), richEdit_(richEdit) {}

    // Needs the table open.
    const std::string& HeaderLine();
    // Needs the table open and on a record. Leaves the rich-text control holding the last
    // blob value it loaded.
    const std::string& RecordLine();

private:
    void AppendMemoText(std::string_view bytes);

    const dbclient::TffTable& table_;
    platform::TRichEdit& richEdit_;
    std::string line_;
};
