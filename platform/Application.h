#pragma once

#include <QObject>
#include <QPointer>
#include <exception>
#include <string>

class QDialog;
class QWidget;

namespace platform {

// Modal results, as the message dialogs and modal windows return them.
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

// The application object: title, main window, the message loop and its end, and the one
// place where an exception escaping an event handler is shown.
class Application : public QObject {
    Q_OBJECT
public:
    static Application& Instance();

    // Prepares a run: no main window, not terminating. Called once per run (and by tests).
    void Initialize();

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

    QWidget* MainForm() const { return mainForm_; }
    // The first window created becomes the main window.
    void RegisterForm(QWidget* form);

    // Shows the main window, then handles messages until termination is requested.
    // Returns at once when there is no main window.
    void Run();

    // Queues the end of the message loop. From now on every modal showing ends at once.
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Handles every message that is waiting, then returns.
    void ProcessMessages();

    // Shows the dialog modally until it is done, or until termination is requested;
    // returns its modal result (mrCancel when closed by its close box or terminating).
    int ShowModal(QDialog* dialog);

    // The default error box: the message, captioned with the title, stop icon, "OK".
    void ShowException(const std::exception& error);

    // Every event handler is entered through here, so that no exception crosses Qt's code.
    template <class Handler> void Guard(Handler&& handler) noexcept {
        try {
            handler();
        } catch (const std::exception& error) {
            ShowExceptionNoThrow(error);
        } catch (...) {
            ShowExceptionNoThrow(std::runtime_error("Unknown error"));
        }
    }

Q_SIGNALS:
    void terminateRequested();

private:
    Application() = default;
    void ShowExceptionNoThrow(const std::exception& error) noexcept;

    std::string title_;
    QPointer<QWidget> mainForm_;
    bool terminated_ = false;
};

inline Application& App() {
    return Application::Instance();
}

// Places a window in the middle of the screen it is on.
void CenterOnScreen(QWidget* window);

// The windows are laid out for an 8-point "MS Sans Serif"; where that font is missing, the
// closest narrow sans-serif font stands in, so that texts keep to their places.
void UseDialogFont(QWidget* window);

} // namespace platform
