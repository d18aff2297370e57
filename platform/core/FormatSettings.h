#pragma once

#include "DateUtils.h"

#include <cstddef>
#include <locale.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The process-wide format settings. The date formats use the class library's pattern
// language ("yyyy-mm-dd", "/" for the date separator); the long time format and the decimal
// separator are the user's, read from the environment's locale (LC_TIME, LC_NUMERIC, LANG)
// without changing the process locale.
class TFormatSettings {
public:
    // The neutral settings of the "C" locale.
    TFormatSettings();

    std::string ShortDateFormat;
    std::string LongDateFormat;
    char DateSeparator = '/';
    std::string DecimalSeparator = ".";

    // Re-reads everything from the environment's locale.
    void LoadFromEnvironment();

    // The date by ShortDateFormat.
    std::string FormatShortDate(const TDateTimeParts& value) const;
    // The time of day by the user's long time format.
    std::string FormatLongTime(const TDateTimeParts& value) const;
    // The date, then a blank and the time when the time of day is not midnight.
    std::string FormatDateTime(const TDateTimeParts& value) const;
    // A date or time by a pattern of the class library's pattern language.
    std::string FormatPattern(std::string_view pattern, const TDateTimeParts& value) const;

    // General format, at most 15 significant digits, no trailing zeros, the decimal separator
    // above. Plain notation from 1E-5 up to 15 digits before the point; otherwise the
    // exponent form "1.5E20", "1E-7" (no "+", no leading zeros). NAN, INF and -INF.
    std::string FloatToStr(double value) const;

    // An exact decimal in '.' notation ("-12.50") with the decimal separator above.
    std::string DecimalToStr(std::string_view plainDecimal) const;

    // The same, appended to `out` (the export builds its lines this way).
    void AppendShortDate(std::string& out, const TDateTimeParts& value) const;
    void AppendLongTime(std::string& out, const TDateTimeParts& value) const;
    void AppendDateTime(std::string& out, const TDateTimeParts& value) const;
    void AppendPattern(std::string& out, std::string_view pattern,
                       const TDateTimeParts& value) const;
    void AppendFloat(std::string& out, double value) const;
    void AppendDecimal(std::string& out, std::string_view plainDecimal) const;

private:
    // A pattern taken apart: fixed text, the date separator, or one field (`count` times the
    // lower-case `letter`; "mm" after an hour is minutes).
    struct TPatternPiece {
        enum class Kind { Text, Separator, Field };
        Kind kind = Kind::Text;
        char letter = 0;
        std::size_t count = 0;
        bool afterHour = false;
        std::string text;
        // A field that is a number: its value and its least number of digits.
        bool Number(const TDateTimeParts& value, int& number, int& digits) const;
    };
    static std::vector<TPatternPiece> ParsePattern(std::string_view pattern);
    void AppendPieces(std::string& out, const std::vector<TPatternPiece>& pieces,
                      const TDateTimeParts& value) const;
    std::string Strftime(const char* pattern, const TDateTimeParts& value) const;
    void AppendField(std::string& out, const TPatternPiece& field,
                     const TDateTimeParts& value) const;
    // The plain notation of a value with at most four decimals below 1E15 (most amounts and
    // measures), when it is surely the shortest that reads back; false otherwise.
    bool AppendFewDecimals(std::string& out, double value) const;
    // The plain notation of a value from 1E-5 up to 15 digits before the point, when it reads
    // back with at most fifteen significant digits; false otherwise.
    bool AppendShortestFixed(std::string& out, double value) const;
    // The value rounded to fifteen significant digits, in plain or exponent notation.
    void AppendFifteenDigits(std::string& out, double value) const;

    std::string timePattern_ = "%H:%M:%S";
    std::shared_ptr<__locale_struct> locale_;
    // ShortDateFormat as it was last taken apart, and its pieces: an export writes many dates
    // by one format. Kept by the GUI thread, like the settings themselves.
    mutable std::string shortDateParsed_;
    mutable std::vector<TPatternPiece> shortDatePieces_;
};

TFormatSettings& FormatSettings();

// Digit checks used when a stored value is taken for a decimal number.
bool IsPlainDecimal(std::string_view text);

} // namespace platform
