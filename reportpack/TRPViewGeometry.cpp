#include "TRPViewGeometry.h"

#include <algorithm>
#include <cmath>

namespace reportpack {

namespace {

// Keeps pixel sizes, scroll ranges and painter coordinates far from integer overflow, whatever
// the paper size.
constexpr double MaxExtent = 1 << 24;

int Pixels(double extent) {
    return static_cast<int>(std::lround(std::clamp(extent, 0.0, MaxExtent)));
}

int Centred(int room, int extent) {
    return extent < room ? (room - extent) / 2 : 0;
}

} // namespace

int TRPViewLayout::LowestX() const {
    return std::max(0, image.width() - viewport.width());
}

int TRPViewLayout::LowestY() const {
    return std::max(0, image.height() - viewport.height());
}

TRPViewGeometry::TRPViewGeometry(QSizeF pagePoints, QSizeF logicalDpi) {
    const double width = pagePoints.width() / 72.0 * logicalDpi.width();
    const double height = pagePoints.height() / 72.0 * logicalDpi.height();
    // A page without area (or a NaN from a damaged size) has no picture.
    if (width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)) {
        at100_ = QSizeF(width, height);
    }
}

QSize TRPViewGeometry::ImageSize(double zoom) const {
    return QSize(Pixels(at100_.width() * zoom / 100.0), Pixels(at100_.height() * zoom / 100.0));
}

double TRPViewGeometry::ClampZoom(double zoom) {
    if (!(zoom >= MinZoom)) { // NaN included
        return MinZoom;
    }
    return std::min<double>(zoom, MaxZoom);
}

int TRPViewGeometry::ClampPosition(int position, int lowest) {
    return std::clamp(position, 0, std::max(0, lowest));
}

double TRPViewGeometry::ZoomFor(TRPZoomMode mode, double fixedZoom, const TRPViewRoom& room) const {
    if (mode == TRPZoomMode::Fixed || at100_.isEmpty()) {
        return ClampZoom(fixedZoom);
    }
    const double width = room.inner.width();
    const double height = room.inner.height();
    if (mode == TRPZoomMode::WholePage) {
        // The whole page fits, so no scroll bar ever shows.
        return ClampZoom(std::min(width / at100_.width(), height / at100_.height()) * 100.0);
    }
    // The page's width fits the room while no scroll bar shows, unless the page is then taller
    // than the view; then it fits the width the vertical scroll bar leaves, even when at that
    // smaller zoom the page would need no bar. The choice depends on the room alone, never on
    // the bars showing now, so a bar that comes or goes with the new zoom cannot make the view
    // fit again and again.
    const double full = ClampZoom(width / at100_.width() * 100.0);
    if (ImageSize(full).height() <= room.inner.height()) {
        return full;
    }
    return ClampZoom((width - room.vertBarCost) / at100_.width() * 100.0);
}

TRPViewLayout TRPViewGeometry::Layout(TRPZoomMode mode, double fixedZoom,
                                      const TRPViewRoom& room) const {
    return LayoutAt(ZoomFor(mode, fixedZoom, room), room);
}

TRPViewLayout TRPViewGeometry::LayoutAt(double zoom, const TRPViewRoom& room) const {
    TRPViewLayout layout;
    layout.zoom = zoom;
    layout.image = ImageSize(zoom);
    const int width = std::max(0, room.inner.width());
    const int height = std::max(0, room.inner.height());
    bool vert = layout.image.height() > height;
    bool horz = layout.image.width() > width;
    // One bar takes room from the other axis and may make the other bar needed too.
    if (vert && !horz) {
        horz = layout.image.width() > width - room.vertBarCost;
    }
    if (horz && !vert) {
        vert = layout.image.height() > height - room.horzBarCost;
    }
    layout.vertBar = vert;
    layout.horzBar = horz;
    layout.viewport = QSize(std::max(0, width - (vert ? room.vertBarCost : 0)),
                            std::max(0, height - (horz ? room.horzBarCost : 0)));
    layout.offset = QPoint(Centred(layout.viewport.width(), layout.image.width()),
                           Centred(layout.viewport.height(), layout.image.height()));
    return layout;
}

} // namespace reportpack
