#include "cli/options/tone_options.h"

#include "cli/options/option_parser.h"
#include "platform/audio/recording/frame_source.h"
#include "platform/audio/recording/sound_file_writer.h"
#include "platform/core/crt.h"
#include "platform/core/number_text.h"

#include <cmath>

namespace cli {

namespace {

constexpr char UsageHead[] = R"(Usage: korvale-tone [options] OUTPUT FRAME...
   or: korvale-tone [options] --values LIST [--values LIST]... OUTPUT
Writes DTMF telemetry frames as a recording: each frame follows a silence (the gap), and
each of its hexadecimal digits is sent as one key, a tone pair followed by a pause.

)";

constexpr char UsageOptions[] =
    R"(  FRAME               one frame as the receiver shows it: two hexadecimal digits per byte,
                      the low digit first ("0A2D96" is the bytes 160, 210, 105)
      --values LIST   instead of FRAMEs, one frame of engineering values separated by commas,
                      one per parameter in use ("23.04,5.091,-102.5"); each becomes the byte
                      round((value - offset) / multiplier) of the stored parameter table.
                      Repeat the option for more frames; they are sent in the order given
  -f, --format NAME   the format, whatever the extension: one of the names above
  -r, --rate HZ       sample rate, 4000 to 768000 (default 11025)
  -c, --channels N    channels, 1 to 8, each carrying the same signal (default 1)
      --tone MS       length of each key's tone pair in milliseconds (default 100)
      --pause MS      silence after each key in milliseconds (default 100)
      --gap TIME      silence before each frame: milliseconds, or seconds with an "s"
                      ("6.5s"; default 6000, more than the receiver's 5 s frame separation)
      --level DBFS    peak level of the tone pair, -120 to 0 dB full scale (default -6)
      --snr DB        add white noise: tone power over noise power in the whole band
                      (default: no noise)
      --twist DB      level of the high (column) tone over the low (row) tone, -40 to 40
                      (default 0)
      --offset HZ     added to every tone frequency (default 0)
      --seed N        seed of the noise, 0 to 4294967295 (default 1)
  -v, --verbose       say what was written (on standard error when OUTPUT is "-")
  -h, --help          show this help and exit
  -V, --version       show the version and exit

Timings the receiver may not decode as sent are warned of on standard error (a gap that
leaves less than its 5 s frame silence, a tone shorter than two whole analysis blocks, a key
sent twice with too short a pause between, a frame longer than 5 s); the recording is still
written.

Exit status: 0 on success, 1 when the output could not be written, 2 for a usage error.
)";

constexpr long long MaximumMs = 3600000;
constexpr long long MaximumChannels = 8;

// Milliseconds as a whole number, or seconds with a trailing "s"; -1 when neither.
long long GapMilliseconds(std::string_view value)
{
    if (value.size() > 1 && value.back() == 's' && value[value.size() - 2] != 'm') {
        const auto seconds = platform::ParseWholeNumber(value.substr(0, value.size() - 1));
        if (!seconds || *seconds < 0 || *seconds * 1000.0 > static_cast<double>(MaximumMs))
            return -1;
        return std::llround(*seconds * 1000.0);
    }
    if (value.size() > 2 && value.substr(value.size() - 2) == "ms")
        value.remove_suffix(2);
    return platform::ParseWholeInteger(value, 0, MaximumMs).value_or(-1);
}

std::string ToneOptionsError(const tonegen::ToneOptions& tone)
{
    if (tonegen::ValidateToneOptions(tone))
        return {};
    return "with --offset " + platform::FormatG(tone.frequencyOffsetHz) + " Hz the tones ("
        + platform::FormatG(tonegen::RowFrequencies[0] + tone.frequencyOffsetHz) + " to "
        + platform::FormatG(tonegen::ColumnFrequencies[3] + tone.frequencyOffsetHz)
        + " Hz) must lie above 0 and below half the rate (" + platform::FormatG(tone.sampleRate / 2.0) + " Hz)";
}

std::string OperandsError(ToneCommand& command, const std::vector<std::string>& operands)
{
    if (operands.empty())
        return "no OUTPUT given";
    command.output = operands[0];
    command.frames.assign(operands.begin() + 1, operands.end());
    if (!command.valueLists.empty() && !command.frames.empty())
        return "give FRAME operands or --values, not both";
    if (command.valueLists.empty() && command.frames.empty())
        return "no FRAME given (or --values)";
    for (const std::string& frame : command.frames)
        if (std::string error = FrameTextError(frame); !error.empty())
            return error;
    return platform::SoundFileFormatError(command.output, command.format);
}

} // namespace

