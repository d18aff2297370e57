#pragma once

#include <QDialog>

class QKeyEvent;
class QPushButton;

namespace platform {

// A modal dialog of ours: a fixed dialog frame (a close box, no minimise or maximise box), the
// windows' font, centred on the screen each time it is shown, and the keyboard of a desktop
// dialog:
// - Enter presses the button that has the focus, else the default button (Qt's auto-default
//   buttons do it, which a dialog's push buttons are unless told otherwise);
// - Esc presses the cancel button (without one, it closes the dialog as its close box does);
// - a button's access key (the letter after "&") presses it with Alt and, when no control that
//   takes the letter has the focus (an edit does), as the letter alone.
class TDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDialog(QWidget* parent = nullptr);

    void SetCancelButton(QPushButton* button) { cancelButton_ = button; }
    QPushButton* CancelButton() const { return cancelButton_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The enabled button of this dialog whose access key the key is, or none.
    QPushButton* ButtonWithAccessKey(const QKeyEvent& event) const;

    QPushButton* cancelButton_ = nullptr;
};

// The access key of a caption: the letter after its "&" ("&Oui": 'O'), upper-cased; a null
// character when it has none ("&&" is a plain "&").
QChar AccessKey(const QString& caption);

} // namespace platform
