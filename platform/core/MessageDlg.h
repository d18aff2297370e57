#pragma once

#include <initializer_list>
#include <string>

namespace platform {

// Modal results, as the message dialogs and modal windows return them.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel };

// What shows a message dialog and answers its modal result. The layers without windows
// (the connection among them) ask through MessageDlg; the windowed layer installs the dialog,
// which the application object does when it is initialised.
using TMessageDlgFunction = int (*)(const std::string& text, TMsgDlgType type,
                                    std::initializer_list<TMsgDlgBtn> buttons);
void SetMessageDlgFunction(TMessageDlgFunction function);

// The message dialog of the given kind, with its French caption; returns the modal result.
// With no dialog installed, the text goes to standard error and the answer is mrCancel.
int MessageDlg(const std::string& text, TMsgDlgType type,
               std::initializer_list<TMsgDlgBtn> buttons);

// The plain message box: no icon, the application title as caption, one "OK".
void ShowMessage(const std::string& text);

} // namespace platform
