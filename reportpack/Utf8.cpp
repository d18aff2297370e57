/*
 * Checks UTF-8 through Qt and counts code points by skipping continuation bytes (10xxxxxx): "é",
 * bytes C3 A9, counts once.
 */
#include "Utf8.h"

#include <QByteArrayView>

namespace reportpack {

bool IsValidUtf8(std::string_view text) {
    return QByteArrayView(text.data(), static_cast<qsizetype>(text.size())).isValidUtf8();
}

std::size_t CodePointCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) {
            ++count;
        }
    }
    return count;
}

} // namespace reportpack
