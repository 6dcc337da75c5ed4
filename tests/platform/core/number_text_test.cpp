// The one parser of the numbers people type and settings hold: a table of texts, good and bad,
// read under the C locale and again under a locale with a decimal comma.
#include "platform/core/number_text.h"

#include "support/comma_locale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

using platform::ParseWholeInteger;
using platform::ParseWholeNumber;

namespace {

struct NumberCase {
    const char* text;
    std::optional<double> value; // nothing: refused
};

const NumberCase NumberCases[] = {
    {"-1.5", -1.5},
    {"2e-3", 2e-3},
    {"72.7329", 72.7329},
    {"-0.31056", -0.31056},
    {"0", 0.0},
    {"+3", 3.0},
    {"+2e3", 2000.0},
    {".5", 0.5},
    {"5.", 5.0},
    {"1E+004", 1e4}, // as "%G" stores it
    {"2.55E+004", 25500.0},
    {"1e308", 1e308},
    {"abc", std::nullopt},
    {"1,5", std::nullopt},
    {"", std::nullopt},
    {" 1.5", std::nullopt},
    {"1.5 ", std::nullopt},
    {"\t1", std::nullopt},
    {"1.5dB", std::nullopt},
    {"1..5", std::nullopt},
    {"1e", std::nullopt},
    {"1e+", std::nullopt},
    {".", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"+-5", std::nullopt},
    {"-+5", std::nullopt},
    {"++5", std::nullopt},
    {"inf", std::nullopt},
    {"-inf", std::nullopt},
    {"infinity", std::nullopt},
    {"nan", std::nullopt},
    {"+nan", std::nullopt},
    {"0x10", std::nullopt},
    {"2e400", std::nullopt},
    {"-2e400", std::nullopt},
    {"1e-400", std::nullopt},
};

struct IntegerCase {
    const char* text;
    long long min, max;
    std::optional<long long> value; // nothing: refused
};

const IntegerCase IntegerCases[] = {
    {"42", 0, 100, 42},
    {"9", 1, 20, 9},
    {"+9", 1, 20, 9},
    {"-7", -10, 10, -7},
    {"0005", 0, 10, 5},
    {"4294967295", 0, 4294967295LL, 4294967295LL},
    {"9x", 1, 20, std::nullopt},
    {"11025abc", 4000, 768000, std::nullopt},
    {"", 0, 100, std::nullopt},
    {" 42", 0, 100, std::nullopt},
    {"42 ", 0, 100, std::nullopt},
    {"101", 0, 100, std::nullopt},
    {"-1", 0, 100, std::nullopt},
    {"99999999999999999999999", 0, 100, std::nullopt},
    {"1e1", 0, 100, std::nullopt},
    {"1.0", 0, 100, std::nullopt},
    {"0x10", 0, 100, std::nullopt},
    {"+-5", -10, 10, std::nullopt},
    {"+", 0, 100, std::nullopt},
    {"-", 0, 100, std::nullopt},
};

void ExpectEveryCase()
{
    for (const NumberCase& c : NumberCases)
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
    for (const IntegerCase& c : IntegerCases)
        EXPECT_EQ(ParseWholeInteger(c.text, c.min, c.max), c.value) << '"' << c.text << '"';
}

} // namespace

TEST(NumberText, TakesWholeTextsInTheCLocalesFormOnly) { ExpectEveryCase(); }

TEST(NumberText, IgnoresALocaleWithADecimalComma)
{
    const CommaDecimalLocale locale;
    ASSERT_TRUE(locale.active()) << locale.errors();
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    ExpectEveryCase();
}
