#include "Application.h"
#include "TestSupport.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

// Every test process gets its own settings and data folders, so nothing of the user's is read
// or written, and real windows run offscreen.
int main(int argc, char** argv) {
    static testsupport::TempDir home;
    const std::string config = home / "config";
    const std::string data = home / "data";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(data);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_FATAL_WARNINGS", "1", 0);
    QApplication application(argc, argv);
    platform::App().Initialize();
    platform::App().SetTitle("Ziruduverur AV");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
