// Filter texts of the file dialogs, as Qt name filters and as the extension a name typed
// without one gets.
#include "FileDialogFilter.h"

#include <gtest/gtest.h>

using platform::FileTypes;
using platform::QtNameFilters;

TEST(FileDialogFilter, BecomesOneQtNameFilterPerFileType) {
    struct Case {
        std::string filter;
        std::vector<std::string> qt;
    };
    const Case cases[] = {
        {"", {}},
        // A display text that names its patterns is shown as it is.
        {"Report file(*.RPF)|*.RPF", {"Report file(*.RPF)"}},
        {"Report file (*.RPF)|*.RPF", {"Report file (*.RPF)"}},
        {"Report file(*.RPF)|*.RPF|PDF file (*.pdf)|*.pdf|Texte|*.txt",
         {"Report file(*.RPF)", "PDF file (*.pdf)", "Texte (*.txt)"}},
        {"Images (*.png *.jpg)|*.png;*.jpg", {"Images (*.png *.jpg)"}},
        // Otherwise the patterns follow it, separated by blanks: Qt reads them from the last
        // parentheses, so none that the text holds of its own is taken for them.
        {"Images (*.png;*.jpg)|*.png;*.jpg; *.jpeg ",
         {"Images (*.png;*.jpg) (*.png *.jpg *.jpeg)"}},
        {"Rapports (anciens)|*.old", {"Rapports (anciens) (*.old)"}},
        {"Ventes d'été (*.csv)|*.txt", {"Ventes d'été (*.csv) (*.txt)"}},
        {"Ventes (été)|*.csv", {"Ventes (été) (*.csv)"}},
        // A last display text without patterns is no file type; one before a "|" is.
        {"Tout|*.*|Rien", {"Tout (*.*)"}},
        {"Tout|*.*|Vide|", {"Tout (*.*)", "Vide ()"}},
        {"Sans nom||*.x", {"Sans nom ()"}},
        {"|*.x", {" (*.x)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(QtNameFilters(c.filter), c.qt);
        EXPECT_EQ(FileTypes(c.filter).size(), c.qt.size());
    }
}

TEST(FileDialogFilter, ExtensionOfAFileTypeIsThatOfItsFirstPattern) {
    struct Case {
        std::string patterns;
        std::string extension;
    };
    const Case cases[] = {
        {"*.RPF", "RPF"},
        {"*.pdf;*.txt", "pdf"},
        {"*.tar.gz", ""},
        {"*.*", ""},
        {"*", ""},
        {"rapport.*", ""},
        {"*.", ""},
        {"*.r?f", ""},
        {"*.[ab]", ""},
        {"", ""},
        {"a*.txt", ""},
        {"*.d/x", ""},
        {" *.csv ;*.txt", "csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patterns);
        const auto types = FileTypes("Type|" + c.patterns);
        ASSERT_EQ(types.size(), 1U);
        EXPECT_EQ(platform::FileTypeExtension(types.front()), c.extension);
    }
}
