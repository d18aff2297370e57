#pragma once

#include <string>

// The report pack's own texts, in English, as the windows above it show them.
namespace reportpack::RPStrings {

inline constexpr const char* SaveReport = "Save report";
inline constexpr const char* LoadReport = "Load report";
inline constexpr const char* ReportFile = "Report file";
inline constexpr const char* FileDoesNotExist = "File does not exist";
inline constexpr const char* CannotCreateFile = "Cannot create file %s";
inline constexpr const char* CannotOpenFile = "Cannot open file %s";
inline constexpr const char* NotAReportFile = "File %s is not a report file";
inline constexpr const char* NewerReportFile =
    "File %s was written by a newer version of the program (report file version %d)";
inline constexpr const char* DamagedReportFile = "File %s is damaged (%s)";
inline constexpr const char* NoPrinter = "No printer is installed";
inline constexpr const char* NoDefaultPrinter = "No default printer is set";
inline constexpr const char* CannotPrint = "Cannot print on %s";

// `text` with its first "%s" replaced by `value` (and so on, in order).
std::string Format(const char* text, const std::string& value);
std::string Format(const char* text, const std::string& first, const std::string& second);

} // namespace reportpack::RPStrings
