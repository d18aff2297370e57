#pragma once

#include "TRPPage.h"

#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

namespace reportpack {

// The bytes of a report file for a title and its pages.
class ReportFileWriter {
public:
    ReportFileWriter(const std::string& title, const std::vector<std::unique_ptr<TRPPage>>& pages);
    const QByteArray& Bytes() const { return bytes_; }

private:
    void U8(std::uint8_t value);
    void U16(std::uint16_t value);
    void U32(std::uint32_t value);
    void F64(double value);
    void Rgb(QRgb value) { U32(value); }
    void Text(const std::string& text);
    void Bytes(const QByteArray& bytes);
    void Page(const TRPPage& page);

    QByteArray bytes_;
};

} // namespace reportpack
