#pragma once

#include "MessageDlg.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

class QDialog;
class QWidget;

namespace platform {

// The application object: title, main window, the message loop and its end, and the one
// place where an exception escaping an event handler is shown.
class Application : public QObject {
    Q_OBJECT
public:
    static Application& Instance();

    // Prepares a run: no main window, not terminating, the message dialogs of MessageDlg
    // installed, and the style that shows which button has the focus. Called once per run
    // (and by tests).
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

    // Minimises the whole application: every one of its windows on the screen goes down
    // together. Those already minimised stay so; hidden windows stay hidden.
    void Minimize();

    // Shows the dialog modally until it is done, or until termination is requested;
    // returns its modal result (mrCancel when closed by its close box or terminating).
    int ShowModal(QDialog* dialog);

    // Shows a window (not a dialog) modally until it is closed, hidden or destroyed, or until
    // termination is requested, which hides it; returns mrCancel. A window that is already
    // visible cannot be made modal.
    int ShowModal(QWidget* form);

    // The windows the application object owns. A top-level window has no parent, so the
    // application keeps them here and destroys those still there, newest first, when the run
    // ends (DestroyOwnedForms, called by the program's main while QApplication is alive); a
    // window that destroyed itself before simply is no longer there.
    void OwnForm(QWidget* form);
    void DestroyOwnedForms();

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
    std::vector<QPointer<QWidget>> ownedForms_;
    bool terminated_ = false;
};

inline Application& App() {
    return Application::Instance();
}

// Connects a signal to an event handler of `receiver`, entered through the application's
// guard. The handler takes the sender first, then as many of the signal's leading arguments
// as it declares:
//   ConnectGuarded(bExporter, &QPushButton::clicked, this, &TFormExport::bExporterClick);
//   ConnectGuarded(RPPreview, &TRPPreview::OnProgressUpdate, this,
//                  &TRPStandardPreview::RPPreviewProgressUpdate); // (QObject*, int)
// The connection ends with the sender or the receiver.
template <class Sender, class Signal, class Receiver, class Handled, class... Args>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, Receiver* receiver,
                                       void (Handled::*handler)(QObject*, Args...)) {
    static_assert(std::is_base_of_v<Handled, Receiver>, "the handler must be the receiver's");
    return QObject::connect(sender, signal, receiver, [sender, receiver, handler](Args... args) {
        App().Guard([&] { (receiver->*handler)(sender, args...); });
    });
}

} // namespace platform
