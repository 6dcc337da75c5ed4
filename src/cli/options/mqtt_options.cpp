#include "cli/options/mqtt_options.h"

#include "platform/core/line_reader.h"
#include "platform/core/number_text.h"
#include "platform/core/text_encoding.h"

#include <algorithm>
#include <cstdlib>

namespace cli {

namespace {

constexpr std::size_t LongestPrefix = 1024; // bytes; topics stay far below MQTT's 65535

constexpr char Usage[] = R"(      --mqtt URL      also publish every frame to the MQTT broker at URL: mqtt://HOST[:PORT]
                      (port 1883 by default) or mqtts://HOST[:PORT] (TLS, port 8883), which
                      verifies the broker's certificate against the system's CA store and
                      its host name
      --mqtt-topic PREFIX
                      the topics' prefix (default: korvale/HOSTNAME): each frame's JSON
                      object on PREFIX/frame, each value on PREFIX/NAME (retained), online
                      or offline on PREFIX/status (retained)
      --mqtt-user NAME
                      log in to the broker as NAME, with the password from
                      --mqtt-password-file or else from the environment variable
                      KORVALE_MQTT_PASSWORD (never on the command line)
      --mqtt-password-file FILE
                      the file whose first line (at most 4096 bytes) is the broker password
      --mqtt-ca FILE  also trust the CA certificate in FILE (PEM) for mqtts://
      --mqtt-queue N  frames kept while the broker cannot be reached, 1 to 1000000 (default
                      1000); when it is full the oldest frame is dropped
      --mqtt-discovery[=PREFIX]
                      announce the receiver to Home Assistant: its MQTT discovery configs,
                      retained, under PREFIX (default: homeassistant)
)";

std::optional<std::uint16_t> ParsePort(std::string_view text)
{
    const auto port = platform::ParseWholeInteger(text, 1, 65535);
    if (!port)
        return std::nullopt;
    return static_cast<std::uint16_t>(*port);
}

// HOST[:PORT] or [IPV6][:PORT] into address; an error text, empty when good.
std::string ParseAuthority(std::string_view authority, platform::BrokerAddress& address)
{
    std::string_view host = authority, port;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return "the IPv6 address lacks its closing \"]\"";
        host = authority.substr(1, close - 1);
        const std::string_view rest = authority.substr(close + 1);
        if (!rest.empty() && !rest.starts_with(':'))
            return "unexpected text after the IPv6 address";
        port = rest.empty() ? rest : rest.substr(1);
        if (rest == ":")
            return "the port is missing after \":\"";
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty())
            return "the port is missing after \":\"";
        if (host.find(':') != std::string_view::npos)
            return "an IPv6 address goes in brackets, as in mqtt://[::1]:1883";
    }
    if (host.empty())
        return "the host is missing";
    address.host = std::string(host);
    if (!port.empty()) {
        const auto number = ParsePort(port);
        if (!number)
            return "the port must be a whole number from 1 to 65535, not " + Quoted(port);
        address.port = *number;
    }
    return {};
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

constexpr std::size_t MaxPasswordBytes = 4096;

// The first line of a password file, without its line end; false with `error` saying why not.
bool ReadPassword(const std::string& path, std::string& password, std::string& error)
{
    const std::unique_ptr<platform::LineReader> lines = platform::LineReader::open(path, MaxPasswordBytes, error);
    using Outcome = platform::LineReader::Outcome;
    const Outcome outcome = lines ? lines->next(password) : Outcome::Failed;
    if (outcome == Outcome::TooLong)
        error = "its first line is longer than " + std::to_string(MaxPasswordBytes) + " bytes";
    else if (outcome == Outcome::Failed && lines)
        error = lines->error();
    if (outcome == Outcome::TooLong || outcome == Outcome::Failed) {
        error = "cannot read the MQTT password file " + path + ": " + error;
        return false;
    }
    password.erase(std::min(password.find('\r'), password.size()));
    return true;
}

} // namespace

