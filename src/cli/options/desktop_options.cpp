#include "cli/options/desktop_options.h"

#include "cli/options/config_file.h"
#include "cli/options/option_parser.h"
#include "context/threshold_factor.h"
#include "platform/audio/recording/frame_source.h"

namespace cli {

namespace {

// What differs between the two systems: what a recording may be, whether UDP audio is read, how
// the language is chosen by default, where the settings are kept.
#ifdef _WIN32
constexpr char RecordingFormats[] = "a WAV file";
constexpr char UdpInputUsage[] = R"() as an input
                      device, played at its own speed; may be given more than once
)";
constexpr char LanguageDefault[] =
    R"(                      the window's texts in Chinese, the original, or in English (default:
                      Chinese when the user's display language is Chinese, else English)
)";
constexpr char SettingsPlace[] = R"(remembered in turn. The settings live in the registry, under
HKEY_LOCAL_MACHINE\Software\Brellmoor\KORVALE.)";
#else
constexpr char RecordingFormats[] = "any format libsndfile reads";
constexpr char UdpInputUsage[] = R"() as an input
                      device, played at its own speed, or udp:[HOST:]PORT, UDP audio as
                      korvale-decode takes it; may be given more than once
  -r, --rate HZ       the sample rate of UDP audio, 4000 to 768000 (default 11025)
)";
constexpr char LanguageDefault[] =
    R"(                      the window's texts in Chinese, the original, or in English (default:
                      the first of LANGUAGE's entries that is zh or en, else zh under a
                      Chinese locale and en under any other)
)";
constexpr char SettingsPlace[] = R"(remembered in turn. The settings live in $KORVALE_REGISTRY, else
$XDG_CONFIG_HOME/korvale/registry, else ~/.config/korvale/registry.)";
#endif

constexpr char UsageStart[] = R"(Usage: korvale [options]
The KORVALE DTMF telemetry receiver: pick an input device, press Start, and watch the spectrum,
the keys, the decoded frames and the telemetry values.

  -i, --input FILE    also offer the recording FILE ()";

constexpr char UsageHead[] = R"(  -l, --log-dir DIR   directory of the daily CSV log (default: the current directory)
      --device NAME   select the input device whose name contains NAME (the one named NAME
                      where there is one, else the first listed), a sound card or a recording
                      given with --input
      --threshold N   the threshold factor, 1 to 20
      --guard         the talk-off guard: a key must also look like a DTMF pair and not like
                      speech or music, which rarely give false keys then
      --no-guard      no talk-off guard
      --start         press Start once the window is up
      --language zh|en
)";

constexpr char UsageEnd[] = R"(  -h, --help          show this help and exit
  -V, --version       show the version and exit

The window remembers the device, the threshold factor and the guard from one run to the next
(8 and off at first); --device, --threshold, --guard and --no-guard take their place and are
)";

constexpr char UsageTail[] = R"( Exit status: 1 after a normal end, 2 for a usage error,
-1 (255) when the main window cannot be created. Trouble with the MQTT broker is shown once
in a message box and printed on standard error; at the end korvale waits up to 2 s for the
broker to acknowledge what it was sent.
)";

// --guard and --no-guard: the last one given counts.
OptionRow GuardOption(std::string_view name, bool on, std::optional<bool>& guard)
{
    return {0, name, false, [on, &guard](std::string_view) -> std::string {
                guard = on;
                return {};
            }};
}

} // namespace

std::string DesktopUsage()
{
    return std::string(UsageStart) + RecordingFormats + UdpInputUsage + UsageHead + LanguageDefault + WatchUsage()
        + MqttUsage() + ConfigUsage() + UsageEnd + SettingsPlace + UsageTail;
}

std::optional<DesktopOptions> ParseDesktopOptions(const std::vector<std::string_view>& arguments, std::string& error)
{
    DesktopOptions o;
    std::vector<OptionRow> table = {
        {'i', "input", true,
         [&](std::string_view value) -> std::string {
             if (value.empty())
                 return "the input file name must not be empty";
             o.inputs.emplace_back(value);
             return {};
         }},
#ifndef _WIN32
        {'r', "rate", true,
         WholeInto(o.udpRate, platform::MinSourceRate, platform::MaxSourceRate, "the rate in hertz")},
#endif
        {'l', "log-dir", true, TextInto(o.logDirectory, "the log directory")},
        GuardOption("guard", true, o.guard),
        GuardOption("no-guard", false, o.guard),
        {0, "device", true,
         [&](std::string_view value) -> std::string {
             if (value.empty())
                 return "the device name must not be empty";
             o.device = std::string(value);
             return {};
         }},
        {0, "threshold", true,
         WholeInto(o.thresholdFactor, MinThresholdFactor, MaxThresholdFactor, "the threshold factor")},
        FlagOption(0, "start", o.start),
        {0, "language", true,
         [&](std::string_view value) -> std::string {
             o.language = platform::ParseLanguageName(value);
             return o.language ? std::string() : "the language must be \"zh\" or \"en\", not " + Quoted(value);
         }},
        FlagOption('h', "help", o.help),
        FlagOption('V', "version", o.version),
    };
    AddWatchOptions(table, o.watch);
    AddMqttOptions(table, o.mqtt);
    table.push_back(ConfigOption(table));
    const std::optional<std::vector<std::string>> operands = ParseArguments(arguments, table, error);
    if (!operands)
        return std::nullopt;
    error = CheckMqttOptions(o.mqtt);
    if (error.empty())
        error = CheckWatchOptions(o.watch);
    if (error.empty() && !operands->empty())
        error = "unexpected argument \"" + operands->front() + "\" (recordings are given with --input)";
    if (!error.empty())
        return std::nullopt;
    return o;
}

} // namespace cli
