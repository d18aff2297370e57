#pragma once

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QSizeF>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class QPainter;

namespace reportpack {

// The bounds every page keeps, whether recorded or read from a file, so that whatever a report
// records can be saved and read back.
struct TRPPageLimits {
    static constexpr double MinPaperPoints = 1.0;
    static constexpr double MaxPaperPoints = 14400.0; // 200 inches
    static constexpr double MaxCoordinate = 1.0e6;
    static constexpr double MinFontPoints = 0.5;
    static constexpr double MaxFontPoints = 2000.0;
    static constexpr double MaxPenPoints = 1000.0;
    static constexpr std::size_t MaxFonts = 4096;
    static constexpr std::size_t MaxFamilyBytes = 256;
    static constexpr std::size_t MaxItems = 1000000;
    static constexpr std::size_t MaxTextBytes = 65536;
    static constexpr std::size_t MaxPngBytes = 32u * 1024 * 1024;
    static constexpr std::uint32_t MaxImageSide = 16384;
    static constexpr std::uint64_t MaxImagePixels = 16ull * 1024 * 1024;
};

// A font as text runs use it: size in points, weight on Qt's 1 to 1000 scale.
struct TRPFont {
    std::string family = "Sans Serif";
    double size = 10.0;
    int weight = 400;
    bool italic = false;
    bool operator==(const TRPFont&) const = default;
};

// The items of a page's display list, in page coordinates (points, origin top-left).
struct TRPTextItem {
    QPointF position;       // left end of the baseline
    std::uint32_t font = 0; // index into the page's fonts
    QRgb color = 0xff000000;
    std::string text; // UTF-8
};

struct TRPLineItem {
    QPointF from;
    QPointF to;
    QRgb color = 0xff000000;
    double width = 1.0;
};

struct TRPRectItem {
    QRectF rect;
    bool hasPen = true;
    QRgb penColor = 0xff000000;
    double penWidth = 1.0;
    bool hasBrush = false;
    QRgb brushColor = 0xffffffff;
};

// A picture kept as its PNG bytes; decoded on first paint.
struct TRPImageItem {
    QRectF target;
    QByteArray png;
    mutable std::shared_ptr<QImage> decoded; // shared by copies of the page
};

using TRPItem = std::variant<TRPTextItem, TRPLineItem, TRPRectItem, TRPImageItem>;

// One page: its paper and its display list. Reports record items through the drawing calls;
// the page replays them on any painter at any scale, so it is never a bitmap.
class TRPPage {
public:
    // A4 portrait.
    TRPPage();
    TRPPage(const QPageSize& paper, QPageLayout::Orientation orientation);

    const QPageSize& PageSize() const { return paper_; }
    QPageLayout::Orientation Orientation() const { return orientation_; }
    // The paper's size in points as it stands (landscape swaps the sides).
    QSizeF SizePoints() const;

    // Replays the items so that the page fills `pagePixels` (the painter's logical pixels).
    // Items wholly outside the painter's clip are skipped.
    void Paint(QPainter& painter, const QRectF& pagePixels) const;

    // Recording. Each call checks its values against TRPPageLimits and throws
    // platform::Exception when they are out of bounds.
    void SetFont(const TRPFont& font);
    void SetTextColor(QRgb color);
    void SetPen(QRgb color, double width);
    void SetNoPen();
    void SetBrush(QRgb color);
    void SetNoBrush();
    void TextOut(double x, double y, const std::string& utf8);
    void Line(double x1, double y1, double x2, double y2);
    void Rectangle(const QRectF& rect);
    // PNG bytes, checked (signature, header, size) but not decoded here.
    void Image(const QRectF& target, const QByteArray& png);
    void Image(const QRectF& target, const QImage& image);

    // The display list as recorded, for the report file and for tests.
    const std::vector<TRPFont>& Fonts() const { return fonts_; }
    const std::vector<TRPItem>& Items() const { return items_; }

    // Building a page from read values (the report file reader); the values are checked as
    // the drawing calls check them.
    std::uint32_t AddFont(const TRPFont& font);
    void AddItem(TRPItem item);

    // Whether paper of this size (points, portrait sides) can be a page.
    static bool ValidPaperPoints(const QSizeF& size);

private:
    QPageSize paper_;
    QPageLayout::Orientation orientation_;
    std::vector<TRPFont> fonts_;
    std::vector<TRPItem> items_;

    // The drawing state of the recording calls.
    std::uint32_t font_ = 0;
    bool hasFont_ = false;
    QRgb textColor_ = 0xff000000;
    bool hasPen_ = true;
    QRgb penColor_ = 0xff000000;
    double penWidth_ = 1.0;
    bool hasBrush_ = false;
    QRgb brushColor_ = 0xffffffff;
};

// Width and height of a PNG from its header, when the bytes start as a PNG does and the
// picture stays within TRPPageLimits; nothing is decoded.
bool PngHeaderWithinLimits(const QByteArray& png, QSize* size = nullptr);

// The picture of PNG bytes within those limits; a null image for anything else.
QImage DecodePng(const QByteArray& png);

} // namespace reportpack
