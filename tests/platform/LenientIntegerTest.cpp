// The lenient reading of a whole number: what a go-to-page entry turns into.
#include "LenientInteger.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(LenientInteger, ReadsWhatItCanAndStopsWhereTheNumberEnds) {
    const struct {
        std::string text;
        int value;
    } cases[] = {
        // Decimal, with its sign only when the whole text was read.
        {"7", 7},
        {" 7", 7},
        {"   42", 42},
        {"7 ", 7},
        {"12abc", 12},
        {"-5a", 5},
        {"-5", -5},
        {" -7", -7},
        {"+3", 3},
        {"007", 7},
        {"0", 0},
        {"13", 13},
        {"1e3", 1},
        {"1 2", 1},
        // No digit where the first is due.
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"- 3", 0},
        {"-", 0},
        {"+", 0},
        {"\t7", 0},
        {"+$A", 0},
        {"-x5", 0},
        {"-0x5", 0},
        {"\xEF\xBC\x97", 0}, // a full-width 7
        // Hexadecimal, without a sign.
        {"$A", 10},
        {"$a", 10},
        {"0x0C", 12},
        {"0X1f", 31},
        {"xBz", 11},
        {"X10", 16},
        {"$", 0},
        {"x", 0},
        {"0x", 0},
        {"$G", 0},
        {" $FF", 255},
        {"$7FFFFFFF", INT_MAX},
        {"$80000000", INT_MIN},
        {"$FFFFFFFF", -1},
        {"0xFFFFFFFE", -2},
        {"$000000000001", 1}, // zeros in front are not significant
        {"$123456789", 0x12345678},
        {"$FFFFFFFFF", -1},
        // Decimal range: a digit after 214748364 and more stops the reading; a number that
        // ends above 2147483647 wraps.
        {"214748364", 214748364},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MIN},
        {"2147483649", INT_MIN + 1},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MAX},
        {"4294967295", 429496729},
        {"9999999999", 999999999},
        {"99999999999", 999999999},
        {"21474836470", INT_MAX},
        {"-99999999999", 999999999},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ReadLenientInteger(c.text), c.value) << '"' << c.text << '"';
    }
}

} // namespace
