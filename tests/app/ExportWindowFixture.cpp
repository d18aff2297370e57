/*
 * Prepares the surroundings of an export window test and works its lists with mouse clicks. SetUp
 * puts data and current folder in temporary directories, and only then may CreateWindow build the
 * form that the other helpers use. Paths handed out by OutputPath are remembered, and TearDown
 * deletes them.
 */
#include "ExportWindowFixture.h"

#include "Application.h"
#include "FileSystem.h"
#include "FormatSettings.h"
#include "ProgramIdentity.h"
#include "SqliteFixture.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTest>
#include <filesystem>

namespace testsupport {

void ExportWindowTest::SetUp() {
    platform::App().Initialize();
    platform::App().SetTitle(platform::ApplicationName);
    platform::FormatSettings().LoadFromEnvironment();
    SetDataFolder(data_.Path().string());
    WriteFile(cwd_ / "ffserver.in", "SOLO\r\n");
    inCwd_ = std::make_unique<ScopedCurrentDir>(cwd_.Path());
}

void ExportWindowTest::TearDown() {
    // The form goes first, while the current folder it worked in is still set.
    form_.reset();
    inCwd_.reset();
    for (const std::string& path : outputs_) {
        // With an error code a failed removal does not throw, so the remaining paths are still
        // handled.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    platform::App().Initialize();
}

void ExportWindowTest::CreateWindow() {
    form_ = std::make_unique<TFormExport>();
}

void ExportWindowTest::Choose(QComboBox* list, const std::string& text) {
    const int target = list->findText(QString::fromStdString(text), Qt::MatchExactly);
    // Ends only this function; a caller such as ChooseTable carries on after the failure.
    ASSERT_GE(target, 0) << "no item " << text;
    ChooseAt(list, target);
}

void ExportWindowTest::ChooseAt(QComboBox* list, int target) {
    // Opens the list and clicks the item, as a user with a mouse does.
    list->showPopup();
    QAbstractItemView* view = list->view();
    // The click needs a position, so the row is turned into a model index, scrolled into view and
    // located.
    const QModelIndex item = view->model()->index(target, list->modelColumn(), view->rootIndex());
    view->scrollTo(item);
    const QPoint at = view->visualRect(item).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(list->currentIndex(), target) << "the click did not choose item " << target;
}

void ExportWindowTest::ChooseTable(const std::string& alias, const std::string& table) {
    Choose(form_->cboAlias, alias);
    Choose(form_->ComboBoxTables, table);
}

std::vector<std::string> ExportWindowTest::Items(const QComboBox* list) const {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) {
        items.push_back(list->itemText(i).toStdString());
    }
    return items;
}

std::string ExportWindowTest::OutputPath(const std::string& table) {
    const std::string path = platform::ExecutableFolder() + table + ".txt";
    // Recorded even if the file is never created; removing a missing path does no harm.
    outputs_.push_back(path);
    return path;
}

void ExportWindowTest::ClickExport() {
    QTest::mouseClick(form_->bExporter, Qt::LeftButton);
}

} // namespace testsupport
