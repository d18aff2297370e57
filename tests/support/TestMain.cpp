#include "Application.h"
#include "ProgramIdentity.h"
#include "TestSupport.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Qt warnings are fatal in tests. The offscreen platform warns that it cannot pass some
// requests (a fixed size, raising a window) on to a window system it does not have; those say
// nothing about the program.
void FatalWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    std::fprintf(stderr, "%s\n", qPrintable(message));
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        std::abort();
    }
}

} // namespace

// Every test process gets its own settings and data folders, so nothing of the user's is read
// or written, and real windows run offscreen.
int main(int argc, char** argv) {
    static testsupport::TempDir home;
    const std::string config = home / "config";
    const std::string data = home / "data";
    const std::string runtime = home / "runtime";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    qInstallMessageHandler(FatalWarnings);
    QApplication application(argc, argv);
    platform::App().Initialize();
    platform::App().SetTitle(platform::ApplicationName);
    testsupport::StartModalWatchdog();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The windows the application object owns go while QApplication is still there.
    platform::App().DestroyOwnedForms();
    return result;
}
