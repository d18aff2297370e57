#pragma once

#include "MessageDlg.h"
#include "TDialog.h"
#include <initializer_list>
#include <string>
#include <vector>

class QLabel;
class QPushButton;

namespace platform {

// A modal message window: caption, icon, the text (each CR shown as a line break) and a row
// of buttons. The first button has the focus and is the default when the window opens; Enter
// presses the button that has the focus; Cancel, else No, else OK takes Esc; the close box
// answers mrCancel.
class TMessageForm : public TDialog {
    Q_OBJECT
public:
    enum class Icon { None, Stop, Warning, Information, Question };

    TMessageForm(const std::string& caption, Icon icon, const std::string& text,
                 std::initializer_list<TMsgDlgBtn> buttons, QWidget* parent = nullptr);

    Icon IconKind() const { return icon_; }
    // The text as given, CRs included.
    const std::string& Text() const { return text_; }
    QPushButton* Button(TMsgDlgBtn button) const;

private:
    Icon icon_;
    std::string text_;
    std::vector<std::pair<TMsgDlgBtn, QPushButton*>> buttons_;
};

// The text as a widget shows it: every CR (or CR LF) becomes a line break.
QString DisplayText(const std::string& text);

// The French caption and the icon of a message dialog's kind; the custom kind has no icon and
// takes `customCaption`.
struct TMessageKind {
    std::string caption;
    TMessageForm::Icon icon;
};
TMessageKind MessageKind(TMsgDlgType type, const std::string& customCaption);

} // namespace platform
