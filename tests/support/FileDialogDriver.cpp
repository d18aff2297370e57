#include "FileDialogDriver.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Qt's own file dialog names its controls.
QComboBox* TypeList(QWidget* dialog) {
    return dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

QLineEdit* FileNameEdit(QWidget* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void Look(QWidget* window, FileDialogLook* look) {
    if (look == nullptr) {
        return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(window);
    ASSERT_NE(dialog, nullptr) << "not a file dialog: " << window->windowTitle().toStdString();
    look->title = dialog->windowTitle().toStdString();
    look->save = dialog->acceptMode() == QFileDialog::AcceptSave;
    look->types.clear();
    QComboBox* types = TypeList(dialog);
    ASSERT_NE(types, nullptr);
    for (int i = 0; i < types->count(); ++i) {
        look->types.push_back(types->itemText(i).toStdString());
    }
    look->chosenType = types->currentIndex() + 1;
    look->folder = dialog->directory().absolutePath().toStdString();
    look->fileName = FileNameEdit(dialog)->text().toStdString();
}

} // namespace

ModalDriver::Action ChooseFile(const std::string& name, int type, FileDialogLook* look) {
    return [name, type, look](QWidget* dialog) {
        Look(dialog, look);
        QComboBox* types = TypeList(dialog);
        QLineEdit* edit = FileNameEdit(dialog);
        if (types == nullptr || edit == nullptr) {
            ADD_FAILURE() << "not Qt's file dialog";
            dialog->close();
            return;
        }
        if (type > 1) {
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Home);
            for (int i = 1; i < type; ++i) {
                QTest::keyClick(types, Qt::Key_Down);
            }
        }
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        TypeInto(edit, QString::fromStdString(name));
        QTest::keyClick(edit, Qt::Key_Return);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take " << name;
            dialog->close();
        }
    };
}

ModalDriver::Action CancelFileDialog(FileDialogLook* look) {
    return [look](QWidget* dialog) {
        Look(dialog, look);
        QWidget* target = dialog->focusWidget() != nullptr ? dialog->focusWidget() : dialog;
        QTest::keyClick(target, Qt::Key_Escape);
    };
}

} // namespace testsupport
