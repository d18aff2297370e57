#include "TComboBoxStrings.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace platform {

namespace {

bool SortsBefore(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.compare(b) < 0;
}

} // namespace

int TComboBoxStrings::Count() const {
    return comboBox_->count();
}

std::string TComboBoxStrings::Strings(int index) const {
    return comboBox_->itemText(index).toStdString();
}

void TComboBoxStrings::Add(const std::string& item) {
    const QString text = QString::fromStdString(item);
    int at = comboBox_->count();
    if (sorted_) {
        // Binary search for the first item that sorts after the new one.
        int low = 0;
        int high = comboBox_->count();
        while (low < high) {
            const int mid = (low + high) / 2;
            if (SortsBefore(text, comboBox_->itemText(mid))) {
                high = mid;
            } else {
                low = mid + 1;
            }
        }
        at = low;
    }
    // Filling a list is not a choice of the user: it must not look like one.
    const QSignalBlocker blocker(comboBox_);
    const int current = comboBox_->currentIndex();
    comboBox_->insertItem(at, text);
    comboBox_->setCurrentIndex(current < 0 ? -1 : (current >= at ? current + 1 : current));
}

void TComboBoxStrings::Delete(int index) {
    const QSignalBlocker blocker(comboBox_);
    const int current = comboBox_->currentIndex();
    comboBox_->removeItem(index);
    if (current == index) {
        comboBox_->setCurrentIndex(-1);
    }
}

void TComboBoxStrings::Clear() {
    const QSignalBlocker blocker(comboBox_);
    comboBox_->clear();
}

int TComboBoxStrings::IndexOf(const std::string& item) const {
    const QString text = QString::fromStdString(item);
    for (int i = 0; i < comboBox_->count(); ++i) {
        if (comboBox_->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace platform
