/*
 * Takes over how push buttons show the focus. drawPrimitive drops the base style's focus rectangle
 * for them, and drawControl paints a dotted frame instead, so the two overrides must be changed
 * together.
 */
#include "TButtonFocusStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace platform {

namespace {

constexpr int kInset = 3;

} // namespace

void TButtonFocusStyle::drawControl(ControlElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
    // The base goes first, so that the frame ends up on top of the finished button.
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton || !(option->state & State_HasFocus)) {
        return;
    }
    if (qstyleoption_cast<const QStyleOptionButton*>(option) == nullptr) {
        return;
    }
    // Inside the button's bevel, around its picture and caption.
    const QRect frame = option->rect.adjusted(kInset, kInset, -kInset, -kInset);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(option->palette.color(QPalette::ButtonText), 0, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    // An outline drawn with a one-pixel pen covers one pixel more than the rectangle's size. A
    // button 20 wide gives a frame 14 wide, drawn as 13, which fills columns 3 to 16.
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
    painter->restore();
}

void TButtonFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                      QPainter* painter, const QWidget* widget) const {
    // A button's focus is drawn once, above.
    if (element == PE_FrameFocusRect && qobject_cast<const QPushButton*>(widget) != nullptr) {
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TButtonFocusStyle::Install() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr ||
        qobject_cast<TButtonFocusStyle*>(QApplication::style()) != nullptr) {
        return;
    }
    // QApplication takes ownership of the style.
    QApplication::setStyle(new TButtonFocusStyle);
}

} // namespace platform
