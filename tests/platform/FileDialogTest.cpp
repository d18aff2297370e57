// The file dialogs, answered as a user would: what they show, the name they give back and the
// file type chosen.
#include "Application.h"
#include "FileDialogDriver.h"
#include "TFileDialog.h"

#include <QListView>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using platform::TFileDialog;
using testsupport::ChooseFile;
using testsupport::FileDialogLook;
using testsupport::ModalDriver;

namespace {

const char* const Types = "Report file(*.RPF)|*.RPF|PDF file (*.pdf)|*.pdf|Tout|*.*";

struct Answer {
    bool confirmed = false;
    std::string fileName;
    int filterIndex = 0;
};

Answer Answered(TFileDialog& dialog, ModalDriver::Action action) {
    ModalDriver driver;
    driver.Expect(std::move(action));
    Answer answer;
    answer.confirmed = dialog.Execute();
    answer.fileName = dialog.FileName();
    answer.filterIndex = dialog.FilterIndex();
    return answer;
}

TFileDialog Save() {
    TFileDialog dialog(TFileDialog::TKind::Save);
    dialog.Title = "Save report";
    dialog.Filter = Types;
    dialog.DefaultExt = "RPF";
    return dialog;
}

} // namespace

TEST(FileDialog, ShowsItsTitleAndFileTypesOnTheCurrentFolder) {
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir here(dir.Path());
    TFileDialog dialog = Save();
    FileDialogLook look;
    const Answer answer = Answered(dialog, testsupport::CancelFileDialog(&look));
    EXPECT_FALSE(answer.confirmed);
    EXPECT_EQ(look.title, "Save report");
    EXPECT_TRUE(look.save);
    EXPECT_EQ(look.types,
              (std::vector<std::string>{"Report file(*.RPF)", "PDF file (*.pdf)", "Tout (*.*)"}));
    EXPECT_EQ(look.chosenType, 1);
    EXPECT_EQ(look.folder, fs::canonical(dir.Path()).string());
    EXPECT_EQ(look.fileName, "");

    TFileDialog open(TFileDialog::TKind::Open);
    open.Title = "Load report";
    open.Filter = "Report file (*.RPF)|*.RPF";
    Answered(open, testsupport::CancelFileDialog(&look));
    EXPECT_EQ(look.title, "Load report");
    EXPECT_FALSE(look.save);
    EXPECT_EQ(look.types, (std::vector<std::string>{"Report file (*.RPF)"}));
}

// A name typed without an extension gets that of the file type chosen, else the default one;
// one with an extension keeps it. An existing file is taken without a question.
TEST(FileDialog, SaveAddsTheExtensionOfTheChosenType) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "existe.RPF", "old");
    struct Case {
        std::string typed;
        int type;
        std::string fileName;
    };
    const Case cases[] = {
        {"essai", 1, "essai.RPF"},       {"essai", 2, "essai.pdf"},
        {"essai", 3, "essai.RPF"},       {"essai.txt", 1, "essai.txt"},
        {"existe.RPF", 1, "existe.RPF"}, {"existe", 1, "existe.RPF"},
        {"Été 2024", 1, "Été 2024.RPF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " / type " + std::to_string(c.type));
        TFileDialog dialog = Save();
        const Answer answer = Answered(dialog, ChooseFile(dir / c.typed, c.type));
        EXPECT_TRUE(answer.confirmed);
        EXPECT_EQ(answer.fileName, dir / c.fileName);
        EXPECT_EQ(answer.filterIndex, c.type);
    }
    EXPECT_EQ(testsupport::ReadFile(dir / "existe.RPF"), "old") << "the dialog writes nothing";
}

// The open dialog gives back a name that does not exist, and adds no extension.
TEST(FileDialog, OpenTakesAnyNameAsTyped) {
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir here(dir.Path());
    for (const std::string typed : {"absent.RPF", "absent"}) {
        TFileDialog dialog(TFileDialog::TKind::Open);
        dialog.Filter = "Report file (*.RPF)|*.RPF";
        const Answer answer = Answered(dialog, ChooseFile(typed));
        EXPECT_TRUE(answer.confirmed);
        EXPECT_EQ(answer.fileName, fs::canonical(dir.Path()).string() + "/" + typed);
        EXPECT_EQ(answer.filterIndex, 1);
    }
}

// "*.RPF" lists report files whatever the case of their names, and nothing else.
TEST(FileDialog, PatternsMatchWhateverTheCase) {
    testsupport::TempDir dir;
    testsupport::ScopedCurrentDir here(dir.Path());
    for (const char* name : {"a.RPF", "b.rpf", "c.Rpf", "d.txt", "e.RPF.bak"}) {
        testsupport::WriteFile(dir / name, "x");
    }
    TFileDialog dialog(TFileDialog::TKind::Open);
    dialog.Filter = "Report file (*.RPF)|*.RPF";
    std::vector<std::string> listed;
    Answered(dialog, [&](QWidget* window) {
        auto* view = window->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        // The folder is read in the background.
        testsupport::WaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 3; });
        testsupport::WaitFor([] { return false; }, 200);
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            listed.push_back(
                view->model()->index(row, 0, view->rootIndex()).data().toString().toStdString());
        }
        testsupport::CancelFileDialog()(window);
    });
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.RPF", "b.rpf", "c.Rpf"}));
}

// Terminating the application ends an open dialog as cancelled, and one opened afterwards
// never shows.
TEST(FileDialog, TerminatingEndsItCancelled) {
    TFileDialog dialog = Save();
    const Answer answer = Answered(dialog, [](QWidget*) { platform::App().Terminate(); });
    EXPECT_FALSE(answer.confirmed);
    TFileDialog after = Save();
    EXPECT_FALSE(after.Execute());
    platform::App().Initialize();
}
