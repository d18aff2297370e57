#include "TestSupport.h"

#include "TMessageForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::random_device random;
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        path_ = base / ("ziru-test-" + std::to_string(random()));
        if (fs::create_directory(path_)) {
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code error;
    // Tests may leave read-only folders behind; make them removable first.
    for (auto it = fs::recursive_directory_iterator(path_, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(path_, error);
}

ScopedCurrentDir::ScopedCurrentDir(const fs::path& dir) : previous_(fs::current_path()) {
    fs::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code error;
    fs::current_path(previous_, error);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

ModalDriver::ModalDriver() : timer_(new QTimer) {
    timer_->setInterval(5);
    QObject::connect(timer_, &QTimer::timeout, [this] { Poll(); });
    timer_->start();
}

ModalDriver::~ModalDriver() {
    timer_->stop();
    delete timer_;
    EXPECT_TRUE(actions_.empty()) << actions_.size() << " expected modal window(s) never came";
    EXPECT_FALSE(unexpected_) << "a modal window came that the test did not expect";
}

void ModalDriver::Expect(Action action) {
    actions_.push_back(std::move(action));
}

void ModalDriver::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal == lastHandled_) {
        return;
    }
    // A user types into the window that has the keyboard: wait for the window to be active.
    if (QApplication::activeWindow() != modal) {
        if (modal != waitingFor_) {
            waitingFor_ = modal;
            waitingSince_.start();
            return;
        }
        if (waitingSince_.elapsed() < 1000) {
            return;
        }
    }
    lastHandled_ = modal;
    seen_.push_back(std::string(modal->metaObject()->className()) + ": " +
                    modal->windowTitle().toStdString());
    if (const auto* message = qobject_cast<platform::TMessageForm*>(modal)) {
        texts_.push_back(message->Text());
    }
    if (actions_.empty()) {
        unexpected_ = true;
        modal->close();
        return;
    }
    Action action = std::move(actions_.front());
    actions_.pop_front();
    action(modal);
}

void StartModalWatchdog() {
    static QTimer timer;
    static QPointer<QWidget> watched;
    static QElapsedTimer since;
    QObject::connect(&timer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            watched = nullptr;
            return;
        }
        if (modal != watched) {
            watched = modal;
            since.start();
            return;
        }
        if (since.elapsed() > 10000) {
            std::string text;
            if (const auto* message = qobject_cast<platform::TMessageForm*>(modal)) {
                text = message->Text();
            }
            ADD_FAILURE() << "a modal window stayed unanswered: "
                          << modal->windowTitle().toStdString() << ": " << text;
            watched = nullptr;
            modal->close();
        }
    });
    timer.start(200);
}

ModalDriver::Action PressButton(const QString& caption) {
    return [caption](QWidget* window) {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->text() == caption) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption.toStdString();
        window->close();
    };
}

ModalDriver::Action PressKey(int key, Qt::KeyboardModifiers modifiers) {
    return [key, modifiers](QWidget* window) {
        QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    };
}

ModalDriver::Action PressKeys(std::vector<Key> keys) {
    return [keys](QWidget* window) {
        for (const Key& key : keys) {
            QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
            QTest::keyClick(target, static_cast<Qt::Key>(key.key), key.modifiers);
            if (!window->isVisible()) {
                return;
            }
        }
    };
}

ModalDriver::Action CloseWindow() {
    return [](QWidget* window) { window->close(); };
}

void TypeInto(QWidget* widget, const QString& text) {
    // Qt's key codes for letters are those of the capitals, as in Latin-1.
    for (const QChar c : text) {
        const auto key = static_cast<Qt::Key>(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

void Drain() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::optional<std::string> Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void ScopedEnv::Set(const std::string& name, const std::optional<std::string>& value) {
    saved_.emplace_back(name, Env(name.c_str()));
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

void ScopedEnv::Restore() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second) {
            ::setenv(it->first.c_str(), it->second->c_str(), 1);
        } else {
            ::unsetenv(it->first.c_str());
        }
    }
    saved_.clear();
}

std::string TestExecutableFolder() {
    return fs::canonical("/proc/self/exe").parent_path().string() + "/";
}

ScopedLocales::ScopedLocales() {
    env_.Set("LOCPATH", folder_.Path().string());
}

bool ScopedLocales::Build(const std::string& source, const std::string& name) {
    const std::string command = "localedef -i '" + source + "' -f UTF-8 '" +
                                (folder_.Path() / name).string() + "' >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
}

} // namespace testsupport
