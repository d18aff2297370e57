// Feeds arbitrary bytes to the report file reader. Half of the runs get a right checksum
// appended, so that mutations reach the records behind it. Besides the sanitizers, it checks
// what the printer relies on: whatever is read stays within the page limits, and what is read
// can be written and read back to the same file; pictures decode within their limits.

#include "ReportFileFormat.h"
#include "ReportFileReader.h"
#include "ReportFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    namespace Format = reportpack::ReportFileFormat;
    using Limits = reportpack::TRPPageLimits;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    if ((data[0] & 1) != 0) {
        const std::uint32_t crc =
            Format::Crc32(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
        for (int i = 0; i < 4; ++i) {
            bytes.append(static_cast<char>(crc >> (8 * i)));
        }
    }
    try {
        const reportpack::ReportFileContents contents = reportpack::ReportFileReader::Read(bytes);
        Check(contents.pages.size() <= Format::MaxPages);
        for (const auto& page : contents.pages) {
            Check(reportpack::TRPPage::ValidPaperPoints(page->PageSize().size(QPageSize::Point)));
            Check(page->Items().size() <= reportpack::TRPPageLimits::MaxItems);
            // Pictures are decoded when first painted: within the limits, or not at all.
            for (const reportpack::TRPItem& item : page->Items()) {
                if (const auto* image = std::get_if<reportpack::TRPImageItem>(&item)) {
                    const QImage decoded = reportpack::DecodePng(image->png);
                    Check(decoded.isNull() ||
                          (decoded.width() <= static_cast<int>(Limits::MaxImageSide) &&
                           decoded.height() <= static_cast<int>(Limits::MaxImageSide)));
                }
            }
        }
        const QByteArray written =
            reportpack::ReportFileWriter(contents.title, contents.pages).Bytes();
        const reportpack::ReportFileContents again = reportpack::ReportFileReader::Read(written);
        Check(again.title == contents.title && again.pages.size() == contents.pages.size());
        Check(reportpack::ReportFileWriter(again.title, again.pages).Bytes() == written);
    } catch (const reportpack::ReportFileError&) {
    }
    return 0;
}
