/*
 * Serialises a title and its pages into one byte array. All the work happens in the constructor,
 * and Bytes() then hands out the finished result. Page and the constructor put everything through
 * the small writers below them, which append to the shared bytes_, so the order of the calls is
 * the file layout. Each variable-length part is preceded by its 32-bit count or byte length, and a
 * checksum closes the file.
 */
#include "ReportFileWriter.h"

#include "Exception.h"
#include "ReportFileFormat.h"

#include <bit>
#include <type_traits>

namespace reportpack {

namespace Format = ReportFileFormat;

ReportFileWriter::ReportFileWriter(const std::string& title,
                                   const std::vector<std::unique_ptr<TRPPage>>& pages) {
    // Checked before the first append; a throw here leaves no writer object, so no partial bytes
    // can be fetched.
    if (title.size() > Format::MaxTitleBytes || pages.size() > Format::MaxPages) {
        throw platform::Exception("The report is too large for a report file");
    }
    bytes_.append(reinterpret_cast<const char*>(Format::Magic), sizeof Format::Magic);
    U16(Format::Version);
    U16(0);
    Text(title);
    U32(static_cast<std::uint32_t>(pages.size()));
    for (const auto& page : pages) {
        Page(*page);
    }
    // Must stay the last write: the checksum is computed over all bytes appended so far, from the
    // magic to the last page, before U32 adds its own four.
    U32(Format::Crc32(reinterpret_cast<const unsigned char*>(bytes_.constData()),
                      static_cast<std::size_t>(bytes_.size())));
}

void ReportFileWriter::U8(std::uint8_t value) {
    bytes_.append(static_cast<char>(value));
}

// Low byte first whatever the host's byte order: 0x1234 goes out as 34 12.
void ReportFileWriter::U16(std::uint16_t value) {
    U8(static_cast<std::uint8_t>(value));
    U8(static_cast<std::uint8_t>(value >> 8));
}

void ReportFileWriter::U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        U8(static_cast<std::uint8_t>(value >> shift));
    }
}

// Writes the bit pattern, low half first, so a value keeps its exact bits instead of being rounded
// through text.
void ReportFileWriter::F64(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    U32(static_cast<std::uint32_t>(bits));
    U32(static_cast<std::uint32_t>(bits >> 32));
}

// The length counts bytes, not characters, and no terminator follows.
void ReportFileWriter::Text(const std::string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    bytes_.append(text.data(), static_cast<qsizetype>(text.size()));
}

void ReportFileWriter::Bytes(const QByteArray& bytes) {
    U32(static_cast<std::uint32_t>(bytes.size()));
    bytes_.append(bytes);
}

void ReportFileWriter::Page(const TRPPage& page) {
    const QPageSize& paper = page.PageSize();
    // Custom paper has an empty key here, so only the point size below describes it.
    Text(paper.id() == QPageSize::Custom ? std::string() : paper.key().toStdString());
    // This is the size of the unrotated paper; the orientation goes out as its own flag.
    const QSizeF points = paper.size(QPageSize::Point);
    F64(points.width());
    F64(points.height());
    U8(page.Orientation() == QPageLayout::Landscape ? 1 : 0);

    // Fonts precede the items because a text item stores only an index into this table.
    U32(static_cast<std::uint32_t>(page.Fonts().size()));
    for (const TRPFont& font : page.Fonts()) {
        Text(font.family);
        F64(font.size);
        U16(static_cast<std::uint16_t>(font.weight));
        U8(font.italic ? 1 : 0);
    }

    U32(static_cast<std::uint32_t>(page.Items().size()));
    for (const TRPItem& item : page.Items()) {
        std::visit(
            [this](const auto& it) {
                using T = std::decay_t<decltype(it)>;
                if constexpr (std::is_same_v<T, TRPTextItem>) {
                    U8(Format::TagText);
                    F64(it.position.x());
                    F64(it.position.y());
                    U32(it.font);
                    Rgb(it.color);
                    Text(it.text);
                } else if constexpr (std::is_same_v<T, TRPLineItem>) {
                    U8(Format::TagLine);
                    F64(it.from.x());
                    F64(it.from.y());
                    F64(it.to.x());
                    F64(it.to.y());
                    Rgb(it.color);
                    F64(it.width);
                } else if constexpr (std::is_same_v<T, TRPRectItem>) {
                    U8(Format::TagRect);
                    F64(it.rect.x());
                    F64(it.rect.y());
                    F64(it.rect.width());
                    F64(it.rect.height());
                    // Colours and pen width are written even when their flag is 0, so a rectangle
                    // record always takes 51 bytes, its tag included.
                    U8(it.hasPen ? 1 : 0);
                    Rgb(it.penColor);
                    F64(it.penWidth);
                    U8(it.hasBrush ? 1 : 0);
                    Rgb(it.brushColor);
                } else {
                    U8(Format::TagImage);
                    F64(it.target.x());
                    F64(it.target.y());
                    F64(it.target.width());
                    F64(it.target.height());
                    Bytes(it.png);
                }
            },
            item);
    }
}

} // namespace reportpack
