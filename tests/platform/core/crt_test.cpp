#include "platform/core/crt.h"

#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using platform::FormatG;
using platform::FormatInt;
using platform::ParseDouble;
using platform::ParseInt;

TEST(ParseInt, ReadsLikeAtoi)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"3", 3},
        {"3abc", 3},
        {"  42", 42},
        {"\t\n\v\f\r7", 7},
        {"-7", -7},
        {"+5", 5},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"--5", 0},
        {"0005", 5},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", INT_MAX},
        {"99999999999999999999", INT_MAX},
        {"-99999999999999999999", INT_MIN},
        {"1.9", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseDouble, ReadsLikeAtofWithAFullStop)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"72.7329", 72.7329},
        {"-0.31056", -0.31056},
        {"  -143.667xyz", -143.667},
        {"abc", 0.0},
        {"", 0.0},
        {".", 0.0},
        {"+.e5", 0.0},
        {"1e3", 1000.0},
        {"1.5E-2", 0.015},
        {".5", 0.5},
        {"5.", 5.0},
        {"1e", 1.0},
        {"1e+", 1.0},
        {"2,5", 2.0},
        {"0x10", 0.0},
        {"1e-400", 0.0},
        {"+3", 3.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ParseDouble("1e400"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseDouble("-1e400"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseDouble("999e306"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseDouble("0.000001e-320"), 0.0);
}

TEST(FormatG, DefaultPrecisionAsStoredSettings)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {72.73292, "72.7329"},
        {-0.69, "-0.69"},
        {-143.667, "-143.667"},
        {0.0, "0"},
        {1.0, "1"},
        {-0.31056, "-0.31056"},
        {0.02753, "0.02753"},
        {0.392157, "0.392157"},
        {25500.0, "25500"},
        {1e6, "1E+006"},
        {1.5e-5, "1.5E-005"},
        {0.0001, "0.0001"},
        {123456.0, "123456"},
        {1234567.0, "1.23457E+006"},
        {1e-300, "1E-300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatG(c.value), c.text) << c.value;
}

TEST(FormatG, FourDigitsAsShownAndLogged)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {25500.0, "2.55E+004"}, {0.0000153, "1.53E-005"}, {-0.00175, "-0.00175"},
        {44.78252, "44.78"},    {-143.667, "-143.7"},     {23.04332, "23.04"},
        {5.0913, "5.091"},      {-102.490515, "-102.5"},  {0.0, "0"},
        {9999.6, "1E+004"},     {1e100, "1E+100"},        {1000.0, "1000"},
        {72.73292, "72.73"},    {-0.00001, "-1E-005"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatG(c.value, 4), c.text) << c.value;
}

TEST(FormatG, IgnoresTheProcessLocale)
{
    const CommaDecimalLocale locale;
    ASSERT_TRUE(locale.active()) << locale.errors();
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(FormatG(72.73292), "72.7329");
    EXPECT_EQ(FormatG(25500.0, 4), "2.55E+004");
    EXPECT_DOUBLE_EQ(ParseDouble("72.7329"), 72.7329);
    EXPECT_DOUBLE_EQ(ParseDouble("2,5"), 2.0);
}

TEST(FormatInt, PadsToTheFieldWidth)
{
    EXPECT_EQ(FormatInt(0, 3), "  0");
    EXPECT_EQ(FormatInt(60, 3), " 60");
    EXPECT_EQ(FormatInt(255, 3), "255");
    EXPECT_EQ(FormatInt(1234, 3), "1234");
    EXPECT_EQ(FormatInt(-5), "-5");
    EXPECT_EQ(FormatInt(INT_MIN), "-2147483648");
}

TEST(FormatZeroFilled, PutsZerosBeforeTheDigitsAndAfterTheSign)
{
    EXPECT_EQ(platform::FormatZeroFilled(7, 2), "07");
    EXPECT_EQ(platform::FormatZeroFilled(0, 3), "000");
    EXPECT_EQ(platform::FormatZeroFilled(2026, 4), "2026");
    EXPECT_EQ(platform::FormatZeroFilled(12345, 3), "12345");
    EXPECT_EQ(platform::FormatZeroFilled(-5, 3), "-05");
}
