#pragma once

#include <string>

namespace platform {

// The open and save file dialogs. Qt's own file dialog, never the desktop's, so that it looks
// and behaves the same on every desktop; shown modally through the application object, so it
// ends at once when the application terminates. Nothing is set beyond what is given here: it
// opens on the current folder with no file name, on the first file type.
//
// A name typed without an extension gets the extension of the chosen file type's first
// pattern ("*.pdf"), or DefaultExt when that pattern names none; without DefaultExt nothing
// is added. The save dialog does not ask before an existing file is chosen, and the open
// dialog also returns the name of a file that does not exist.
class TFileDialog {
public:
    enum class TKind { Open, Save };

    explicit TFileDialog(TKind kind) : kind_(kind) {}

    std::string Title;
    // Display texts and patterns, all separated by "|" (see FileDialogFilter.h).
    std::string Filter;
    // Without its dot.
    std::string DefaultExt;

    // True when the user confirmed a file name, false when the dialog was cancelled (or the
    // application is terminating).
    bool Execute();
    // The chosen file, as a full path.
    const std::string& FileName() const { return fileName_; }
    // The chosen file type, from 1.
    int FilterIndex() const { return filterIndex_; }

private:
    TKind kind_;
    std::string fileName_;
    int filterIndex_ = 1;
};

} // namespace platform
