#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// A calendar date and time of day, as the data-set layer hands them over.
struct TDateTimeParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;

    bool HasTimeOfDay() const { return hour != 0 || minute != 0 || second != 0; }
};

// The date and time of a moment in years 1 to 9999 (proleptic Gregorian, UTC); nothing outside
// them.
std::optional<TDateTimeParts> PartsFromUnixSeconds(std::int64_t seconds);
// A Julian day number (day 2440587.5 began 1970-01-01), to the nearest millisecond.
std::optional<TDateTimeParts> PartsFromJulianDay(double julianDay);

// A whole text "HH:MM[:SS[.fff...]]"; the date stays the default one.
std::optional<TDateTimeParts> ParseIsoTime(std::string_view text);

// An ISO 8601 date, with an optional time ("T" or a blank between) and zone ("Z", "+HH",
// "+HH:MM", "+HHMM", or "-"). A value with a zone is an instant, given in the user's local time.
std::optional<TDateTimeParts> ParseIsoDateTime(std::string_view text);

} // namespace platform
