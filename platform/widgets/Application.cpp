#include "Application.h"

#include "TButtonFocusStyle.h"
#include "TMessageForm.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QGuiApplication>
#include <QWidget>

namespace platform {

namespace {

// The dialog behind MessageDlg: captioned by its kind, the custom kind by the title.
int ShowMessageForm(const std::string& text, TMsgDlgType type,
                    std::initializer_list<TMsgDlgBtn> buttons) {
    const TMessageKind kind = MessageKind(type, App().Title());
    TMessageForm form(kind.caption, kind.icon, text, buttons);
    return App().ShowModal(&form);
}

} // namespace

Application& Application::Instance() {
    static Application* instance = new Application; // lives as long as the process
    return *instance;
}

void Application::Initialize() {
    mainForm_ = nullptr;
    terminated_ = false;
    SetMessageDlgFunction(&ShowMessageForm);
    TButtonFocusStyle::Install();
    // Closing the main window ends the run through Terminate, not through Qt's own rule.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void Application::SetTitle(const std::string& title) {
    // Kept apart from Qt's display name, which Qt would append to every window's caption.
    title_ = title;
}

void Application::RegisterForm(QWidget* form) {
    if (mainForm_ == nullptr) {
        mainForm_ = form;
    }
}

void Application::Run() {
    if (mainForm_ == nullptr) {
        return;
    }
    mainForm_->show();
    mainForm_->activateWindow();
    if (terminated_) {
        return;
    }
    QEventLoop loop;
    connect(this, &Application::terminateRequested, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    loop.exec();
}

void Application::Terminate() {
    terminated_ = true;
    Q_EMIT terminateRequested();
}

void Application::ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int Application::ShowModal(QDialog* dialog) {
    if (terminated_) {
        return mrCancel;
    }
    QPointer<QDialog> guarded(dialog);
    int result = mrCancel;
    QEventLoop loop;
    connect(dialog, &QDialog::finished, &loop, [&result, &loop](int code) {
        result = code == QDialog::Rejected ? int(mrCancel) : code;
        loop.quit();
    });
    connect(this, &Application::terminateRequested, &loop, &QEventLoop::quit);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    // The modal window takes the keyboard, also where no window manager hands it over.
    dialog->activateWindow();
    if (!terminated_) {
        loop.exec(QEventLoop::DialogExec);
    }
    if (guarded != nullptr) {
        guarded->hide();
    }
    return terminated_ ? int(mrCancel) : result;
}

void Application::ShowException(const std::exception& error) {
    TMessageForm box(title_, TMessageForm::Icon::Stop, error.what(), {TMsgDlgBtn::mbOK});
    ShowModal(&box);
}

void Application::ShowExceptionNoThrow(const std::exception& error) noexcept {
    try {
        ShowException(error);
    } catch (...) {
        // Nothing is left that could show it.
    }
}

} // namespace platform
