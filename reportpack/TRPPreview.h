#pragma once

#include "TRPPage.h"
#include "TRPPrinter.h"
#include "TRPScrollBar.h"
#include "TRPViewGeometry.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QSizeF>
#include <functional>
#include <memory>

namespace reportpack {

// The page view: shows one page of a report printer at a time, in a scroll area with a sunken
// 2-pixel frame. The page is replayed from its display list for the part that is exposed, so
// it is sharp at every zoom and device pixel ratio, and no page but the one shown is drawn.
class TRPPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TRPPreview(QWidget* parent = nullptr);
    ~TRPPreview() override;

    // Attaches a printer (or none): its notices reach this view through the event loop, and
    // page 1 is shown. The view does not own the printer and drops it when it is destroyed.
    void SetReportPrinter(TRPPrinter* printer);
    TRPPrinter* ReportPrinter() const { return printer_; }

    // 1-based. A number below 1, above the printer's page count, or naming the page shown
    // while its picture is there, is ignored; otherwise that page is taken from the printer
    // and shown from its top-left corner.
    int PageNumber() const { return pageNumber_; }
    void SetPageNumber(int pageNumber);
    // Whether the view holds the picture of its page.
    bool HasPicture() const { return picture_ != nullptr; }

    // Percent; 100 is the page's physical size at the screen's logical DPI. Setting it
    // (kept within 1 to 6400) goes into fixed mode; the fit modes pick the zoom again
    // whenever the view is resized. All three show the page from its top-left corner.
    int Zoom() const;
    void SetZoom(int percent);
    void ZoomPageWidth();
    void ZoomPage();
    TRPZoomMode ZoomMode() const { return zoomMode_; }

    // Sizes the picture for its paper and the zoom, centres it on each axis on which it is
    // smaller than the view, and scrolls to the top-left corner. Page and zoom stay.
    void LayoutPage();
    // The picture takes page PageNumber() afresh from the printer (none when the printer has
    // no such page) and is repainted; the scroll position stays.
    void RefreshPage();

    TRPScrollBar& VertScrollBar() { return vert_; }
    TRPScrollBar& HorzScrollBar() { return horz_; }
    const TRPScrollBar& VertScrollBar() const { return vert_; }
    const TRPScrollBar& HorzScrollBar() const { return horz_; }

    // The picture's place in the viewport at the present scroll positions (empty without a
    // picture).
    QRect PictureRect() const;

Q_SIGNALS:
    // The attached printer announced `pageNum` finished pages (also once more when done).
    void OnPageAvailable(int pageNum);
    // The attached printer's generation progress, a whole percentage 0 to 100.
    void OnProgressUpdate(int progress);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    // The page view has no keys of its own: the window it stands in answers them.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void PagesAvailable(int count);
    // Hands a notice of the attached printer on through the event loop, unless by then another
    // printer is attached or the printer's generation has ended.
    void Pass(unsigned attachment, unsigned generation, std::function<void()> notice);
    void TakePicture();
    QSizeF PaperPoints() const;
    TRPViewRoom Room() const;
    // Lays the picture out again for the present room; positions kept (scaled with the zoom
    // in the fit modes) or put at the top-left corner.
    void Relayout(bool toTopLeft);

    QPointer<TRPPrinter> printer_;
    // Tells the notices of the attached printer from those of a printer attached before.
    unsigned attachment_ = 0;
    int pageNumber_ = 1;
    std::unique_ptr<TRPPage> picture_;
    TRPZoomMode zoomMode_ = TRPZoomMode::Fixed;
    int fixedZoom_ = 100;
    TRPViewLayout layout_;
    QSize laidOutFor_; // the outer size of the last layout
    TRPScrollBar vert_;
    TRPScrollBar horz_;
};

} // namespace reportpack
