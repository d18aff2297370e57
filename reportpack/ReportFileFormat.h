#pragma once

#include <cstddef>
#include <cstdint>

// The report file's fixed values; REPORT-FILE.md beside this file describes the format.
namespace reportpack::ReportFileFormat {

inline constexpr unsigned char Magic[8] = {0x89, 'R', 'P', 'F', '\r', '\n', 0x1a, '\n'};
inline constexpr std::uint16_t Version = 1;

inline constexpr std::size_t MaxFileBytes = 512u * 1024 * 1024;
inline constexpr std::size_t MaxTitleBytes = 65536;
inline constexpr std::uint32_t MaxPages = 100000;
inline constexpr std::size_t MaxPaperKeyBytes = 64;

enum ItemTag : std::uint8_t { TagText = 1, TagLine = 2, TagRect = 3, TagImage = 4 };

// The fewest bytes each record takes, to check counts against the bytes that remain.
inline constexpr std::size_t MinPageBytes = 4 + 16 + 1 + 4 + 4;
inline constexpr std::size_t MinFontBytes = 4 + 8 + 2 + 1;
inline constexpr std::size_t MinItemBytes = 1 + 16 + 4 + 4 + 4;
inline constexpr std::size_t TrailerBytes = 4;

// CRC-32 (the polynomial of zlib and PNG).
std::uint32_t Crc32(const unsigned char* data, std::size_t size, std::uint32_t crc = 0);

} // namespace reportpack::ReportFileFormat
