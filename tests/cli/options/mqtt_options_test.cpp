#include "cli/options/mqtt_options.h"

#include "support/environment_variable.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

using cli::MqttOptions;

struct UrlCase {
    const char* url;
    const char* host; // nullptr: refused
    std::uint16_t port;
    bool tls;
    const char* error; // part of the error when refused
};

class BrokerUrls : public ::testing::TestWithParam<UrlCase> {};

TEST_P(BrokerUrls, AreReadOrRefusedWithAReason)
{
    const UrlCase& c = GetParam();
    std::string error;
    const auto address = cli::ParseBrokerUrl(c.url, error);
    if (c.host == nullptr) {
        EXPECT_FALSE(address) << c.url;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.url << ": " << error;
        return;
    }
    ASSERT_TRUE(address) << c.url << ": " << error;
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
    EXPECT_EQ(address->tls, c.tls);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokerUrls,
    ::testing::Values(UrlCase{"mqtt://broker.example", "broker.example", 1883, false, ""},
                      UrlCase{"mqtts://broker.example", "broker.example", 8883, true, ""},
                      UrlCase{"mqtt://10.0.0.5:1884/", "10.0.0.5", 1884, false, ""},
                      UrlCase{"mqtts://[::1]:8884", "::1", 8884, true, ""},
                      UrlCase{"mqtt://[fe80::1]", "fe80::1", 1883, false, ""}, UrlCase{"mqtt://h:1", "h", 1, false, ""},
                      UrlCase{"mqtt://h:65535", "h", 65535, false, ""},
                      UrlCase{"tcp://broker", nullptr, 0, false, "must start with mqtt:// or mqtts://"},
                      UrlCase{"MQTT://broker", nullptr, 0, false, "must start with mqtt://"},
                      UrlCase{"mqtt://", nullptr, 0, false, "the host is missing"},
                      UrlCase{"mqtt://:1883", nullptr, 0, false, "the host is missing"},
                      UrlCase{"mqtt://broker:", nullptr, 0, false, "the port is missing"},
                      UrlCase{"mqtt://broker:0", nullptr, 0, false, "from 1 to 65535, not \"0\""},
                      UrlCase{"mqtt://broker:65536", nullptr, 0, false, "from 1 to 65535"},
                      UrlCase{"mqtt://broker:18x", nullptr, 0, false, "from 1 to 65535"},
                      UrlCase{"mqtt://user:pw@broker", nullptr, 0, false, "must not hold a user or password"},
                      UrlCase{"mqtt://broker/topic", nullptr, 0, false, "without a path"},
                      UrlCase{"mqtt://broker?x=1", nullptr, 0, false, "without a path"},
                      UrlCase{"mqtt://::1", nullptr, 0, false, "goes in brackets"},
                      UrlCase{"mqtt://[::1", nullptr, 0, false, "closing \"]\""},
                      UrlCase{"mqtt://[::1]x", nullptr, 0, false, "after the IPv6 address"}));

TEST(TopicPrefixes, ThatWouldMakeAnInvalidOrSurprisingTopicAreRefused)
{
    for (const char* good : {"korvale/site-1", "a", "Station Nord/\xC3\xA9t\xC3\xA9", "/leading"})
        EXPECT_EQ(cli::TopicPrefixError(good), "") << good;
    const std::pair<std::string, const char*> bad[] = {
        {"", "must not be empty"},
        {"site/+", "wildcards"},
        {"site/#", "wildcards"},
        {"si+te", "wildcards"},
        {std::string("site\0x", 6), "control characters"},
        {"site\x1B[2J", "control characters"},
        {"site\xC2\x85", "control characters"},
        {"\xFF", "not UTF-8"},
        {"$SYS/x", "must not start with $"},
        {"site/", "must not end with /"},
        {std::string(1025, 'a'), "longer than 1024 bytes"},
    };
    for (const auto& [prefix, error] : bad)
        EXPECT_NE(cli::TopicPrefixError(prefix).find(error), std::string::npos)
            << prefix << ": " << cli::TopicPrefixError(prefix);
}

MqttOptions Options(const std::vector<std::string_view>& arguments, std::string& error)
{
    MqttOptions options;
    std::vector<cli::OptionRow> table;
    cli::AddMqttOptions(table, options);
    if (cli::ParseArguments(arguments, table, error))
        error = cli::CheckMqttOptions(options);
    return options;
}

