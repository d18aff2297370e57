#pragma once

#include <QProxyStyle>

namespace platform {

// The desktop's own style, with one change: the push button that has the focus shows it, by a
// dotted frame inside its edge, however it got the focus. (The default style marks a focused
// button only after the keyboard moved the focus, and then exactly as it marks the default
// button, so a focused default button looked unfocused.)
class TButtonFocusStyle : public QProxyStyle {
    Q_OBJECT
public:
    TButtonFocusStyle() = default;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

    // Makes it the application's style, once.
    static void Install();
};

} // namespace platform
