#include "MessageDlg.h"

#include <cstdio>

namespace platform {

namespace {

TMessageDlgFunction installed = nullptr;

} // namespace

void SetMessageDlgFunction(TMessageDlgFunction function) {
    installed = function;
}

int MessageDlg(const std::string& text, TMsgDlgType type,
               std::initializer_list<TMsgDlgBtn> buttons) {
    if (installed != nullptr) {
        return installed(text, type, buttons);
    }
    // No window can show it: the text is not lost, and nothing is answered for the user.
    std::string shown = text;
    for (char& c : shown) {
        if (c == '\r') {
            c = '\n';
        }
    }
    std::fprintf(stderr, "%s\n", shown.c_str());
    return mrCancel;
}

void ShowMessage(const std::string& text) {
    MessageDlg(text, TMsgDlgType::mtCustom, {TMsgDlgBtn::mbOK});
}

} // namespace platform
