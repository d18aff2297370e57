#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <csignal>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace testsupport {

// A fresh folder removed at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Changes the current directory for the scope.
class ScopedCurrentDir {
public:
    explicit ScopedCurrentDir(const std::filesystem::path& dir);
    ~ScopedCurrentDir();

private:
    std::filesystem::path previous_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Drives the modal windows a test opens, as a user would: each expected window is waited
// for, handed to its action (type, click, close) and recorded. A window that never comes
// fails the test when the driver is destroyed, and so does one that nobody expected.
class ModalDriver {
public:
    using Action = std::function<void(QWidget* window)>;

    ModalDriver();
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // The next modal window that appears gets `action`.
    void Expect(Action action);
    // The windows seen so far, in order (their class name and caption).
    const std::vector<std::string>& Seen() const { return seen_; }
    // Message texts of the message dialogs seen, CRs included.
    const std::vector<std::string>& Texts() const { return texts_; }
    int Pending() const { return static_cast<int>(actions_.size()); }

private:
    void Poll();

    std::deque<Action> actions_;
    std::vector<std::string> seen_;
    std::vector<std::string> texts_;
    QPointer<QWidget> lastHandled_;
    QPointer<QWidget> waitingFor_;
    QElapsedTimer waitingSince_;
    class QTimer* timer_;
    bool unexpected_ = false;
};

// Closes a modal window that stays unanswered for ten seconds, failing the test, so that a
// window nobody drives ends in a failure that names it instead of a hung test.
void StartModalWatchdog();

// Common actions on message dialogs.
ModalDriver::Action PressButton(const QString& caption);
ModalDriver::Action PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Keys typed one after the other, each to the control that has the focus by then.
struct Key {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
ModalDriver::Action PressKeys(std::vector<Key> keys);
ModalDriver::Action CloseWindow();

// Types text into `widget` as key presses, accented letters included.
void TypeInto(QWidget* widget, const QString& text);

// A limit on the size of the files the process writes, for the scope: a write past it fails
// with EFBIG, as on a full disk (the signal it would raise is ignored, as the program does).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

// The value of an environment variable, nullopt when it is not set.
std::optional<std::string> Env(const char* name);

// Sets (or, with nullopt, unsets) environment variables for a scope, restoring them after.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv() { Restore(); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    void Set(const std::string& name, const std::optional<std::string>& value);
    // Puts back what the variables were before the first Set, now rather than at the end.
    void Restore();

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Handles the waiting events a few times over, so that what they post (notices, paints) is
// through too.
void Drain();

// Waits (handling events) until `done` holds or the time runs out.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

// The folder the tests' helper files are built into (the test executable's folder).
std::string TestExecutableFolder();

// Real locales built into a private folder (LOCPATH), so that a test does not depend on what
// the machine has installed, and the variables that choose one (LC_ALL, LC_COLLATE, LANG);
// all of them are restored at the end.
class ScopedLocales {
public:
    ScopedLocales();
    ScopedLocales(const ScopedLocales&) = delete;
    ScopedLocales& operator=(const ScopedLocales&) = delete;

    // Builds `name` ("fr_FR.UTF-8") from the locale source `source` ("fr_FR") in UTF-8;
    // false when localedef cannot.
    bool Build(const std::string& source, const std::string& name);
    // Sets LC_ALL.
    void Use(const std::string& name) { Set("LC_ALL", name); }
    void Set(const char* variable, const std::string& value) { env_.Set(variable, value); }

private:
    TempDir folder_;
    ScopedEnv env_;
};

} // namespace testsupport
