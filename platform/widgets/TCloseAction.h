#pragma once

namespace platform {

// What a window's close handler asks of the close: nothing (the window stays), hide it, free
// it (destroyed once the close has completed) or minimise it.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

} // namespace platform
