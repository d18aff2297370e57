#include "TComboBoxStrings.h"

#include "TTextOrder.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QVariant>

namespace platform {

namespace {

constexpr int kBytesRole = Qt::UserRole;

} // namespace

int TComboBoxStrings::Count() const {
    return comboBox_->count();
}

std::string ItemBytes(const QComboBox* comboBox, int index) {
    const QVariant bytes = comboBox->itemData(index, kBytesRole);
    if (bytes.typeId() == QMetaType::QByteArray) {
        return bytes.toByteArray().toStdString();
    }
    return comboBox->itemText(index).toStdString();
}

std::string TComboBoxStrings::Strings(int index) const {
    return ItemBytes(comboBox_, index);
}

void TComboBoxStrings::Add(const std::string& item) {
    const QString text = QString::fromStdString(item);
    const QByteArray bytes(item.data(), static_cast<qsizetype>(item.size()));
    int at = comboBox_->count();
    if (sorted_) {
        // Binary search for the first item that sorts after the new one, in the user's order:
        // a name equal to others goes after them, so equal names keep the order they came in.
        const TTextOrder& order = TextOrder();
        int low = 0;
        int high = comboBox_->count();
        while (low < high) {
            const int mid = (low + high) / 2;
            if (order.Less(text, comboBox_->itemText(mid))) {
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
    comboBox_->insertItem(at, text, bytes);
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
    for (int i = 0; i < comboBox_->count(); ++i) {
        if (SameTextIgnoringCase(Strings(i), item)) {
            return i;
        }
    }
    return -1;
}

} // namespace platform
