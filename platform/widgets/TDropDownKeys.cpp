/*
 * Filters the key presses of a combo box's drop-down view and steps in only while nothing is
 * selected there: a plain Down or Up then selects the first enabled row and goes no further. Other
 * events pass on to the view.
 */
#include "TDropDownKeys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace platform {

TDropDownKeys::TDropDownKeys(QComboBox* comboBox) : QObject(comboBox), comboBox_(comboBox) {}

void TDropDownKeys::Install(QComboBox* comboBox) {
    auto* keys = new TDropDownKeys(comboBox);
    // Only the view in place at this call is watched; one set later on the combo box needs its own
    // Install.
    comboBox->view()->installEventFilter(keys);
}

bool TDropDownKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || watched != comboBox_->view()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool arrow = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up;
    // Arrows of the numeric keypad carry KeypadModifier, so it is masked out; Alt+Down or Shift+Up
    // still reach the view.
    if (!arrow || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    QAbstractItemView* view = comboBox_->view();
    QItemSelectionModel* selection = view->selectionModel();
    if (selection == nullptr || selection->hasSelection()) {
        return false;
    }
    // Nothing highlighted yet: the first item that can be chosen is.
    const QAbstractItemModel* model = comboBox_->model();
    const QModelIndex root = comboBox_->rootModelIndex();
    for (int row = 0; row < model->rowCount(root); ++row) {
        const QModelIndex item = model->index(row, comboBox_->modelColumn(), root);
        if (item.flags() & Qt::ItemIsEnabled) {
            selection->setCurrentIndex(item, QItemSelectionModel::ClearAndSelect);
            view->scrollTo(item);
            // Consumed, or the view would move on from the row just selected.
            return true;
        }
    }
    return false;
}

} // namespace platform
