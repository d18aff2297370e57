#pragma once

#include <QColor>
#include <QFont>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace platform {

// A horizontal progress bar that shows its share as a centred percentage. It repaints at once
// (without waiting for the event loop) when what it shows changes, and only then.
class TGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint64 MinValue READ MinValue WRITE SetMinValue)
    Q_PROPERTY(qint64 MaxValue READ MaxValue WRITE SetMaxValue)
    Q_PROPERTY(qint64 Progress READ Progress WRITE SetProgress)
    Q_PROPERTY(QColor BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE SetForeColor)
public:
    explicit TGauge(QWidget* parent = nullptr);

    std::int64_t MinValue() const { return minValue_; }
    std::int64_t MaxValue() const { return maxValue_; }
    std::int64_t Progress() const { return progress_; }
    void SetMinValue(std::int64_t value);
    void SetMaxValue(std::int64_t value);
    // Kept within MinValue and MaxValue.
    void SetProgress(std::int64_t value);
    void AddProgress(std::int64_t step);
    // Progress as a whole percentage of the range (0 for an empty range).
    int PercentDone() const;

    QColor BackColor() const { return backColor_; }
    QColor ForeColor() const { return foreColor_; }
    void SetBackColor(const QColor& color);
    void SetForeColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Everything the painting depends on.
    struct TPicture {
        int percent = 0;
        int filled = 0; // width of the bar in pixels
        QSize size;
        QColor backColor;
        QColor foreColor;
        QFont font;
        bool operator==(const TPicture&) const = default;
    };
    TPicture Picture() const;
    // Progress as a whole share of `whole` (the bar's width, 100 for the percentage).
    int Share(int whole) const;
    void Changed();

    std::int64_t minValue_ = 0;
    std::int64_t maxValue_ = 100;
    std::int64_t progress_ = 0;
    QColor backColor_ = Qt::white;
    QColor foreColor_ = Qt::black;
    // What the last painting of the whole gauge showed; none when it is not known.
    std::optional<TPicture> painted_;
};

} // namespace platform
