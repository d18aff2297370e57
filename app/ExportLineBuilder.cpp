#include "ExportLineBuilder.h"

#include "StrUtils.h"
#include "TRichEdit.h"
#include "TffTable.h"

namespace {

constexpr std::string_view kMemoLineMarker = "#13#10";

} // namespace

const std::string& TExportLineBuilder::HeaderLine() {
    line_.clear();
    const int count = table_.FieldCount();
    for (int i = 0; i < count; ++i) {
        line_ += table_.Fields(i).FieldName();
        line_ += '|';
    }
    return line_;
}

const std::string& TExportLineBuilder::RecordLine() {
    line_.clear();
    const int count = table_.FieldCount();
    for (int i = 0; i < count; ++i) {
        const dbclient::TField& field = table_.Fields(i);
        if (dbclient::IsBlobField(field)) {
            AppendMemoText(static_cast<const dbclient::TBlobField&>(field).AsBytes());
        } else {
            field.AppendText(line_);
        }
        line_ += '|';
    }
    return line_;
}

void TExportLineBuilder::AppendMemoText(std::string_view bytes) {
    richEdit_.LoadFromBytes(bytes);
    const int lines = richEdit_.LineCount();
    for (int i = 0; i < lines; ++i) {
        line_ += platform::Trim(richEdit_.Line(i));
        line_ += kMemoLineMarker;
    }
    if (lines > 0) {
        // Only the marker after this value's last line.
        line_.resize(line_.size() - kMemoLineMarker.size());
    }
}
