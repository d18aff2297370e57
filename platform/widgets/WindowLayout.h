#pragma once

class QWidget;

namespace platform {

// Places a window in the middle of the screen it is on.
void CenterOnScreen(QWidget* window);

// The width a window's caption needs in a window manager's title bar: its title in the
// desktop's title font, bold, and room for the window's icon and three boxes beside it. A
// window whose width is free (a message box) is made at least this wide, so that its caption
// can be read.
int CaptionRoom(const QWidget* window);

// The windows are laid out for an 8-point "MS Sans Serif"; where that font is missing, the
// closest narrow sans-serif font stands in, so that texts keep to their places.
void UseDialogFont(QWidget* window);

} // namespace platform
