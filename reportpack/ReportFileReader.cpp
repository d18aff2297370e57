/*
 * Turns the bytes of a report file into a title and pages. ReadFile loads a regular file whole and
 * passes it to Read, which checks signature, version and checksum in that order and then walks the
 * body once with a Cursor, through ReadPage, ReadPaper and ReadItem. The order of the reads is the
 * file's layout, so they cannot be rearranged. Format errors travel as ReportFileError with a
 * kind, and ReadFile turns them into messages that name the file.
 */
#include "ReportFileReader.h"

#include "Exception.h"
#include "RPStrings.h"
#include "ReportFileFormat.h"
#include "Utf8.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace reportpack {

namespace {

namespace Format = ReportFileFormat;
using Kind = ReportFileError::Kind;

// `why` ends up in brackets in the user's message, hence the lower-case fragments: "File x is
// damaged (it ends inside the header)".
[[noreturn]] void Damaged(const std::string& why) {
    throw ReportFileError(Kind::Damaged, why);
}

// The standard paper sizes by their keys.
const std::map<std::string, QPageSize::PageSizeId>& PaperKeys() {
    // Built on first use and kept for the rest of the run.
    static const std::map<std::string, QPageSize::PageSizeId> keys = [] {
        std::map<std::string, QPageSize::PageSizeId> map;
        for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
            const auto sizeId = static_cast<QPageSize::PageSizeId>(id);
            if (sizeId != QPageSize::Custom) {
                map.emplace(QPageSize::key(sizeId).toStdString(), sizeId);
            }
        }
        return map;
    }();
    return keys;
}

// Walks the chunks of PNG bytes: each within the bytes, IHDR first, IEND last.
bool PngChunksWhole(const QByteArray& png) {
    const auto* data = reinterpret_cast<const unsigned char*>(png.constData());
    const std::size_t size = static_cast<std::size_t>(png.size());
    // Skips the 8-byte PNG signature. The caller must pass at least 8 bytes, because the unsigned
    // size - at would wrap below that.
    std::size_t at = 8;
    // A chunk takes 12 bytes besides its data: length, type and checksum.
    while (size - at >= 12) {
        const std::uint32_t length = (std::uint32_t{data[at]} << 24) |
                                     (std::uint32_t{data[at + 1]} << 16) |
                                     (std::uint32_t{data[at + 2]} << 8) | data[at + 3];
        // Compared by subtraction so that a huge length cannot overflow a sum; the loop condition
        // keeps the right side from going below zero.
        if (length > size - at - 12) {
            return false;
        }
        const bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        at += 12 + length;
        if (end) {
            // IEND must close the data exactly: an empty IEND at 8 in 20 bytes moves `at` to 20
            // and passes, while a 21st byte fails.
            return at == size;
        }
    }
    return false;
}

// Reads little-endian values one after another from bytes it does not own. at_ never passes size_,
// because every read goes through Need before it advances; Remaining relies on that, being an
// unsigned subtraction.
class Cursor {
public:
    Cursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Remaining() const { return size_ - at_; }

    void Need(std::size_t bytes, const char* what) const {
        if (bytes > Remaining()) {
            Damaged(std::string("it ends inside ") + what);
        }
    }

    std::uint8_t U8(const char* what) {
        Need(1, what);
        return data_[at_++];
    }

    std::uint16_t U16(const char* what) {
        Need(2, what);
        // Low byte first: 0x34 0x12 gives 0x1234.
        const std::uint16_t value =
            static_cast<std::uint16_t>(data_[at_] | (std::uint16_t{data_[at_ + 1]} << 8));
        at_ += 2;
        return value;
    }

    std::uint32_t U32(const char* what) {
        Need(4, what);
        std::uint32_t value = 0;
        // Starts at the highest byte and shifts down to the lowest, so 01 00 00 00 gives 1.
        for (int i = 3; i >= 0; --i) {
            value = (value << 8) | data_[at_ + static_cast<std::size_t>(i)];
        }
        at_ += 4;
        return value;
    }

