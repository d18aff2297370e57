#include "Application.h"

#include "TMessageForm.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

Application& Application::Instance() {
    static Application* instance = new Application; // lives as long as the process
    return *instance;
}

void Application::Initialize() {
    mainForm_ = nullptr;
    terminated_ = false;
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

void UseDialogFont(QWidget* window) {
    QFont font = window->font();
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setPointSize(8);
    window->setFont(font);
}

void CenterOnScreen(QWidget* window) {
    QScreen* screen =
        window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace platform
