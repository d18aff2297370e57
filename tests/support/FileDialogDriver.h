#pragma once

#include "TestSupport.h"

#include <string>
#include <vector>

namespace testsupport {

// What a file dialog showed when it came.
struct FileDialogLook {
    std::string title;
    bool save = false;
    // The file types of its type list, as shown.
    std::vector<std::string> types;
    // The file type chosen when it came, from 1.
    int chosenType = 0;
    std::string folder;
    std::string fileName;
};

// Answers a file dialog as a user would: picks file type `type` (from 1) in its type list with
// the keyboard, types `name` into its file name edit and presses Enter. What the dialog showed
// goes to `look` when one is given.
ModalDriver::Action ChooseFile(const std::string& name, int type = 1,
                               FileDialogLook* look = nullptr);
// Presses Esc in a file dialog.
ModalDriver::Action CancelFileDialog(FileDialogLook* look = nullptr);

} // namespace testsupport
