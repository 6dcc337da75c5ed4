// The input is a command line, its arguments separated by NUL bytes, given to the option
// parsers of all four programs. Each must give a usage error or a consistent set of options:
// values within their ranges, the operands each program needs, and for korvale-tone frames
// that the generator accepts (from the operands, or from --values through the default table).
#include "fuzz_check.h"

#include "cli/options/decode_options.h"
#include "cli/options/desktop_options.h"
#include "cli/options/plot_options.h"
#include "cli/options/tone_options.h"
#include "cli/tone/value_encoding.h"
#include "context/decoder_context.h"
#include "platform/audio/recording/sound_file_writer.h"
#include "settings/parameter_table.h"
#include "support/memory_registry.h"
#include "support/service_scopes.h"
#include "tonegen/tone_generator.h"
#include "watch/watch.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> SplitArguments(std::string_view input)
{
    std::vector<std::string_view> arguments;
    if (input.empty())
        return arguments;
    for (std::size_t end = input.find('\0'); end != std::string_view::npos; end = input.find('\0')) {
        arguments.push_back(input.substr(0, end));
        input.remove_prefix(end + 1);
    }
    arguments.push_back(input);
    return arguments;
}

void CheckDecode(const std::vector<std::string_view>& arguments)
{
    std::string error;
    const std::optional<cli::DecodeOptions> parsed = cli::ParseDecodeOptions(arguments, error);
    if (!parsed)
        return;
    const cli::DecodeOptions& o = *parsed;
    Require(o.rate >= 1000 && o.rate <= 768000, "korvale-decode: the raw rate is within 1000 to 768000 Hz");
    Require(o.threshold >= 1 && o.threshold <= 20, "korvale-decode: the threshold factor is within 1 to 20");
    if (o.help || o.version || o.listDevices)
        return;
    if (o.inputKind == cli::InputKind::StandardInput)
        Require(o.input.empty(), "korvale-decode: standard input has no path");
    if (cli::IsLiveInput(o.inputKind))
        Require(!o.input.empty(), "korvale-decode: a live input names its device");
    for (const watch::Limit& limit : o.watch.limits) {
        Require(!limit.parameter.empty(), "korvale-decode: every limit names a parameter");
        Require(std::isfinite(limit.low) && std::isfinite(limit.high) && limit.deadband >= 0.0,
                "korvale-decode: a limit's bounds are numbers, its deadband not below 0");
        Require(limit.healthy != watch::Healthy::Inside || limit.low + limit.deadband <= limit.high - limit.deadband,
                "korvale-decode: a limit leaves values to clear in");
    }
    if (o.watch.silenceSeconds)
        Require(*o.watch.silenceSeconds >= 1 && *o.watch.silenceSeconds <= watch::MaxSilenceSeconds,
                "korvale-decode: the silence time is 1 s to a week");
}

// The parameter table of a fresh machine, as korvale-tone would load it.
const DecoderContext& DefaultTable()
{
    static const std::unique_ptr<DecoderContext> context = [] {
        platform::MemoryRegistry registry;
        const RegistryScope installed(registry);
        auto loaded = std::make_unique<DecoderContext>();
        settings::LoadParameters(*loaded);
        return loaded;
    }();
    return *context;
}

void CheckToneValues(const tonegen::ToneOptions& tone)
{
    Require(tone.sampleRate >= 4000 && tone.sampleRate <= 768000, "korvale-tone: the rate is within range");
    Require(tone.toneMs >= 1 && tone.pauseMs >= 0 && tone.frameGapMs >= 0, "korvale-tone: lengths are not negative");
    Require(tone.levelDbfs >= -120.0 && tone.levelDbfs <= 0.0, "korvale-tone: the level is within range");
    Require(tone.twistDb >= -40.0 && tone.twistDb <= 40.0, "korvale-tone: the twist is within range");
    Require(!tone.addNoise || (tone.snrDb >= -60.0 && tone.snrDb <= 200.0), "korvale-tone: the SNR is within range");
    Require(tonegen::ValidateToneOptions(tone) == 1, "korvale-tone: the generator accepts the options");
}

void CheckTone(const std::vector<std::string_view>& arguments)
{
    std::string error;
    std::optional<cli::ToneCommand> parsed = cli::ParseToneOptions(arguments, error);
    if (!parsed || parsed->help || parsed->version)
        return;
    cli::ToneCommand& c = *parsed;
    CheckToneValues(c.tone);
    Require(platform::SoundFileFormatError(c.output, c.format).empty(), "korvale-tone: the output names a format");
    Require(c.frames.empty() != c.valueLists.empty(), "korvale-tone: frames come from operands or from --values");
    for (const std::string& frame : c.frames)
        Require(cli::FrameTextError(frame).empty(), "korvale-tone: every frame operand is a frame");
    const DecoderContext& table = DefaultTable();
    if (!cli::EncodeValueLists(c, table.parameters, table.NumParameters, error))
        return;
    const std::string frames = cli::JoinFrames(c.frames);
    std::int32_t frameCount = 0;
    Require(tonegen::CountFrames(frames.c_str(), &frameCount) == 1
                && frameCount == static_cast<std::int32_t>(c.frames.size()),
            "korvale-tone: the generator reads every frame");
    Require(tonegen::ToneSampleCount(c.tone, frames.c_str()) > 0, "korvale-tone: the recording has a length");
}

void CheckDesktop(const std::vector<std::string_view>& arguments)
{
    std::string error;
    const std::optional<cli::DesktopOptions> parsed = cli::ParseDesktopOptions(arguments, error);
    if (!parsed)
        return;
    for (const std::string& input : parsed->inputs)
        Require(!input.empty(), "korvale: every recording has a name");
}

void CheckPlot(const std::vector<std::string_view>& arguments)
{
    std::string error;
    const std::optional<cli::PlotOptions> parsed = cli::ParsePlotOptions(arguments, error);
    if (!parsed || parsed->help || parsed->version)
        return;
    const cli::PlotOptions& o = *parsed;
    Require(!o.inputs.empty(), "korvale-plot: there is a log or directory to read");
    for (const std::string& input : o.inputs)
        Require(!input.empty(), "korvale-plot: every log or directory has a name");
    Require(!o.output.empty() || !o.csv.empty(), "korvale-plot: there is something to write");
    Require(!o.gapSeconds || (*o.gapSeconds >= 0.0 && *o.gapSeconds <= 864000.0),
            "korvale-plot: a gap given is within range");
    Require(!o.from || !o.to || *o.from < *o.to, "korvale-plot: --from is before --to");
    Require((o.width == 0 && o.height == 0)
                || (o.width >= 320 && o.width <= 8192 && o.height >= 100 && o.height <= 8192),
            "korvale-plot: the size is within range");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string_view> arguments =
        SplitArguments(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckDecode(arguments);
    CheckTone(arguments);
    CheckDesktop(arguments);
    CheckPlot(arguments);
    return 0;
}
