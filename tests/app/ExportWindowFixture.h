#pragma once

#include "Exq7120a.h"
#include "TestSupport.h"

#include <QComboBox>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A single-user data folder, an ffserver.in holding SOLO in a private current directory, and
// an export window on them, as the program would create it.
class ExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Alias(const std::string& name) const { return data_ / (name + ".db"); }
    // Makes the export window (its create handler connects and lists the aliases).
    void CreateWindow();

    // The user picks the item of a list by its text, with the arrow keys.
    void Choose(QComboBox* list, const std::string& text);
    void ChooseTable(const std::string& alias, const std::string& table);
    std::vector<std::string> Items(const QComboBox* list) const;

    // The output file of a table, beside the test executable; removed at the end.
    std::string OutputPath(const std::string& table);
    void ClickExport();

    TempDir data_;
    TempDir cwd_;
    std::unique_ptr<ScopedCurrentDir> inCwd_;
    std::unique_ptr<TFormExport> form_;
    std::vector<std::string> outputs_;
};

} // namespace testsupport
