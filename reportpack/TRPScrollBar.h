#pragma once

class QScrollBar;

namespace reportpack {

class TRPPreview;

// One scroll bar of the page view, as the class library's control scroll bars behave:
// Position in pixels from the start of the contents, kept between 0 and the lowest position
// (Range less the view's inner extent, or 0); Range, the contents' extent; Increment, the step
// of one scroll line; Tracking, whether the contents follow a dragged thumb.
class TRPScrollBar {
public:
    int Position() const;
    // A value below 0 becomes 0, one above the lowest position the lowest position.
    void SetPosition(int position);
    int Range() const { return range_; }
    int Lowest() const;
    int Increment() const;
    // Kept within 1 to 32767.
    void SetIncrement(int increment);
    bool Tracking() const;
    void SetTracking(bool tracking);
    bool Visible() const { return visible_; }
    // The bar's thickness (its width when vertical, its height when horizontal).
    int Size() const;

    TRPScrollBar(const TRPScrollBar&) = delete;
    TRPScrollBar& operator=(const TRPScrollBar&) = delete;

private:
    friend class TRPPreview;
    explicit TRPScrollBar(QScrollBar* bar);
    // The page view sets what the bar scrolls through and how much of it the view shows.
    void Setup(int range, int viewExtent, bool visible);

    QScrollBar* bar_;
    int range_ = 0;
    bool visible_ = false;
};

} // namespace reportpack