std::optional<platform::BrokerAddress> ParseBrokerUrl(std::string_view url, std::string& error)
{
    platform::BrokerAddress address;
    std::string_view rest = url;
    if (rest.starts_with("mqtt://")) {
        rest.remove_prefix(7);
    } else if (rest.starts_with("mqtts://")) {
        rest.remove_prefix(8);
        address.tls = true;
        address.port = 8883;
    } else {
        error = "the MQTT URL must start with mqtt:// or mqtts://, not " + Quoted(url);
        return std::nullopt;
    }
    if (rest.ends_with('/'))
        rest.remove_suffix(1);
    if (rest.find('@') != std::string_view::npos)
        error = "the MQTT URL must not hold a user or password: give --mqtt-user, and the password in a file "
                "(--mqtt-password-file) or in "
            + std::string(MqttPasswordVariable);
    else if (rest.find_first_of("/?#") != std::string_view::npos)
        error = "the MQTT URL is mqtt://HOST[:PORT] or mqtts://HOST[:PORT], without a path: " + Quoted(url);
    else if (const std::string why = ParseAuthority(rest, address); !why.empty())
        error = "bad MQTT URL " + Quoted(url) + ": " + why;
    if (!error.empty())
        return std::nullopt;
    return address;
}

std::string TopicPrefixError(std::string_view prefix, std::string_view named)
{
    const std::string what = std::string(named) + " " + Quoted(prefix);
    const auto codePoints = platform::Utf8CodePoints(prefix);
    if (prefix.empty())
        return std::string(named) + " must not be empty";
    if (!codePoints)
        return what + " is not UTF-8 text";
    if (prefix.find_first_of("+#") != std::string_view::npos)
        return what + " must not hold the wildcards + and #";
    for (const char32_t c : *codePoints)
        if (IsControl(c))
            return what + " must not hold control characters";
    if (prefix.starts_with('$'))
        return what + " must not start with $, which marks the broker's own topics";
    if (prefix.ends_with('/'))
        return what + " must not end with /";
    if (prefix.size() > LongestPrefix)
        return what.substr(0, 40) + "...\" is longer than " + std::to_string(LongestPrefix) + " bytes";
    return {};
}

void AddMqttOptions(std::vector<OptionRow>& table, MqttOptions& o)
{
    table.push_back({0, "mqtt", true, [&](std::string_view value) -> std::string {
                         std::string error;
                         o.broker = ParseBrokerUrl(value, error);
                         return error;
                     }});
    table.push_back({0, "mqtt-topic", true, [&](std::string_view value) -> std::string {
                         o.topicPrefix = value;
                         return TopicPrefixError(value);
                     }});
    table.push_back({0, "mqtt-user", true, TextInto(o.user, "the MQTT user")});
    table.push_back({0, "mqtt-password-file", true, TextInto(o.passwordFile, "the MQTT password file name")});
    table.push_back({0, "mqtt-ca", true, TextInto(o.caFile, "the CA certificate file name")});
    table.push_back({0, "mqtt-queue", true, WholeInto(o.queueFrames, 1, 1000000, "the MQTT queue size")});
    table.push_back({0, "mqtt-discovery", true,
                     [&](std::string_view value) -> std::string {
                         o.discoveryPrefix = value.empty() ? std::string_view(DefaultDiscoveryPrefix) : value;
                         return TopicPrefixError(*o.discoveryPrefix, "the discovery prefix");
                     },
                     true});
}

std::string CheckMqttOptions(const MqttOptions& o)
{
    const bool others =
        !o.topicPrefix.empty() || !o.user.empty() || !o.passwordFile.empty() || !o.caFile.empty() || o.discoveryPrefix;
    const std::string_view missing = platform::MissingBrokerClient();
    if (o.discoveryPrefix && !missing.empty())
        return "--mqtt-discovery is refused: " + std::string(missing);
    if (!o.broker)
        return others ? "the --mqtt-... options need --mqtt URL" : std::string();
    if (!missing.empty())
        return "--mqtt is refused: " + std::string(missing);
    if (!o.passwordFile.empty() && o.user.empty())
        return "--mqtt-password-file needs --mqtt-user";
    if (!o.caFile.empty() && !o.broker->tls)
        return "--mqtt-ca needs an mqtts:// URL";
    return {};
}

std::string MqttUsage()
{
    const std::string_view missing = platform::MissingBrokerClient();
    if (missing.empty())
        return Usage;
    return std::string(Usage) + "                      (refused here: " + std::string(missing) + ")\n";
}

bool LoadMqttLogin(const MqttOptions& options, platform::BrokerLogin& login, std::string& error)
{
    login = {options.user, {}};
    if (options.user.empty())
        return true;
    if (!options.passwordFile.empty()) {
        if (!ReadPassword(options.passwordFile, login.password, error))
            return false;
    } else if (const char* password = std::getenv(MqttPasswordVariable)) {
        login.password = password;
    }
    return true;
}

} // namespace cli
