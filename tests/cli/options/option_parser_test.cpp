#include "cli/options/option_parser.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A long option whose value may be left out takes it only after "=": what follows it stays an
// operand, and the other forms parse as before beside it.
TEST(OptionParser, ALongOptionWithAnOptionalValueTakesItOnlyAfterEquals)
{
    struct Case {
        std::vector<std::string_view> arguments;
        const char* given; // nullptr: the option was not given
        std::vector<std::string> operands;
        const char* error; // part of the error; nullptr when parsed
    };
    const Case cases[] = {
        {{"--opt"}, "", {}, nullptr},
        {{"--opt=prefix"}, "prefix", {}, nullptr},
        {{"--opt", "input"}, "", {"input"}, nullptr},
        {{"-v", "--opt=a=b", "-n", "3", "input"}, "a=b", {"input"}, nullptr},
        {{"input"}, nullptr, {"input"}, nullptr},
        {{"--opt="}, nullptr, {}, "option --opt needs a value after \"=\", or none without it"},
        {{"--opt=bad"}, nullptr, {}, "option --opt: bad value"},
        {{"--flag=x"}, nullptr, {}, "option --flag takes no value"},
        {{"--number"}, nullptr, {}, "option --number needs a value"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> given;
        bool verbose = false, flag = false;
        int number = 0;
        const std::vector<cli::OptionRow> table{
            {0, "opt", true,
             [&](std::string_view value) -> std::string {
                 if (value == "bad")
                     return "bad value";
                 given = value;
                 return {};
             },
             true},
            cli::FlagOption('v', "verbose", verbose),
            cli::FlagOption(0, "flag", flag),
            {'n', "number", true, cli::WholeInto(number, 0, 9, "the number")},
        };
        std::string error;
        const auto operands = cli::ParseArguments(c.arguments, table, error);
        const std::string shown = c.arguments.empty() ? "" : std::string(c.arguments[0]);
        if (c.error != nullptr) {
            EXPECT_FALSE(operands) << shown;
            EXPECT_NE(error.find(c.error), std::string::npos) << shown << ": " << error;
            continue;
        }
        ASSERT_TRUE(operands) << shown << ": " << error;
        EXPECT_EQ(*operands, c.operands) << shown;
        EXPECT_EQ(given.has_value(), c.given != nullptr) << shown;
        if (given && c.given) {
            EXPECT_EQ(*given, c.given) << shown;
        }
    }
}

} // namespace