TEST(MqttOptionRows, FillTheOptionsAndCheckThemTogether)
{
    std::string error;
    const MqttOptions o = Options({"--mqtt", "mqtts://b:9", "--mqtt-topic", "t/u", "--mqtt-user", "station",
                                   "--mqtt-password-file", "/p", "--mqtt-ca", "/ca.pem", "--mqtt-queue", "5"},
                                  error);
    EXPECT_EQ(error, "");
    ASSERT_TRUE(o.broker);
    EXPECT_EQ(platform::BrokerName(*o.broker), "b:9");
    EXPECT_EQ(o.topicPrefix, "t/u");
    EXPECT_EQ(o.user, "station");
    EXPECT_EQ(o.passwordFile, "/p");
    EXPECT_EQ(o.caFile, "/ca.pem");
    EXPECT_EQ(o.queueFrames, 5u);

    const std::pair<std::vector<std::string_view>, const char*> refused[] = {
        {{"--mqtt-user", "u"}, "need --mqtt URL"},
        {{"--mqtt", "mqtt://b", "--mqtt-password-file", "/p"}, "needs --mqtt-user"},
        {{"--mqtt", "mqtt://b", "--mqtt-ca", "/ca.pem"}, "needs an mqtts:// URL"},
        {{"--mqtt", "mqtt://b", "--mqtt-queue", "0"}, "from 1 to 1000000"},
        {{"--mqtt", "mqtt://b", "--mqtt-user", ""}, "must not be empty"},
        {{"--mqtt", "mqtt://b", "--mqtt-topic", "a#"}, "wildcards"},
        {{"--mqtt-discovery"}, "need --mqtt URL"},
        {{"--mqtt", "mqtt://b", "--mqtt-discovery=ha/#"}, "the discovery prefix \"ha/#\" must not hold the wildcards"},
        {{"--mqtt", "mqtt://b", "--mqtt-discovery="}, "option --mqtt-discovery needs a value after \"=\""},
    };
    for (const auto& [arguments, expected] : refused) {
        Options(arguments, error);
        EXPECT_NE(error.find(expected), std::string::npos) << expected << ": " << error;
    }
}

TEST(MqttOptionRows, TheDiscoveryPrefixIsHomeAssistantsUnlessGivenAfterEquals)
{
    const std::pair<std::vector<std::string_view>, std::optional<std::string>> cases[] = {
        {{"--mqtt", "mqtt://b"}, std::nullopt},
        {{"--mqtt", "mqtt://b", "--mqtt-discovery"}, "homeassistant"},
        {{"--mqtt-discovery", "--mqtt", "mqtt://b"}, "homeassistant"},
        {{"--mqtt", "mqtt://b", "--mqtt-discovery=ha/site"}, "ha/site"},
    };
    for (const auto& [arguments, prefix] : cases) {
        std::string error;
        const MqttOptions o = Options(arguments, error);
        EXPECT_EQ(error, "") << arguments.back();
        EXPECT_EQ(o.discoveryPrefix, prefix) << arguments.back();
    }
}

TEST(MqttLogin, ThePasswordComesFromTheFilesFirstLineOrElseTheEnvironment)
{
    ScratchDirectory dir;
    std::ofstream(dir.file("password")) << "from the file\r\nsecond line\n";
    MqttOptions options;
    options.user = "station";
    options.passwordFile = dir.file("password");
    const EnvironmentVariable variable(cli::MqttPasswordVariable, "from the environment");
    platform::BrokerLogin login;
    std::string error;
    ASSERT_TRUE(cli::LoadMqttLogin(options, login, error)) << error;
    EXPECT_EQ(login.user, "station");
    EXPECT_EQ(login.password, "from the file");

    options.passwordFile.clear();
    ASSERT_TRUE(cli::LoadMqttLogin(options, login, error));
    EXPECT_EQ(login.password, "from the environment");

    options.user.clear();
    ASSERT_TRUE(cli::LoadMqttLogin(options, login, error));
    EXPECT_EQ(login.password, "") << "no user, no password";

    options.user = "station";
    options.passwordFile = dir.file("missing");
    EXPECT_FALSE(cli::LoadMqttLogin(options, login, error));
    EXPECT_NE(error.find("cannot read the MQTT password file " + dir.file("missing")), std::string::npos) << error;
}

// A password file that is no password file (a device, a huge file without line ends) is
// refused at a bound, never read whole.
TEST(MqttLogin, APasswordFileWhoseFirstLineHasNoEndInSightIsRefused)
{
    ScratchDirectory dir;
    const std::string sparse = dir.file("sparse");
    std::ofstream(sparse).close();
    std::filesystem::resize_file(sparse, std::uintmax_t{20} << 30); // 20 GiB of zero bytes, taking no disk
    std::ofstream(dir.file("long")) << std::string(4097, 'p') << "\n";
    std::ofstream(dir.file("longest")) << std::string(4096, 'p') << "\n";
    MqttOptions options;
    options.user = "station";
    platform::BrokerLogin login;
    std::string error;
    std::vector<std::string> refused = {sparse, dir.file("long")};
#ifndef _WIN32
    refused.push_back("/dev/zero");
#endif
    for (const std::string& path : refused) {
        options.passwordFile = path;
        EXPECT_FALSE(cli::LoadMqttLogin(options, login, error)) << path;
        EXPECT_EQ(error, "cannot read the MQTT password file " + path + ": its first line is longer than 4096 bytes");
    }
    options.passwordFile = dir.file("longest");
    ASSERT_TRUE(cli::LoadMqttLogin(options, login, error)) << error;
    EXPECT_EQ(login.password, std::string(4096, 'p'));
}

} // namespace
