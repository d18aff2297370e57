/*
 * Gives a QScrollBar, which it does not delete, pixel positions bounded by the contents' extent.
 * Setup has to run before positions mean anything, since it sets the maximum that Lowest reports
 * and SetPosition clamps to.
 */
#include "TRPScrollBar.h"

#include "TRPViewGeometry.h"

#include <QScrollBar>
#include <algorithm>

namespace reportpack {

TRPScrollBar::TRPScrollBar(QScrollBar* bar) : bar_(bar) {
    bar_->setSingleStep(8);
    // The class library's scroll bars do not track unless asked to.
    bar_->setTracking(false);
}

int TRPScrollBar::Position() const {
    return bar_->value();
}

void TRPScrollBar::SetPosition(int position) {
    bar_->setValue(TRPViewGeometry::ClampPosition(position, Lowest()));
}

int TRPScrollBar::Lowest() const {
    return bar_->maximum();
}

int TRPScrollBar::Increment() const {
    return bar_->singleStep();
}

void TRPScrollBar::SetIncrement(int increment) {
    bar_->setSingleStep(std::clamp(increment, 1, 32767));
}

bool TRPScrollBar::Tracking() const {
    return bar_->hasTracking();
}

void TRPScrollBar::SetTracking(bool tracking) {
    bar_->setTracking(tracking);
}

int TRPScrollBar::Size() const {
    // The hint does not depend on the bar being shown or laid out.
    const QSize hint = bar_->sizeHint();
    return bar_->orientation() == Qt::Vertical ? hint.width() : hint.height();
}

void TRPScrollBar::Setup(int range, int viewExtent, bool visible) {
    range_ = std::max(0, range);
    visible_ = visible;
    // Contents of 1000 pixels in a view of 300 give 700; contents smaller than the view give 0.
    const int lowest = std::max(0, range_ - std::max(0, viewExtent));
    bar_->setRange(0, lowest);
    bar_->setPageStep(std::max(1, viewExtent));
}

} // namespace reportpack
