#include "TGauge.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace platform {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

void TGauge::SetMinValue(std::int64_t value) {
    minValue_ = value;
    maxValue_ = std::max(maxValue_, minValue_);
    progress_ = std::clamp(progress_, minValue_, maxValue_);
    Changed();
}

void TGauge::SetMaxValue(std::int64_t value) {
    maxValue_ = value;
    minValue_ = std::min(minValue_, maxValue_);
    progress_ = std::clamp(progress_, minValue_, maxValue_);
    Changed();
}

void TGauge::SetProgress(std::int64_t value) {
    const std::int64_t kept = std::clamp(value, minValue_, maxValue_);
    if (kept != progress_) {
        progress_ = kept;
        Changed();
    }
}

void TGauge::AddProgress(std::int64_t step) {
    // Saturating, so a huge step cannot wrap around.
    const std::int64_t room = maxValue_ - progress_;
    SetProgress(step > room ? maxValue_ : progress_ + step);
}

int TGauge::PercentDone() const {
    return Share(100);
}

void TGauge::SetBackColor(const QColor& color) {
    backColor_ = color;
    Changed();
}

void TGauge::SetForeColor(const QColor& color) {
    foreColor_ = color;
    Changed();
}

int TGauge::Share(int whole) const {
    const std::int64_t range = maxValue_ - minValue_;
    if (range <= 0 || whole <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<long double>(progress_ - minValue_) * whole / range);
}

TGauge::TPicture TGauge::Picture() const {
    return {PercentDone(), Share(width() - 2), size(), backColor_, foreColor_, font()};
}

void TGauge::Changed() {
    // The export loop does not return to the event loop between steps: paint now. Most of its
    // advances leave the percentage and the bar's width as they were, and those paint nothing.
    if (isVisible() && painted_ != Picture()) {
        repaint();
    }
}

void TGauge::hideEvent(QHideEvent* event) {
    // Shown again, it paints at its next change whatever it showed before.
    painted_.reset();
    QWidget::hideEvent(event);
}

void TGauge::paintEvent(QPaintEvent* event) {
    const TPicture picture = Picture();
    // A painting of part of the gauge leaves the rest showing what it showed before.
    if (event->region().contains(rect())) {
        painted_ = picture;
    } else if (painted_ != picture) {
        painted_.reset();
    }

    QPainter painter(this);
    const QRect outer = rect();
    painter.setPen(Qt::black);
    painter.setBrush(backColor_);
    painter.drawRect(outer.adjusted(0, 0, -1, -1));

    const QRect inner = outer.adjusted(1, 1, -1, -1);
    const QRect bar(inner.left(), inner.top(), picture.filled, inner.height());
    painter.fillRect(bar, foreColor_);

    // The percentage reads in the bar's colour over the background and in the background's
    // colour over the bar.
    const QString text = QString::number(picture.percent) + QLatin1Char('%');
    painter.setClipRect(inner);
    painter.setPen(foreColor_);
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(bar);
    painter.setPen(backColor_);
    painter.drawText(inner, Qt::AlignCenter, text);
}

} // namespace platform