std::string ToneUsage() { return std::string(UsageHead) + platform::SoundFileOutputHelp + UsageOptions; }

std::string FrameTextError(std::string_view frame)
{
    for (const char c : frame) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!hex)
            return "the frame " + Quoted(frame) + " holds " + Quoted(std::string_view(&c, 1))
                + ", which is not a hexadecimal digit";
    }
    if (frame.empty())
        return "a frame is empty";
    if (frame.size() % 2 != 0)
        return "the frame " + Quoted(frame) + " has an odd number of digits ("
            + platform::FormatInt(static_cast<int>(frame.size())) + "): each byte is two digits";
    return {};
}

std::string JoinFrames(const std::vector<std::string>& frames)
{
    std::string text;
    for (const std::string& frame : frames)
        text += (text.empty() ? "" : " ") + frame;
    return text;
}

std::optional<ToneCommand> ParseToneOptions(const std::vector<std::string_view>& arguments, std::string& error)
{
    ToneCommand c;
    tonegen::ToneOptions& t = c.tone;
    const std::vector<OptionRow> table = {
        {'f', "format", true, TextInto(c.format, "the format")},
        {'r', "rate", true, WholeInto(t.sampleRate, platform::MinSourceRate, platform::MaxSourceRate, "the rate")},
        {'c', "channels", true, WholeInto(c.channels, 1, MaximumChannels, "the number of channels")},
        {0, "tone", true, WholeInto(t.toneMs, 1, MaximumMs, "the tone length in milliseconds")},
        {0, "pause", true, WholeInto(t.pauseMs, 0, MaximumMs, "the pause length in milliseconds")},
        {0, "gap", true,
         [&](std::string_view value) -> std::string {
             const long long ms = GapMilliseconds(value);
             if (ms < 0)
                 return "the gap must be 0 to 3600000 milliseconds, or seconds with an \"s\" (6.5s), not "
                     + Quoted(value);
             t.frameGapMs = static_cast<std::int32_t>(ms);
             return {};
         }},
        {0, "level", true, NumberInto(t.levelDbfs, -120.0, 0.0, "the level in dBFS")},
        {0, "snr", true,
         [&](std::string_view value) -> std::string {
             t.addNoise = 1;
             return NumberInto(t.snrDb, -60.0, 200.0, "the signal-to-noise ratio in dB")(value);
         }},
        {0, "twist", true, NumberInto(t.twistDb, -40.0, 40.0, "the twist in dB")},
        {0, "offset", true,
         [&](std::string_view value) -> std::string {
             const auto offset = platform::ParseWholeNumber(value);
             if (!offset)
                 return "the frequency offset must be a number of hertz, not " + Quoted(value);
             t.frequencyOffsetHz = *offset;
             return {};
         }},
        {0, "seed", true, WholeInto(t.seed, 0, 4294967295LL, "the seed")},
        {0, "values", true,
         [&](std::string_view value) -> std::string {
             c.valueLists.emplace_back(value);
             return {};
         }},
        FlagOption('v', "verbose", c.verbose),
        FlagOption('h', "help", c.help),
        FlagOption('V', "version", c.version),
    };
    const std::optional<std::vector<std::string>> operands = ParseArguments(arguments, table, error);
    if (!operands)
        return std::nullopt;
    if (c.help || c.version)
        return c;
    if (error = OperandsError(c, *operands); error.empty())
        error = ToneOptionsError(t);
    if (!error.empty())
        return std::nullopt;
    return c;
}

} // namespace cli
