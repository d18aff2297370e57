#pragma once

#include <QPoint>
#include <QSize>
#include <QSizeF>

namespace reportpack {

// How the page view picks its zoom: as set, or again at every layout so that the page's width,
// or the whole page, fits the view.
enum class TRPZoomMode { Fixed, PageWidth, WholePage };

// The room the page view gives its page picture: the inside of its frame while no scroll bar
// shows, and what each scroll bar takes of it when it shows.
struct TRPViewRoom {
    QSize inner;
    int vertBarCost = 0; // width taken by the vertical scroll bar
    int horzBarCost = 0; // height taken by the horizontal scroll bar
};

// Where the page picture lies: its size, the scroll bars it needs, the room they leave, and
// its place in that room while both scroll positions are 0 (centred where it is smaller).
struct TRPViewLayout {
    double zoom = 100;
    QSize image;
    QSize viewport;
    bool vertBar = false;
    bool horzBar = false;
    QPoint offset;

    int LowestX() const;
    int LowestY() const;
};

// The zoom, scroll and centring arithmetic of the page view, free of widgets.
// 100 % is the page's physical size at the given logical DPI.
class TRPViewGeometry {
public:
    static constexpr int MinZoom = 1;
    static constexpr int MaxZoom = 6400;

    TRPViewGeometry(QSizeF pagePoints, QSizeF logicalDpi);

    // The picture's size at a zoom, in whole pixels.
    QSize ImageSize(double zoom) const;
    // The zoom a mode gives in a room; `fixedZoom` is the fixed mode's.
    double ZoomFor(TRPZoomMode mode, double fixedZoom, const TRPViewRoom& room) const;
    // The whole layout at the zoom the mode gives.
    TRPViewLayout Layout(TRPZoomMode mode, double fixedZoom, const TRPViewRoom& room) const;

    static double ClampZoom(double zoom);
    // A scroll position kept between 0 and the lowest position.
    static int ClampPosition(int position, int lowest);

private:
    TRPViewLayout LayoutAt(double zoom, const TRPViewRoom& room) const;

    QSizeF at100_; // the picture's size in pixels at 100 %
};

} // namespace reportpack
