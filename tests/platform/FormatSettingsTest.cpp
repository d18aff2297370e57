/*
 * Checks how a TFormatSettings object turns numbers, dates and times into text. FloatToStr is
 * compared first with a table of exact texts, then with a reference built from snprintf and strtod
 * over more than twenty thousand values. The date test changes the format fields of one object
 * between calls, so its steps depend on their order. The last test switches the environment
 * between locales and loads a fresh object from each, and is skipped where the locales cannot be
 * built.
 */
#include "FormatSettings.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using platform::TDateTimeParts;
using platform::TFormatSettings;

TEST(FloatToStr, GeneralFormatFifteenDigits) {
    TFormatSettings settings;
    settings.DecimalSeparator = ",";
    // Rounding to fifteen significant digits hides binary noise: 0.1 + 0.2 is stored as
    // 0.30000000000000004 and gives "0,3". From 1E15 up and below 0.00001 an exponent follows the
    // mantissa, without a plus sign. Minus zero loses its sign.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-42.5, "-42,5"},
        {3.14, "3,14"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15"},
        {1e20, "1E20"},
        {0.00001, "0,00001"},
        {0.000001234, "1,234E-6"},
        {1.5e-7, "1,5E-7"},
        {-2.5e300, "-2,5E300"},
        {99999.9999999999999, "100000"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(settings.FloatToStr(c.value), c.text) << c.value;
    }
}

// The plain form of fewest decimals that reads back as the value: the correctly rounded one
// at the first number of decimals that reads back.
std::string ShortestPlain(double value) {
    // The longest text here comes from 1e14 + 0.5: 15 digits, the point, up to 29 decimals and the
    // terminator make 46 characters.
    char text[64];
    for (int decimals = 0; decimals < 30; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
        // The comparison is exact. For 0.00015 the texts of zero to four decimals read back as
        // other numbers, and "0.00015" ends the loop.
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

TEST(FloatToStr, PlainValuesAreTheShortestThatReadBack) {
    TFormatSettings settings;
    std::vector<double> values = {0.1 + 0.2,         1.0 / 3.0, 2.0 / 3.0,  0.0001,
                                  0.00015,           9.995,     1e14 + 0.5, 99999999999999.9,
                                  123456789012.3456, 0.7,       -1234.5678, 5e-5};
    // Steps of 7 from -3000 pass from -4 to 3, so i is never zero.
    for (std::int64_t i = -3000; i <= 3000; i += 7) {
        for (const double scale : {1.0, 0.25, 0.1, 0.01, 0.001, 0.0001, 0.00001, 0.3, 1.1}) {
            values.push_back(static_cast<double>(i) * scale);
            values.push_back(static_cast<double>(i * 1000003) * scale);
            // Dividing by the reciprocal rounds twice, so the result can be a close neighbour of
            // the product above.
            values.push_back(static_cast<double>(i) / (1.0 / scale));
        }
    }
    for (const double value : values) {
        const std::string expected = ShortestPlain(value);
        const std::size_t first = expected.find_first_of("123456789");
        // Counts digits from the first nonzero one, leaving out the point: "-1234.5678" has 8,
        // "0.00015" has 2.
        const std::size_t significant =
            first == std::string::npos
                ? 0
                : static_cast<std::size_t>(std::count_if(expected.begin() + first, expected.end(),
                                                         [](char c) { return c != '.'; }));
        const double magnitude = std::fabs(value);
        // 0.1 + 0.2 needs 17 digits to read back, while FloatToStr stops at fifteen, so the two
        // texts differ by design.
        if (value == 0 || magnitude < 1e-5 || magnitude >= 1e15 || significant > 15) {
            continue; // other forms, checked above
        }
        EXPECT_EQ(settings.FloatToStr(value), expected) << value;
    }
}

TEST(FormatSettings, DatePatternsAndDateTimes) {
    TFormatSettings settings;
    settings.ShortDateFormat = "yyyy-mm-dd";
    settings.DateSeparator = '-';
    const TDateTimeParts midnight{2003, 7, 15, 0, 0, 0, 0};
    const TDateTimeParts afternoon{2003, 7, 15, 14, 30, 0, 0};
    const TDateTimeParts onlyMilliseconds{2003, 7, 15, 0, 0, 0, 500};
    EXPECT_EQ(settings.FormatShortDate(midnight), "2003-07-15");
    // The time is left out when hour, minute and second are all zero; milliseconds alone do not
    // bring it back.
    EXPECT_EQ(settings.FormatDateTime(midnight), "2003-07-15");
    EXPECT_EQ(settings.FormatDateTime(onlyMilliseconds), "2003-07-15");
    EXPECT_EQ(settings.FormatDateTime(afternoon), "2003-07-15 14:30:00");
    // A slash in a pattern stands for DateSeparator, here '-'.
    EXPECT_EQ(settings.FormatPattern("d/m/yy", {2003, 7, 5, 0, 0, 0, 0}), "5-7-03");
    EXPECT_EQ(settings.FormatPattern("dd.mm.yyyy 'at' hh:nn", afternoon), "15.07.2003 at 14:30");
    EXPECT_EQ(settings.FormatPattern("yyyy-mm-dd", {33, 1, 2, 0, 0, 0, 0}), "0033-01-02");
    // A change of the format or of the separator reaches the next date.
    settings.ShortDateFormat = "dd/mm/yyyy";
    EXPECT_EQ(settings.FormatShortDate(midnight), "15-07-2003");
    settings.DateSeparator = '.';
    EXPECT_EQ(settings.FormatShortDate(midnight), "15.07.2003");
    settings.ShortDateFormat = "mm/dd/yyyy";
    EXPECT_EQ(settings.FormatDateTime(afternoon), "07.15.2003 14:30:00");
    // Four year digits are a minimum: 33 is padded to "0033", 12345 keeps all five.
    EXPECT_EQ(settings.FormatShortDate({12345, 7, 5, 0, 0, 0, 0}), "07.05.12345");
}

TEST(FormatSettings, RegionalSettingsComeFromTheEnvironment) {
    testsupport::ScopedLocales locales;
    if (!locales.Build("fr_FR", "fr_FR.UTF-8") || !locales.Build("en_US", "en_US.UTF-8")) {
        GTEST_SKIP() << "localedef cannot build locales on this machine";
    }

    locales.Use("fr_FR.UTF-8");
    TFormatSettings french;
    french.LoadFromEnvironment();
    EXPECT_EQ(french.DecimalSeparator, ",");
    EXPECT_EQ(french.FloatToStr(1234.5), "1234,5");
    EXPECT_EQ(french.FormatLongTime({2003, 7, 15, 14, 30, 0, 0}), "14:30:00");
    EXPECT_EQ(french.ShortDateFormat, "dd/mm/yyyy");

    locales.Use("en_US.UTF-8");
    TFormatSettings american;
    american.LoadFromEnvironment();
    EXPECT_EQ(american.DecimalSeparator, ".");
    // This locale has a twelve-hour clock, so hour 14 becomes 02 with PM.
    EXPECT_EQ(american.FormatLongTime({2003, 7, 15, 14, 30, 0, 0}), "02:30:00 PM");

    // A locale that is not installed falls back to the neutral one.
    locales.Use("xx_YY.UTF-8");
    TFormatSettings unknown;
    unknown.LoadFromEnvironment();
    EXPECT_EQ(unknown.DecimalSeparator, ".");
    EXPECT_EQ(unknown.FormatLongTime({2003, 7, 15, 9, 5, 7, 0}), "09:05:07");
}

} // namespace
