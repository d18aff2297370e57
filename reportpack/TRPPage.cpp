/*
 * Records drawing calls as a list of checked items and replays them on a painter at any scale. The
 * setters keep the current font, text colour, pen and brush; TextOut, Line, Rectangle and Image
 * copy what they need of that state into an item and hand it to AddItem, which checks it before
 * storing. Paint relies on those checks, maps page points to the given pixel rectangle and skips
 * items the painter cannot reach. Pictures stay as PNG bytes until an item is first painted.
 */
#include "TRPPage.h"

#include "Exception.h"
#include "Utf8.h"

#include <QBuffer>
#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace reportpack {

namespace {

using Limits = TRPPageLimits;

void Require(bool condition, const char* what) {
    if (!condition) {
        throw platform::Exception(std::string("Page item out of bounds: ") + what);
    }
}

// The finite test rejects NaN and infinities, which would otherwise upset the scaling and clipping
// arithmetic.
bool ValidCoordinate(double value) {
    return std::isfinite(value) && std::abs(value) <= Limits::MaxCoordinate;
}

bool ValidPoint(const QPointF& point) {
    return ValidCoordinate(point.x()) && ValidCoordinate(point.y());
}

// Corner and extent are checked separately, so a right or bottom edge may lie as far out as twice
// MaxCoordinate. Negative extents fail, which is why Rectangle and Image normalise first.
bool ValidRect(const QRectF& rect) {
    return ValidPoint(rect.topLeft()) && ValidCoordinate(rect.width()) &&
           ValidCoordinate(rect.height()) && rect.width() >= 0 && rect.height() >= 0;
}

// Zero is allowed: it is how Line records a line drawn without a pen.
bool ValidPen(double width) {
    return std::isfinite(width) && width >= 0 && width <= Limits::MaxPenPoints;
}

// The family limit counts UTF-8 bytes, not characters.
void CheckFont(const TRPFont& font) {
    Require(font.family.size() <= Limits::MaxFamilyBytes && IsValidUtf8(font.family),
            "font family");
    Require(std::isfinite(font.size) && font.size >= Limits::MinFontPoints &&
                font.size <= Limits::MaxFontPoints,
            "font size");
    Require(font.weight >= 1 && font.weight <= 1000, "font weight");
}

// Where a text run can reach, generously: no glyph of a run is wider than two ems, none rises
// more than 1.5 em above the baseline or falls more than one em below it.
QRectF TextBounds(const TRPTextItem& text, double size) {
    // Two characters at size 12 give a box 60 wide that starts 12 left of the position and runs
    // from 18 above the baseline to 12 below it.
    const double width = size * (2.0 * static_cast<double>(CodePointCount(text.text)) + 1.0);
    return QRectF(text.position.x() - size, text.position.y() - 1.5 * size, width, 2.5 * size);
}

// Half a pen's width around a shape, and a little for antialiasing.
QRectF Grow(const QRectF& rect, double penWidth) {
    // The margin also gives horizontal and vertical lines an area. Their bare rectangle has a zero
    // side, and QRectF::intersects answers false for such a rectangle, so they would never be
    // drawn. A pen of 1.5 gives a margin of 1.75.
    const double margin = penWidth / 2 + 1;
    return rect.normalized().adjusted(-margin, -margin, margin, margin);
}

// The part of the page (in the painter's present coordinates) that the painter can reach:
// its own clip, and the clip the system set for the device (a widget's paint event).
QRectF ReachableArea(QPainter& painter) {
    QRectF area;
    bool bounded = false;
    if (painter.hasClipping()) {
        area = painter.clipBoundingRect();
        bounded = true;
    }
    // The system clip is in device pixels, so it goes through the inverted device transform before
    // it can be intersected with the painter's own clip.
    const QPaintEngine* engine = painter.paintEngine();
    const QRegion system = engine != nullptr ? engine->systemClip() : QRegion();
    if (!system.isEmpty()) {
        bool invertible = false;
        const QTransform toLogical = painter.deviceTransform().inverted(&invertible);
        if (invertible) {
            const QRectF reach = toLogical.mapRect(QRectF(system.boundingRect()));
            area = bounded ? area.intersected(reach) : reach;
            bounded = true;
        }
    }
    // The fallback reaches four times MaxCoordinate each way from the origin, beyond the furthest
    // edge ValidRect admits.
    if (!bounded) {
        // No clip at all: everything is drawn (a printer, an image).
        return QRectF(-Limits::MaxCoordinate * 4, -Limits::MaxCoordinate * 4,
                      Limits::MaxCoordinate * 8, Limits::MaxCoordinate * 8);
    }
    return area;
}

QColor Color(QRgb rgba) {
    return QColor::fromRgba(rgba);
}

QFont MakeFont(const TRPFont& spec, const QPaintDevice* device) {
    QFont font(QString::fromStdString(spec.family));
    // One point of the page is one unit of the painter: the device turns point sizes into
    // pixels with its own resolution, which the scale already accounts for.
    const int dpi = device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() : 72;
    // Size 12 on a 96 dpi device becomes 9 points, which the device turns back into 12 pixels,
    // that is 12 painter units before scaling.
    font.setPointSizeF(spec.size * 72.0 / dpi);
    font.setWeight(static_cast<QFont::Weight>(spec.weight));
    font.setItalic(spec.italic);
    // Unhinted outlines scale evenly, so a page keeps its line breaks at every zoom.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace

// Judges a picture by its first bytes, without decoding it, so oversized ones are refused cheaply.
// The minimum of 33 bytes is the 8-byte signature plus the whole IHDR chunk: 4 for the length, 4
// for the type, 13 of data and 4 of checksum. The checksum itself is not compared, and `size` is
// left untouched when the answer is false.
bool PngHeaderWithinLimits(const QByteArray& png, QSize* size) {
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length 13, "IHDR", width, height (big-endian).
    if (png.size() < 33 || std::memcmp(png.constData(), signature, 8) != 0 ||
        std::memcmp(png.constData() + 8, "\0\0\0\x0dIHDR", 8) != 0) {
        return false;
    }
    const auto be32 = [&png](int at) {
        // Read as unsigned, or bytes above 127 would be sign-extended and spoil the sum.
        const auto* b = reinterpret_cast<const unsigned char*>(png.constData() + at);
        return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
               (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
    };
    // Width follows the signature, chunk length and chunk type, 8 + 4 + 4 = 16 bytes in; height
    // comes 4 later.
    const std::uint32_t width = be32(16);
    const std::uint32_t height = be32(20);
    // The product is taken in 64 bits, since two 32-bit sides could wrap round and pass the pixel
    // limit.
    if (width == 0 || height == 0 || width > Limits::MaxImageSide ||
        height > Limits::MaxImageSide || std::uint64_t{width} * height > Limits::MaxImagePixels) {
        return false;
    }
    if (size != nullptr) {
        *size = QSize(static_cast<int>(width), static_cast<int>(height));
    }
    return true;
}

TRPPage::TRPPage() : TRPPage(QPageSize(QPageSize::A4), QPageLayout::Portrait) {}

TRPPage::TRPPage(const QPageSize& paper, QPageLayout::Orientation orientation)
    : paper_(paper), orientation_(orientation) {
    Require(paper.isValid() && ValidPaperPoints(paper.size(QPageSize::Point)), "paper size");
    Require(orientation == QPageLayout::Portrait || orientation == QPageLayout::Landscape,
            "orientation");
}

// Both sides share one range, so the answer is the same for either orientation.
bool TRPPage::ValidPaperPoints(const QSizeF& size) {
    const auto side = [](double value) {
        return std::isfinite(value) && value >= Limits::MinPaperPoints &&
               value <= Limits::MaxPaperPoints;
    };
    return side(size.width()) && side(size.height());
}

// The paper keeps its upright size; landscape swaps the sides only here, so layout and painting
// should take the page size from this method.
QSizeF TRPPage::SizePoints() const {
    const QSizeF size = paper_.size(QPageSize::Point);
    return orientation_ == QPageLayout::Landscape ? size.transposed() : size;
}

// AddFont throws before anything is assigned, so a rejected font leaves the current one in force.
void TRPPage::SetFont(const TRPFont& font) {
    font_ = AddFont(font);
    hasFont_ = true;
}

void TRPPage::SetTextColor(QRgb color) {
    textColor_ = color;
}

void TRPPage::SetPen(QRgb color, double width) {
    Require(ValidPen(width), "pen width");
    hasPen_ = true;
    penColor_ = color;
    penWidth_ = width;
}

void TRPPage::SetNoPen() {
    hasPen_ = false;
}

void TRPPage::SetBrush(QRgb color) {
    hasBrush_ = true;
    brushColor_ = color;
}

void TRPPage::SetNoBrush() {
    hasBrush_ = false;
}

// The first text without a chosen font selects a default TRPFont, which then stays current for
// later texts. The position is the left end of the baseline, as Paint passes it to drawText.
void TRPPage::TextOut(double x, double y, const std::string& utf8) {
    if (!hasFont_) {
        SetFont(TRPFont{});
    }
    AddItem(TRPTextItem{QPointF(x, y), font_, textColor_, utf8});
}

// Without a pen the line is still stored, and counts towards MaxItems, but its width of 0 makes
// Paint skip it.
void TRPPage::Line(double x1, double y1, double x2, double y2) {
    AddItem(TRPLineItem{QPointF(x1, y1), QPointF(x2, y2), penColor_, hasPen_ ? penWidth_ : 0.0});
}

// Normalising turns a rectangle at x 50 with width -10 into one at x 40 with width 10.
void TRPPage::Rectangle(const QRectF& rect) {
    AddItem(TRPRectItem{rect.normalized(), hasPen_, penColor_, penWidth_, hasBrush_, brushColor_});
}

void TRPPage::Image(const QRectF& target, const QByteArray& png) {
    AddItem(TRPImageItem{target.normalized(), png, nullptr});
}

// Encodes the image and goes on through the PNG overload, so the same side, pixel and byte limits
// apply. A null image fails before any encoding is tried.
void TRPPage::Image(const QRectF& target, const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Require(!image.isNull() && image.save(&buffer, "PNG"), "image");
    Image(target, png);
}

// Returns the index of an equal font already in the table, or appends this one. Existing entries
// don't move, so indexes stored in earlier items keep their meaning.
std::uint32_t TRPPage::AddFont(const TRPFont& font) {
    CheckFont(font);
    const auto found = std::find(fonts_.begin(), fonts_.end(), font);
    if (found != fonts_.end()) {
        return static_cast<std::uint32_t>(found - fonts_.begin());
    }
    Require(fonts_.size() < Limits::MaxFonts, "too many fonts");
    fonts_.push_back(font);
    return static_cast<std::uint32_t>(fonts_.size() - 1);
}

// The one gate for the drawing methods above: the item is checked completely before it is moved
// into the list, so a throw leaves the list as it was.
void TRPPage::AddItem(TRPItem item) {
    Require(items_.size() < Limits::MaxItems, "too many items");
    std::visit(
        [this](const auto& it) {
            using T = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<T, TRPTextItem>) {
                Require(ValidPoint(it.position), "text position");
                // Paint indexes the font table without a check of its own and depends on this one.
                Require(it.font < fonts_.size(), "text font");
                Require(it.text.size() <= Limits::MaxTextBytes && IsValidUtf8(it.text),
                        "text (too long, or not UTF-8)");
            } else if constexpr (std::is_same_v<T, TRPLineItem>) {
                Require(ValidPoint(it.from) && ValidPoint(it.to), "line ends");
                Require(ValidPen(it.width), "line width");
            } else if constexpr (std::is_same_v<T, TRPRectItem>) {
                Require(ValidRect(it.rect), "rectangle");
                Require(ValidPen(it.penWidth), "rectangle pen width");
            } else {
                Require(ValidRect(it.target), "image place");
                Require(it.png.size() >= 0 &&
                            static_cast<std::size_t>(it.png.size()) <= Limits::MaxPngBytes &&
                            PngHeaderWithinLimits(it.png),
                        "image (not a PNG, or too large)");
            }
        },
        item);
    items_.push_back(std::move(item));
}

void TRPPage::Paint(QPainter& painter, const QRectF& pagePixels) const {
    const QSizeF size = SizePoints();
    // An empty target is left before save(), so no zero scale, which has no inverse, reaches the
    // painter.
    if (pagePixels.isEmpty() || !pagePixels.isValid()) {
        return;
    }
    painter.save();
    painter.translate(pagePixels.topLeft());
    // The two axes scale independently, so a target of other proportions stretches the page. A
    // page 600 points wide on 1200 pixels gets a factor of 2.
    painter.scale(pagePixels.width() / size.width(), pagePixels.height() / size.height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Has to follow translate and scale: the area comes back in the painter's current coordinates,
    // which are now page points like those of the items.
    const QRectF reach = ReachableArea(painter);

    std::vector<QFont> fonts; // made on first use
    fonts.resize(fonts_.size());
    // A default-built QFont doesn't show whether MakeFont has run, hence the separate flags. Both
    // lists last for one call because the font size depends on the device.
    std::vector<bool> made(fonts_.size(), false);
    const QPaintDevice* device = painter.device();

    for (const TRPItem& item : items_) {
        std::visit(
            [&](const auto& it) {
                using T = std::decay_t<decltype(it)>;
                if constexpr (std::is_same_v<T, TRPTextItem>) {
                    const TRPFont& spec = fonts_[it.font];
                    // The return leaves only the visitor, so painting goes on with the next item.
                    if (it.text.empty() || !TextBounds(it, spec.size).intersects(reach)) {
                        return;
                    }
                    if (!made[it.font]) {
                        fonts[it.font] = MakeFont(spec, device);
                        made[it.font] = true;
                    }
                    painter.setFont(fonts[it.font]);
                    painter.setPen(Color(it.color));
                    painter.drawText(it.position, QString::fromStdString(it.text));
                } else if constexpr (std::is_same_v<T, TRPLineItem>) {
                    if (it.width <= 0 ||
                        !Grow(QRectF(it.from, it.to), it.width).intersects(reach)) {
                        return;
                    }
                    painter.setPen(QPen(Color(it.color), it.width, Qt::SolidLine, Qt::FlatCap));
                    painter.drawLine(it.from, it.to);
                } else if constexpr (std::is_same_v<T, TRPRectItem>) {
                    // A pen of width 0 counts as none here. Qt would otherwise draw it as a
                    // cosmetic line one pixel wide at every zoom.
                    const bool pen = it.hasPen && it.penWidth > 0;
                    if ((!pen && !it.hasBrush) ||
                        !Grow(it.rect, pen ? it.penWidth : 0).intersects(reach)) {
                        return;
                    }
                    painter.setPen(pen ? QPen(Color(it.penColor), it.penWidth, Qt::SolidLine,
                                              Qt::SquareCap, Qt::MiterJoin)
                                       : QPen(Qt::NoPen));
                    painter.setBrush(it.hasBrush ? QBrush(Color(it.brushColor))
                                                 : QBrush(Qt::NoBrush));
                    painter.drawRect(it.rect);
                } else {
                    if (!Grow(it.target, 0).intersects(reach)) {
                        return;
                    }
                    // The decoded picture is kept with the item for later paints. A failed decode
                    // is kept too, as a null image, so it is neither retried nor drawn.
                    if (!it.decoded) {
                        it.decoded = std::make_shared<QImage>(DecodePng(it.png));
                    }
                    if (!it.decoded->isNull()) {
                        painter.drawImage(it.target, *it.decoded);
                    }
                }
            },
            item);
    }
    painter.restore();
}

// Answers a null image when the header or the decoding fails; Paint tests for that. The header
// check comes first, so a picture beyond the limits never reaches the decoder.
QImage DecodePng(const QByteArray& png) {
    if (!PngHeaderWithinLimits(png)) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    // The format is set to PNG above, and the content must not pick another decoder.
    reader.setDecideFormatFromContent(false);
    // The limit is in megabytes, at four bytes a pixel, and the added 1 makes up for the division
    // rounding down: 1,000,000 pixels would give 3 + 1 = 4. Qt holds this setting for the whole
    // process, not per reader.
    reader.setAllocationLimit(static_cast<int>(Limits::MaxImagePixels * 4 / (1024 * 1024)) + 1);
    QImage image;
    if (!reader.read(&image)) {
        return {};
    }
    return image;
}

} // namespace reportpack
