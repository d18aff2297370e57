#pragma once

#include <functional>

class TFormExport;
class TFormPassword;

namespace app {

// How the two windows are made; a run uses the real ones.
struct TFormCreators {
    std::function<TFormExport*()> Export;
    std::function<TFormPassword*()> Password;
};

// One run of the program: title, the export window and then the password dialog, the message
// loop, and the end. A failure to create a window is shown, unchanged, in a plain message box;
// without an export window the loop returns at once. Always answers exit code 0.
int RunExq7120(const TFormCreators& creators = {});

} // namespace app
