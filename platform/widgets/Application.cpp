#include "Application.h"

#include "TButtonFocusStyle.h"
#include "TMessageForm.h"

#include "Exception.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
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

// Ends a modal loop when its window is hidden by the program (closed, or hidden in code); the
// hide that the window system sends when the window is minimised does not count.
class ModalEnd : public QObject {
public:
    ModalEnd(QWidget* form, QEventLoop& loop) : form_(form), loop_(loop) {
        form_->installEventFilter(this);
    }
    ~ModalEnd() override {
        if (form_ != nullptr) {
            form_->removeEventFilter(this);
        }
    }
    ModalEnd(const ModalEnd&) = delete;
    ModalEnd& operator=(const ModalEnd&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == form_ && event->type() == QEvent::Hide && form_->isHidden()) {
            loop_.quit();
        }
        return false;
    }

private:
    QPointer<QWidget> form_;
    QEventLoop& loop_;
};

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

void Application::Minimize() {
    std::vector<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        windows.emplace_back(window);
    }
    // A window's state change runs its handlers, which may do anything.
    for (const QPointer<QWidget>& window : windows) {
        if (window.isNull()) {
            continue;
        }
        const Qt::WindowType type = window->windowType();
        if ((type == Qt::Window || type == Qt::Dialog) && window->isVisible() &&
            !window->isMinimized()) {
            window->setWindowState(window->windowState() | Qt::WindowMinimized);
        }
    }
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

int Application::ShowModal(QWidget* form) {
    if (form->isVisible()) {
        throw Exception("Cannot make a visible window modal");
    }
    if (terminated_) {
        return mrCancel;
    }
    QPointer<QWidget> guarded(form);
    QEventLoop loop;
    ModalEnd end(form, loop);
    connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(this, &Application::terminateRequested, &loop, &QEventLoop::quit);
    form->setWindowModality(Qt::ApplicationModal);
    form->show();
    form->activateWindow();
    if (!terminated_ && !form->isHidden()) {
        loop.exec(QEventLoop::DialogExec);
    }
    if (guarded != nullptr) {
        guarded->hide();
        guarded->setWindowModality(Qt::NonModal);
    }
    return mrCancel;
}

void Application::OwnForm(QWidget* form) {
    std::erase_if(ownedForms_, [](const QPointer<QWidget>& owned) { return owned.isNull(); });
    ownedForms_.emplace_back(form);
}

void Application::DestroyOwnedForms() {
    while (!ownedForms_.empty()) {
        QPointer<QWidget> form = ownedForms_.back();
        ownedForms_.pop_back();
        delete form.data();
    }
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
