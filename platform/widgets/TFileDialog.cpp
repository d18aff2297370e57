/*
 * Runs Qt's file dialog modally and keeps the confirmed path and file type. Execute builds a fresh
 * dialog from the public fields at each call, so they must be set before it. The dialog subclass
 * settles the default extension at the last moment, in accept, because the user may change the
 * file type until then.
 */
#include "TFileDialog.h"

#include "Application.h"
#include "FileDialogFilter.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Picks the extension for a name typed without one as the user confirms it, from the file
// type chosen by then.
class TQtFileDialog : public QFileDialog {
public:
    TQtFileDialog(const std::string& filter, const std::string& defaultExt)
        : types_(FileTypes(filter)), defaultExt_(defaultExt) {
        for (const std::string& name : QtNameFilters(filter)) {
            nameFilters_.append(QString::fromStdString(name));
        }
    }

    const QStringList& NameFilters() const { return nameFilters_; }

    // From 1; 0 without file types.
    int ChosenType() const {
        // indexOf gives -1 for a filter that is not in the list, hence 0; the third filter gives
        // 3. Of two identical filters, the first is reported.
        return static_cast<int>(nameFilters_.indexOf(selectedNameFilter())) + 1;
    }

protected:
    void accept() override {
        std::string extension;
        if (!defaultExt_.empty()) {
            const int chosen = ChosenType();
            if (chosen >= 1 && chosen <= static_cast<int>(types_.size())) {
                // The number counts from 1 and the vector from 0: type 2 reads types_[1]. This
                // relies on types_ and nameFilters_ listing the file types in the same order.
                extension = FileTypeExtension(types_[static_cast<std::size_t>(chosen - 1)]);
            }
            if (extension.empty()) {
                extension = defaultExt_;
            }
        }
        // Must come before the base accept, which applies the suffix to the typed name. An empty
        // extension clears it.
        setDefaultSuffix(QString::fromStdString(extension));
        QFileDialog::accept();
    }

private:
    std::vector<TFileType> types_;
    std::string defaultExt_;
    QStringList nameFilters_;
};

} // namespace

bool TFileDialog::Execute() {
    TQtFileDialog dialog(Filter, DefaultExt);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QString::fromStdString(Title));
    dialog.setFileMode(QFileDialog::AnyFile);
    if (kind_ == TKind::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    }
    dialog.setDirectory(QDir::current());
    if (!dialog.NameFilters().isEmpty()) {
        dialog.setNameFilters(dialog.NameFilters());
    }
    // The patterns match whatever the case of the names ("*.RPF" takes "essai.rpf").
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);

    // On either false return, fileName_ and filterIndex_ keep what an earlier Execute stored.
    if (App().ShowModal(&dialog) != QDialog::Accepted) {
        return false;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) {
        return false;
    }
    fileName_ = files.front().toStdString();
    // Without file types ChosenType gives 0; the index reported is still 1.
    filterIndex_ = std::max(1, dialog.ChosenType());
    return true;
}

} // namespace platform
