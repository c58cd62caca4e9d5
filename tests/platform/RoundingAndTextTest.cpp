/*
 * Checks the numeric helpers: half-to-even rounding that saturates at the integer limits, writing
 * doubles as text with fifteen significant digits and an upper-case E, and reading floats,
 * integers and booleans from text with a caller's default for anything unreadable. Each table test
 * streams its input into the failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/Rounding.h"
#include "platform/TextValues.h"

TEST(RoundHalfEven, RoundsTiesToTheEvenNeighbour)
{
    // 1e15 + 0.5 is below 2^53, so the double holds the half exactly and the tie goes to the even
    // 1000000000000000.
    const struct {
        double value;
        int64_t expected;
    } cases[] = {
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {2.4999, 2},
        {2.5001, 3},
        {-2.5001, -3},
        {1e15 + 0.5, 1000000000000000},
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
}

TEST(RoundHalfEven, SaturatesValuesThatDoNotFit)
{
    // NaN maps to 0, out-of-range values clamp to the limits of the target type, and Trunc cuts
    // toward zero.
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
    EXPECT_EQ(RoundHalfEven(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(RoundHalfEven(-std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(RoundToInt(1e12), std::numeric_limits<int>::max());
    EXPECT_EQ(Trunc(-2.9), -2);
}

TEST(FloatToText, WritesGeneralFormWithFifteenDigits)
{
    // 0.00001 is the first of these values written with an exponent, and the sixteen-digit
    // 1234567890123456 is rounded to fifteen digits.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {-12.5, "-12.5"},
        {0.1, "0.1"},
        {127, "127"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {0.000015, "1.5E-5"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {static_cast<double>(0.1f), "0.100000001490116"},
        {5.9055, "5.9055"},
    };
    for (const auto& c : cases) EXPECT_EQ(FloatToText(c.value), c.text) << c.value;
}

TEST(TextToFloat, ReadsPointCommaAndExponents)
{
    // Only one separator is allowed, and infinity, NaN and overflow all count as unreadable.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"5.5", 5.5},
        {"5,5", 5.5},
        {" 12 ", 12},
        {"1E-5", 1e-5},
        {"1e-5", 1e-5},
        {"-0,25", -0.25},
        {"+3", 3},
        {"1.5E20", 1.5e20},
        // not numbers: the default
        {"", -1},
        {"abc", -1},
        {"1.2.3", -1},
        {"5,5,5", -1},
        {"inf", -1},
        {"nan", -1},
        {"1e999", -1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(TextToFloat(c.text, -1), c.expected) << c.text;
}

TEST(TextToFloat, IgnoresTheLocaleOfTheCLibrary)
{
    // A program that sets a decimal-comma locale (Qt does so from the user's) must still write ".".
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The name is copied because the next setlocale call may overwrite the string it returned.
    const std::string saved = previous ? previous : "C";
    // scripts/deps.sh --tests makes this locale, so that the check always runs.
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "no de_DE.UTF-8 locale on this machine";
    EXPECT_EQ(FloatToText(2.5), "2.5");
    EXPECT_DOUBLE_EQ(TextToFloat("2.5", 0), 2.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FloatText, RoundTripsThroughFifteenDigits)
{
    // The tolerance is one part in 1e14, so the half that 1e14 + 0.5 loses at fifteen digits still
    // fits.
    for (double v : {3.14159265358979, -1e-7, 210.0, 0.0254, 1e14 + 0.5}) {
        const double back = TextToFloat(FloatToText(v), 0);
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
    }
}

TEST(TextToInt, ReadsDecimalAndHexadecimal)
{
    // Hexadecimal fills all 32 bits, so $FF000000 is -16777216, while decimal 2147483648 overflows
    // and yields the default.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"42", 42},
        {"-7", -7},
        {" 3 ", 3},
        {"$FF", 255},
        {"0x10", 16},
        {"$FF000000", -16777216},
        {"2147483647", 2147483647},
        {"2147483648", -1},
        {"12a", -1},
        {"", -1},
        {"1.5", -1},
        {"--1", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToInt(c.text, -1), c.expected) << c.text;
}

TEST(TextToBool, ReadsWordsAndNumbers)
{
    // Words match in any letter case, and unknown text such as "yes" or empty text returns the
    // default.
    const struct {
        const char* text;
        bool def;
        bool expected;
    } cases[] = {
        {"True", false, true}, {"true", false, true}, {"FALSE", true, false},
        {"1", false, true},    {"0", true, false},    {"-1", false, true},
        {"yes", true, true},   {"yes", false, false}, {"", true, true},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToBool(c.text, c.def), c.expected) << c.text;
    EXPECT_STREQ(BoolToText(true), "True");
    EXPECT_STREQ(BoolToText(false), "False");
}
