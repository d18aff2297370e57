#pragma once

#include <QByteArray>
#include <string>

namespace reportpack {

// Writes a whole file so that an existing one is replaced only by a complete new one: the
// bytes go to a temporary file beside the target, which is flushed to disk and then renamed
// over it. On any failure the temporary file is removed, the target stays as it was, and
// "Cannot create file %s" is thrown.
class SafeFileWriter {
public:
    static void Write(const std::string& fileName, const QByteArray& bytes);
};

} // namespace reportpack
