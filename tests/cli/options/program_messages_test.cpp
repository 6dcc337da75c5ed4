#include "cli/options/program_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(ProgramMessages, OneVersionAndUsageErrorFormForEveryProgram)
{
    EXPECT_EQ(cli::VersionLine("korvale-decode"), "korvale-decode (KORVALE) v1.1");
    std::FILE* errors = std::tmpfile();
    ASSERT_NE(errors, nullptr);
    EXPECT_EQ(cli::ReportUsageError("korvale-tone", "no OUTPUT given", errors), 2);
    std::rewind(errors);
    char text[128] = {};
    const std::size_t length = std::fread(text, 1, sizeof text - 1, errors);
    std::fclose(errors);
    EXPECT_EQ(std::string(text, length), "korvale-tone: no OUTPUT given\nTry 'korvale-tone --help'.\n");
}
