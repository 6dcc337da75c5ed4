// The settings file the korvale-decode service starts with (packaging/service/), read by the
// program's own parser: what it sets runs the service, and it names every option of --help, each
// valid once its "#" is taken away, so an option added to the program is added to the file too.
#include "cli/options/decode_options.h"

#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/value_or_error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string ServiceSettings = KORVALE_SERVICE_SETTINGS;

ValueOrError<cli::DecodeOptions> DecodeWithSettings(const std::string& path)
{
    const std::vector<std::string_view> arguments{"--config", path};
    return Take<cli::DecodeOptions>([&](std::string& error) { return cli::ParseDecodeOptions(arguments, error); });
}

// The long options that --help lists.
std::set<std::string> HelpOptions()
{
    std::set<std::string> names;
    const std::string usage = cli::DecodeUsage();
    const std::regex option(R"(--([a-z][a-z-]*))");
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

// The lines that hold an option behind a "#": "#threshold = 8", "#guard".
const std::regex CommentedOption(R"(#([a-z][a-z-]*)( = .*)?)");
const std::regex GivenOption(R"(([a-z][a-z-]*)( = .*)?)");

TEST(ServiceSettings, WhatTheShippedFileSetsRunsTheService)
{
    const auto parsed = DecodeWithSettings(ServiceSettings);
    ASSERT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.value.inputKind, cli::InputKind::Alsa);
    EXPECT_EQ(parsed.value.input, "default");
    EXPECT_EQ(parsed.value.logDirectory, "/var/lib/korvale/logs") << "in the service's StateDirectory";
    EXPECT_FALSE(parsed.value.noLog);
}

// The file with the option on line `index` taken from behind its "#", and what it needs with
// it: the --mqtt-... options a broker (a password its user), --start-time a recording as the input, --on-alarm a
// program that this machine has in place of the administrator's own.
std::vector<std::string> WithOptionGiven(std::vector<std::string> lines, std::size_t index, const std::string& option)
{
    const auto give = [&lines](const std::string& commented) {
        for (std::string& line : lines)
            if (line.rfind(commented, 0) == 0)
                line = line.substr(1);
    };
    lines[index] = lines[index].substr(1);
    if (option.rfind("mqtt-", 0) == 0)
        give("#mqtt = ");
    if (option == "mqtt-password-file")
        give("#mqtt-user = ");
    if (option == "start-time" || option == "split-channels") // a recording's alone
        std::replace(lines.begin(), lines.end(), std::string("input = alsa:default"),
                     std::string("input = station.wav"));
    if (option == "on-alarm")
        lines[index] = "on-alarm = /bin/sh";
    return lines;
}

TEST(ServiceSettings, NamesEveryOptionOfHelpEachValidWithoutItsHash)
{
    // What has no place in a service's settings: another file, and what prints and exits.
    const std::set<std::string> notInTheFile{"config", "help", "version", "list-devices"};
    const std::vector<std::string> lines = Lines(ReadFileText(ServiceSettings));
    std::set<std::string> named;
    const ScratchDirectory scratch;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        if (std::regex_match(lines[i], match, GivenOption)) {
            named.insert(match[1]);
        } else if (std::regex_match(lines[i], match, CommentedOption)) {
            named.insert(match[1]);
            const std::string copy = scratch.file("korvale-decode.conf");
            std::ofstream file(copy, std::ios::binary | std::ios::trunc);
            for (const std::string& line : WithOptionGiven(lines, i, match[1]))
                file << line << '\n';
            file.close();
            EXPECT_EQ(DecodeWithSettings(copy).error, "") << "line " << i + 1 << ": " << lines[i];
        }
    }
    for (const std::string& option : HelpOptions()) {
        if (notInTheFile.count(option) == 0) {
            EXPECT_EQ(named.count(option), 1u) << "--" << option << " is not in " << ServiceSettings;
        }
    }
    for (const std::string& option : notInTheFile)
        EXPECT_EQ(named.count(option), 0u) << "--" << option << " in " << ServiceSettings;
}

} // namespace
