#pragma once

#include "TRPPage.h"

#include <QByteArray>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace reportpack {

struct ReportFileContents {
    std::string title;
    std::vector<std::unique_ptr<TRPPage>> pages;
};

// Why bytes are not a report file.
class ReportFileError : public std::runtime_error {
public:
    enum class Kind { Foreign, Newer, Damaged };
    ReportFileError(Kind kind, const std::string& detail, int version = 0)
        : std::runtime_error(detail), kind_(kind), version_(version) {}
    Kind ErrorKind() const { return kind_; }
    int FileVersion() const { return version_; }

private:
    Kind kind_;
    int version_;
};

// Reads a report file. Every count and length is checked against its cap and against the
// bytes that remain before anything is made, texts must be UTF-8, pictures PNG within the
// page limits; the whole file is read and checked before anything is answered.
class ReportFileReader {
public:
    // Throws ReportFileError.
    static ReportFileContents Read(const QByteArray& bytes);
    // Throws platform::Exception naming the file: "Cannot open file %s", or why it is no
    // report file.
    static ReportFileContents ReadFile(const std::string& fileName);
};

} // namespace reportpack
