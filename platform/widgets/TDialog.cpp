/*
 * A dialog base that clicks buttons from the keyboard and centres itself when shown. A key press
 * is tried as Escape, then as the access key of a button, and goes on to QDialog only when neither
 * takes it. Buttons are searched anew at each press, so captions may change while the dialog is
 * open.
 */
#include "TDialog.h"

#include "WindowLayout.h"

#include <QKeyEvent>
#include <QPushButton>

namespace platform {

// A doubled ampersand is a literal one and is skipped as a pair: "Save && &Quit" gives Q. A null
// character means there is no access key.
QChar AccessKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&')) {
            continue;
        }
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

TDialog::TDialog(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    UseDialogFont(this);
}

QPushButton* TDialog::ButtonWithAccessKey(const QKeyEvent& event) const {
    QChar key;
    if (event.key() > 0 && event.key() <= 0xFFFF) {
        // Printable keys carry their character's code (upper case for letters).
        key = QChar(static_cast<char16_t>(event.key())).toUpper();
    } else if (event.text().size() == 1) {
        key = event.text()[0].toUpper();
    }
    if (key.isNull()) {
        return nullptr;
    }
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isVisible() && button->isEnabled() && AccessKey(button->text()) == key) {
            return button;
        }
    }
    return nullptr;
}

void TDialog::keyPressEvent(QKeyEvent* event) {
    // Shift is ignored for access keys, while Ctrl or Meta rules them out.
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (plain && cancelButton_ != nullptr) {
            // With the button disabled, Escape is still accepted; otherwise QDialog would reject
            // the dialog.
            if (cancelButton_->isEnabled()) {
                cancelButton_->click();
            }
            event->accept();
            return;
        }
        break;
    default:
        if (modifiers == Qt::NoModifier || modifiers == Qt::AltModifier) {
            // Alt is not required: a focused edit field consumes its letters before they get here.
            if (QPushButton* button = ButtonWithAccessKey(*event)) {
                button->click();
                event->accept();
                return;
            }
        }
        break;
    }
    QDialog::keyPressEvent(event);
}

void TDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
}

} // namespace platform
