#pragma once

#include "Exq7120a.h"
#include "TestSupport.h"

#include "TGauge.h"
#include "TffTable.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Delivered at each point where a running export (its table open) handles the waiting
// messages: records the gauge's progress and the button's caption there, and lets a test act
// as the user at that moment.
class MessagePoints : public QObject {
public:
    explicit MessagePoints(TFormExport& form) : form_(form) { Arm(); }
    std::vector<std::int64_t> progress;
    std::vector<QString> captions;
    std::function<void(std::size_t point)> onPoint;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) {
            return QObject::event(event);
        }
        if (form_.TableFF->Active()) {
            progress.push_back(form_.Gauge->Progress());
            captions.push_back(form_.bExporter->text());
            if (onPoint) {
                onPoint(progress.size());
            }
            Arm();
        }
        return true;
    }

private:
    void Arm() { QCoreApplication::postEvent(this, new QEvent(QEvent::User)); }
    TFormExport& form_;
};

// A single-user data folder, an ffserver.in holding SOLO in a private current directory, and
// an export window on them, as the program would create it.
class ExportWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string Alias(const std::string& name) const { return data_ / (name + ".db"); }
    // Makes the export window (its create handler connects and lists the aliases).
    void CreateWindow();

    // The user picks the item of a list by its text, with the mouse.
    void Choose(QComboBox* list, const std::string& text);
    // The same, for the item at `index` (items may show alike).
    void ChooseAt(QComboBox* list, int index);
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
