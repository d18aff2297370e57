#pragma once

#include "TDialog.h"

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {

// The input box: a caption, a prompt above one edit line that holds the entry, all of it
// selected, and the buttons "OK" (the default, Enter) and "Annuler" (Esc). The close box
// answers as "Annuler" does.
class TInputForm : public TDialog {
    Q_OBJECT
public:
    // The edit takes at most this many characters (code points).
    static constexpr int MaxLength = 255;

    TInputForm(const std::string& caption, const std::string& prompt, const std::string& value,
               QWidget* parent = nullptr);

    QLabel* Prompt;
    QLineEdit* Edit;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    // The edit's text.
    std::string Value() const;

protected:
    void showEvent(QShowEvent* event) override;
};

// Asks for a text in the input box, shown modally: the edited text when "OK" closed it,
// `value` unchanged otherwise ("Annuler", Esc, the close box, or the application terminating).
std::string InputBox(const std::string& caption, const std::string& prompt,
                     const std::string& value);

} // namespace platform
