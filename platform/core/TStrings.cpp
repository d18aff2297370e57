#include "TStrings.h"

#include "StrUtils.h"

#include <QByteArrayView>
#include <QString>

namespace platform {

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    const QByteArrayView aBytes(a.data(), static_cast<qsizetype>(a.size()));
    const QByteArrayView bBytes(b.data(), static_cast<qsizetype>(b.size()));
    if (!aBytes.isValidUtf8() || !bBytes.isValidUtf8()) {
        // Bytes of another code page: letters beyond ASCII cannot be told apart by case, and
        // replacement characters would make different names equal.
        return SameTextAscii(a, b);
    }
    return QString::fromUtf8(aBytes).compare(QString::fromUtf8(bBytes), Qt::CaseInsensitive) == 0;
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
