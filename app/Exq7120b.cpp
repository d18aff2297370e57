#include "Exq7120b.h"

#include "AccessPassword.h"
#include "Application.h"
#include "WindowLayout.h"
// Qt's generated layout code names its parameter after the window, as the window's global
// variable is named.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include "ui_Exq7120b.h"
#pragma GCC diagnostic pop

#include <QKeyEvent>
#include <QValidator>

TFormPassword* FormPassword = nullptr;

namespace {

// Every character typed is turned into upper case as it arrives.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override {
        const QString upper = QString::fromStdString(app::UpperCaseEntry(input.toStdString()));
        if (upper != input) {
            position += static_cast<int>(upper.size() - input.size());
            input = upper;
        }
        return Acceptable;
    }
};

} // namespace

TFormPassword::TFormPassword(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::FormPassword>()) {
    ui_->setupUi(this);
    Label1 = ui_->Label1;
    EditPassword = ui_->EditPassword;
    ActionEnter = ui_->ActionEnter;

    // A fixed dialog frame: a close box, no minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(186, 57);
    platform::UseDialogFont(this);
    Label1->adjustSize();
    EditPassword->setValidator(new UpperCaseValidator(EditPassword));
    // Enter of the main keyboard and of the numeric pad, with no Shift, Ctrl or Alt.
    ActionEnter->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    ActionEnter->setShortcutContext(Qt::WindowShortcut);
    addAction(ActionEnter);
    platform::ConnectGuarded(ActionEnter, &QAction::triggered, this,
                             &TFormPassword::ActionEnterExecute);
}

TFormPassword::~TFormPassword() = default;

void TFormPassword::ActionEnterExecute(QObject*) {
    close();
}

void TFormPassword::keyPressEvent(QKeyEvent* event) {
    // The dialog has no cancel button: Esc does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormPassword::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    platform::CenterOnScreen(this);
    EditPassword->setFocus();
}
