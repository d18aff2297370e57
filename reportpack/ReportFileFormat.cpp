/*
 * Computes the report file's checksum with one table lookup per byte, from a table built at
 * compile time.
 */
#include "ReportFileFormat.h"

#include <array>

namespace reportpack::ReportFileFormat {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> Table = MakeTable();

} // namespace

std::uint32_t Crc32(const unsigned char* data, std::size_t size, std::uint32_t crc) {
    // Inverting on entry and on return lets a checksum be continued: pass the result for the first
    // part as `crc` with the second.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) {
        crc = Table[(crc ^ data[i]) & 0xffu] ^ (crc >> 8);
    }
    return ~crc;
}

} // namespace reportpack::ReportFileFormat
