#pragma once

#include <QIcon>
#include <QList>
#include <array>

// The pictures of the preview window's tool bar (forms/RPPrev), in the order of their picture
// index: each a 16 x 16 PNG with a 32 x 32 "@2x" copy beside it for a device pixel ratio of 2.
// tools/DrawPreviewPictures draws them.
namespace RPPrevImages {

inline constexpr int Size = 16;
inline constexpr std::array<const char*, 12> Names = {
    "WholePage", "Zoom100",    "PageWidth", "FirstPage",  "PreviousPage", "NextPage",
    "LastPage",  "PrintSetup", "Print",     "LoadReport", "SaveReport",   "GoToPage",
};

// The resource paths of picture `index`'s 16 x 16 and 32 x 32 files.
QString Path(int index);
QString Path2x(int index);
// The 12 pictures, in index order.
QList<QIcon> Load();

} // namespace RPPrevImages
