#include "TRPPreview.h"

#include "Application.h"
#include "TRPPage.h"
#include "TRPPrinter.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

namespace reportpack {

namespace {

int Scaled(int position, double from, double to) {
    return static_cast<int>(std::lround(std::clamp(position * to / from, 0.0, 1e8)));
}

} // namespace

TRPPreview::TRPPreview(QWidget* parent)
    : QAbstractScrollArea(parent), vert_(verticalScrollBar()), horz_(horizontalScrollBar()) {
    // A Windows-style sunken panel is always 2 pixels wide, whatever the style.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // The view decides itself which bars show, from its room alone (see TRPViewGeometry).
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view paints every pixel itself, so that a scroll moves what is on the screen and
    // paints only the strip that comes into view.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TRPPreview::~TRPPreview() = default;

void TRPPreview::SetReportPrinter(TRPPrinter* printer) {
    if (printer_) {
        disconnect(printer_, nullptr, this, nullptr);
    }
    // Notices of a former printer, or of a generation the printer has since ended (cancelled,
    // restarted, loaded over), may still wait in the queue: they carry the old numbers.
    const unsigned attachment = ++attachment_;
    printer_ = printer;
    if (printer) {
        connect(printer, &TRPPrinter::PagesAvailable, this, [this, printer, attachment](int count) {
            Pass(attachment, printer->Generation(), [this, count] { PagesAvailable(count); });
        });
        connect(printer, &TRPPrinter::ProgressUpdate, this,
                [this, printer, attachment](int progress) {
                    Pass(attachment, printer->Generation(),
                         [this, progress] { Q_EMIT OnProgressUpdate(progress); });
                });
    }
    pageNumber_ = 1;
    TakePicture();
    LayoutPage();
}

void TRPPreview::Pass(unsigned attachment, unsigned generation, std::function<void()> notice) {
    QMetaObject::invokeMethod(
        this,
        [this, attachment, generation, notice = std::move(notice)] {
            platform::App().Guard([&] {
                if (attachment == attachment_ && printer_ && printer_->Generation() == generation) {
                    notice();
                }
            });
        },
        Qt::QueuedConnection);
}

void TRPPreview::PagesAvailable(int count) {
    // The page asked for may only now have been generated.
    if (!picture_ && pageNumber_ <= printer_->PageCount()) {
        TakePicture();
        LayoutPage();
    }
    Q_EMIT OnPageAvailable(count);
}

void TRPPreview::SetPageNumber(int pageNumber) {
    if (!printer_ || pageNumber < 1 || pageNumber > printer_->PageCount()) {
        return;
    }
    if (pageNumber == pageNumber_ && picture_) {
        return;
    }
    pageNumber_ = pageNumber;
    TakePicture();
    LayoutPage();
}

void TRPPreview::TakePicture() {
    const TRPPage* page = printer_ ? printer_->Page(pageNumber_) : nullptr;
    // A copy, so that the picture stays whatever the printer later does with its pages.
    picture_ = page ? std::make_unique<TRPPage>(*page) : nullptr;
}

void TRPPreview::RefreshPage() {
    const QSizeF before = PaperPoints();
    TakePicture();
    if (PaperPoints() != before) {
        // A page of another paper would be distorted in the former picture's place.
        Relayout(false);
    } else {
        viewport()->update();
    }
}

int TRPPreview::Zoom() const {
    return static_cast<int>(std::lround(layout_.zoom));
}

void TRPPreview::SetZoom(int percent) {
    zoomMode_ = TRPZoomMode::Fixed;
    fixedZoom_ = std::clamp(percent, TRPViewGeometry::MinZoom, TRPViewGeometry::MaxZoom);
    LayoutPage();
}

void TRPPreview::ZoomPageWidth() {
    zoomMode_ = TRPZoomMode::PageWidth;
    LayoutPage();
}

void TRPPreview::ZoomPage() {
    zoomMode_ = TRPZoomMode::WholePage;
    LayoutPage();
}

void TRPPreview::LayoutPage() {
    Relayout(true);
}

QSizeF TRPPreview::PaperPoints() const {
    // Without a picture there is nothing to lay out: no sheet, no scroll bars.
    return picture_ ? picture_->SizePoints() : QSizeF();
}

TRPViewRoom TRPPreview::Room() const {
    QStyleOption option;
    option.initFrom(this);
    // Styles that frame the viewport alone put a gap between it and a bar.
    const int spacing =
        style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, &option, this)
            ? style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarSpacing, &option, this)
            : 0;
    const QMargins margins = viewportMargins();
    TRPViewRoom room;
    room.inner = size() - QSize(2 * frameWidth() + margins.left() + margins.right(),
                                2 * frameWidth() + margins.top() + margins.bottom());
    room.vertBarCost = vert_.Size() + spacing;
    room.horzBarCost = horz_.Size() + spacing;
    return room;
}

void TRPPreview::Relayout(bool toTopLeft) {
    const TRPViewGeometry geometry(PaperPoints(), QSizeF(logicalDpiX(), logicalDpiY()));
    const TRPViewLayout next = geometry.Layout(zoomMode_, fixedZoom_, Room());
    QPoint position;
    if (!toTopLeft) {
        position = QPoint(horz_.Position(), vert_.Position());
        if (next.zoom != layout_.zoom) {
            // After a refit the same part of the page stays in view.
            position = QPoint(Scaled(position.x(), layout_.zoom, next.zoom),
                              Scaled(position.y(), layout_.zoom, next.zoom));
        }
    }
    layout_ = next;
    laidOutFor_ = size();
    setVerticalScrollBarPolicy(next.vertBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(next.horzBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    vert_.Setup(next.image.height(), next.viewport.height(), next.vertBar);
    horz_.Setup(next.image.width(), next.viewport.width(), next.horzBar);
    horz_.SetPosition(position.x());
    vert_.SetPosition(position.y());
    viewport()->update();
}

QRect TRPPreview::PictureRect() const {
    return QRect(layout_.offset - QPoint(horz_.Position(), vert_.Position()), layout_.image);
}

bool TRPPreview::event(QEvent* event) {
    const bool handled = QAbstractScrollArea::event(event);
    const QEvent::Type type = event->type();
    if ((type == QEvent::Resize && size() != laidOutFor_) || type == QEvent::StyleChange) {
        // The fit modes fit again; the fixed zoom keeps its picture and its scroll position.
        platform::App().Guard([&] { Relayout(false); });
    }
    return handled;
}

void TRPPreview::paintEvent(QPaintEvent* event) {
    platform::App().Guard([&] {
        QPainter painter(viewport());
        const QRect picture = picture_ ? PictureRect() : QRect();
        const QRegion exposed = event->region();
        const QRegion sheet = exposed.intersected(picture);
        for (const QRect& rect : exposed.subtracted(sheet)) {
            painter.fillRect(rect, viewport()->palette().brush(viewport()->backgroundRole()));
        }
        if (sheet.isEmpty()) {
            return;
        }
        painter.setClipRegion(sheet);
        painter.fillRect(sheet.boundingRect(), Qt::white);
        picture_->Paint(painter, QRectF(picture));
    });
}

void TRPPreview::scrollContentsBy(int dx, int dy) {
    viewport()->scroll(dx, dy);
}

void TRPPreview::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}

} // namespace reportpack
