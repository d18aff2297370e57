#include "TStrings.h"

#include <QString>

namespace platform {

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

void TStringList::Delete(int index) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

int TStringList::IndexOf(const std::string& item) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (SameTextIgnoringCase(items_[i], item)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace platform
