#pragma once

class QWidget;

namespace platform {

// Places a window in the middle of the screen it is on.
void CenterOnScreen(QWidget* window);

// The windows are laid out for an 8-point "MS Sans Serif"; where that font is missing, the
// closest narrow sans-serif font stands in, so that texts keep to their places.
void UseDialogFont(QWidget* window);

} // namespace platform