    double F64(const char* what) {
        // Two statements fix the order, low half first. The bits are taken as they are, so NaN and
        // infinity come through and the range is left to whoever receives the value.
        const std::uint64_t low = U32(what);
        const std::uint64_t high = U32(what);
        return std::bit_cast<double>(low | (high << 32));
    }

    bool Flag(const char* what) {
        const std::uint8_t value = U8(what);
        if (value > 1) {
            Damaged(std::string("a bad flag in ") + what);
        }
        return value == 1;
    }

    // A length within `cap`, and within what remains, then that many bytes.
    std::string_view Span(std::size_t cap, const char* what) {
        const std::uint32_t length = U32(what);
        if (length > cap) {
            Damaged(std::string("too long a ") + what);
        }
        Need(length, what);
        // A view into the file's bytes, not a copy: it is valid only while that buffer lives.
        const std::string_view bytes(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return bytes;
    }

    std::string Utf8(std::size_t cap, const char* what) {
        const std::string_view bytes = Span(cap, what);
        if (!IsValidUtf8(bytes)) {
            Damaged(std::string("a ") + what + " that is not UTF-8");
        }
        return std::string(bytes);
    }

    // A count within `cap` whose records, each at least `minBytes` long, fit in what remains.
    std::uint32_t Count(std::size_t cap, std::size_t minBytes, const char* what) {
        const std::uint32_t count = U32(what);
        // Refuses an impossible count before anything is allocated or looped over: 10 fonts of at
        // least 15 bytes need 150, so they fail with 100 left. The product is formed in 64 bits to
        // keep it from overflowing.
        if (count > cap || std::uint64_t{count} * minBytes > Remaining()) {
            Damaged(std::string("too many ") + what);
        }
        return count;
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Takes the name, width and height; the size is stored even for a named paper, so a name unknown
// here can still be used by its size.
QPageSize ReadPaper(Cursor& in) {
    const std::string_view key = in.Span(Format::MaxPaperKeyBytes, "paper name");
    const double width = in.F64("paper size");
    const double height = in.F64("paper size");
    if (!TRPPage::ValidPaperPoints(QSizeF(width, height))) {
        Damaged("a paper size out of bounds");
    }
    if (!key.empty()) {
        const auto found = PaperKeys().find(std::string(key));
        if (found != PaperKeys().end()) {
            const QPageSize standard(found->second);
            const QSizeF expected = standard.size(QPageSize::Point);
            // Half a point of tolerance allows for rounding: for A4, 595 x 842 points, a stored
            // 595.3 x 841.9 passes and 596 x 842 does not. The standard size is returned, not the
            // stored one.
            if (std::abs(expected.width() - width) > 0.5 ||
                std::abs(expected.height() - height) > 0.5) {
                Damaged("a paper size that does not match its name");
            }
            return standard;
        }
    }
    // A custom size, or a standard one this program does not know by name.
    return QPageSize(QSizeF(width, height), QPageSize::Point, QString(), QPageSize::ExactMatch);
}

TRPItem ReadItem(Cursor& in) {
    const std::uint8_t tag = in.U8("an item");
    // Coordinates are read into locals first, because C++ does not fix the order in which
    // constructor arguments are evaluated and x and y could be swapped.
    const auto point = [&in](const char* what) {
        const double x = in.F64(what);
        const double y = in.F64(what);
        return QPointF(x, y);
    };
    const auto rect = [&in](const char* what) {
        const double x = in.F64(what);
        const double y = in.F64(what);
        const double w = in.F64(what);
        const double h = in.F64(what);
        return QRectF(x, y, w, h);
    };
    switch (tag) {
    case Format::TagText: {
        TRPTextItem text;
        // In each case the assignments follow the order of the fields in the file.
        text.position = point("a text run");
        text.font = in.U32("a text run");
        text.color = in.U32("a text run");
        text.text = in.Utf8(TRPPageLimits::MaxTextBytes, "text");
        return text;
    }
    case Format::TagLine: {
        TRPLineItem line;
        line.from = point("a line");
        line.to = point("a line");
        line.color = in.U32("a line");
        line.width = in.F64("a line");
        return line;
    }
    case Format::TagRect: {
        TRPRectItem r;
        r.rect = rect("a rectangle");
        r.hasPen = in.Flag("a rectangle");
        r.penColor = in.U32("a rectangle");
        r.penWidth = in.F64("a rectangle");
        r.hasBrush = in.Flag("a rectangle");
        r.brushColor = in.U32("a rectangle");
        return r;
    }
    case Format::TagImage: {
        TRPImageItem image;
        image.target = rect("an image");
        const std::string_view png = in.Span(TRPPageLimits::MaxPngBytes, "image");
        // Copies the bytes, so the item does not depend on the file buffer after reading.
        image.png = QByteArray(png.data(), static_cast<qsizetype>(png.size()));
        // The header test comes first, as the chunk walk counts on the signature being there to
        // skip.
        if (!PngHeaderWithinLimits(image.png) || !PngChunksWhole(image.png)) {
            Damaged("an image that is not a PNG within the size limits");
        }
        return image;
    }
    default:
        // Damaged does not return, so this branch needs no result.
        Damaged("an unknown item kind " + std::to_string(tag));
    }
}

std::unique_ptr<TRPPage> ReadPage(Cursor& in) {
    const QPageSize paper = ReadPaper(in);
    const std::uint8_t orientation = in.U8("a page");
    // 0 is portrait and 1 landscape.
    if (orientation > 1) {
        Damaged("a bad orientation");
    }
    auto page = std::make_unique<TRPPage>(paper, orientation == 1 ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    const std::uint32_t fonts = in.Count(TRPPageLimits::MaxFonts, Format::MinFontBytes, "fonts");
    for (std::uint32_t i = 0; i < fonts; ++i) {
        TRPFont font;
        font.family = in.Utf8(TRPPageLimits::MaxFamilyBytes, "font name");
        font.size = in.F64("a font");
        font.weight = in.U16("a font");
        font.italic = in.Flag("a font");
        const std::size_t before = page->Fonts().size();
        // What the page itself refuses is reported as damage to the file, here and for the items
        // below.
        try {
            page->AddFont(font);
        } catch (const platform::Exception& error) {
            Damaged(error.what());
        }
        // A list that did not grow is taken to mean that the page already had this font, which a
        // file may not repeat.
        if (page->Fonts().size() == before) {
            Damaged("a font given twice");
        }
    }
    const std::uint32_t items =
        in.Count(TRPPageLimits::MaxItems, Format::MinItemBytes, "page items");
    for (std::uint32_t i = 0; i < items; ++i) {
        try {
            page->AddItem(ReadItem(in));
        } catch (const platform::Exception& error) {
            Damaged(error.what());
        }
    }
    return page;
}

} // namespace

ReportFileContents ReportFileReader::Read(const QByteArray& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    const std::size_t size = static_cast<std::size_t>(bytes.size());
    // The length is tested first so that memcmp stays within the bytes. A file too short for the
    // signature counts as foreign, not damaged.
    if (size < sizeof Format::Magic ||
        std::memcmp(data, Format::Magic, sizeof Format::Magic) != 0) {
        throw ReportFileError(Kind::Foreign, "no report file signature");
    }
    if (size > Format::MaxFileBytes) {
        Damaged("larger than a report file can be");
    }
    // The version is read on its own before the size and checksum tests, so that a newer file is
    // reported as newer even if the rest of its layout differs.
    Cursor header(data + sizeof Format::Magic, size - sizeof Format::Magic);
    const std::uint16_t version = header.U16("the header");
    if (version > Format::Version) {
        throw ReportFileError(Kind::Newer, "newer version", version);
    }
    if (version == 0) {
        Damaged("a bad version number");
    }
    // At least 16 bytes: 8 of signature, 4 of version and flags, 4 of checksum. This also keeps
    // the subtractions below from wrapping.
    if (size < sizeof Format::Magic + 4 + Format::TrailerBytes) {
        Damaged("it ends inside the header");
    }
    const std::size_t body = size - Format::TrailerBytes;
    Cursor trailer(data + body, Format::TrailerBytes);
    // The checksum covers everything before it, signature and version included.
    if (trailer.U32("the checksum") != Format::Crc32(data, body)) {
        Damaged("its checksum does not match its contents");
    }

    // Starts again after the signature and stops before the checksum, so no record can run into
    // it. The version is read a second time only to step over it.
    Cursor in(data + sizeof Format::Magic, body - sizeof Format::Magic);
    in.U16("the header");
    if (in.U16("the header") != 0) {
        Damaged("unknown header flags");
    }
    ReportFileContents contents;
    contents.title = in.Utf8(Format::MaxTitleBytes, "title");
    const std::uint32_t pages = in.Count(Format::MaxPages, Format::MinPageBytes, "pages");
    // Count has limited this to what the remaining bytes could hold at 29 bytes a page, so a false
    // count cannot reserve more.
    contents.pages.reserve(pages);
    for (std::uint32_t i = 0; i < pages; ++i) {
        contents.pages.push_back(ReadPage(in));
    }
    // The records must use up the body exactly.
    if (in.Remaining() != 0) {
        Damaged("bytes after its last page");
    }
    return contents;
}

ReportFileContents ReportFileReader::ReadFile(const std::string& fileName) {
    const auto cannotOpen = [&fileName] {
        return platform::Exception(RPStrings::Format(RPStrings::CannotOpenFile, fileName));
    };
    // Not blocking, so that a named pipe given as the file is refused, not waited on.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw cannotOpen();
    }
    QByteArray bytes;
    struct stat info {};
    // Asks the open descriptor, not the path, so the file tested is the one read. Directories,
    // pipes and devices are refused.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    bool tooLarge = false;
    if (ok) {
        // A file that grows while it is read is read only to the size it had and one byte more.
        const auto expected = static_cast<std::size_t>(info.st_size);
        tooLarge = expected > Format::MaxFileBytes;
        if (!tooLarge) {
            // For a file of 1000 bytes the buffer is 1001: normally 1000 arrive and the next read
            // returns 0. The spare byte also lets a file that was at the limit and has grown be
            // seen as too large.
            bytes.resize(static_cast<qsizetype>(expected) + 1);
            std::size_t got = 0;
            while (got < static_cast<std::size_t>(bytes.size())) {
                const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
                // Interrupted by a signal before anything was read: try again.
                if (n < 0 && errno == EINTR) {
                    continue;
                }
                if (n < 0) {
                    ok = false;
                    break;
                }
                // End of file, perhaps earlier than expected if the file has shrunk; the buffer is
                // then cut to what arrived.
                if (n == 0) {
                    break;
                }
                got += static_cast<std::size_t>(n);
            }
            bytes.truncate(static_cast<qsizetype>(got));
            tooLarge = got > Format::MaxFileBytes;
        }
    }
    ::close(fd);
    // Thrown after the close, so a failed read releases the descriptor too.
    if (!ok) {
        throw cannotOpen();
    }
    try {
        // Thrown inside the try, so that it gets the same "damaged" message as the errors from
        // Read.
        if (tooLarge) {
            Damaged("larger than a report file can be");
        }
        return Read(bytes);
    } catch (const ReportFileError& error) {
        switch (error.ErrorKind()) {
        case Kind::Foreign:
            throw platform::Exception(RPStrings::Format(RPStrings::NotAReportFile, fileName));
        case Kind::Newer:
            throw platform::Exception(RPStrings::Format(RPStrings::NewerReportFile, fileName,
                                                        std::to_string(error.FileVersion())));
        case Kind::Damaged:
            // Leaves the switch for the throw below, which adds the reason to the file name.
            break;
        }
        throw platform::Exception(
            RPStrings::Format(RPStrings::DamagedReportFile, fileName, error.what()));
    }
}

} // namespace reportpack
