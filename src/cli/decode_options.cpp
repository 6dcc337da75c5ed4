#include "cli/decode_options.h"

#include "cli/option_parser.h"
#include "platform/audio/recording/frame_source.h"

namespace cli {

const char DecodeUsage[] = R"(Usage: korvale-decode [options] INPUT
Decodes DTMF telemetry from a recording, raw PCM on standard input or a live ALSA device,
prints every frame and appends it to the daily CSV log.

  INPUT               a recording in any format libsndfile reads; "-" for standard input: a
                      recording (WAV, FLAC, Ogg, AIFF, AU, CAF, W64, RF64) known by its
                      header, else raw PCM (signed 16-bit little-endian mono); alsa:NAME for
                      a live ALSA device ("alsa:default")
  -r, --rate HZ       sample rate of raw input, 4000 to 768000 (default 11025; others are
                      resampled)
      --realtime      pace a recording at its own speed (default: as fast as possible)
      --clock audio|system
                      time keys and log records by the audio's own timeline or by the
                      system clock (default: the audio for recordings and standard input,
                      where a stream that stalls for more than a second catches up with the
                      system clock; the system clock for live devices and --realtime)
  -t, --threshold N   threshold factor, 1 to 20 (default 8)
      --guard         the talk-off guard: a key must also look like a DTMF pair and not like
                      speech or music, which rarely give false keys then (default: off)
  -l, --log-dir DIR   directory of the daily CSV log (default: the current directory)
      --no-log        write no log
      --keys          also print every key as it is confirmed
      --json          one JSON object per line instead of text
      --spectrum FILE
                      write one CSV row per analysed block: block index, arrival tick,
                      detection level, then the 128 magnitudes
      --list-devices  list the capture devices that support 11025 Hz mono 16-bit, and exit
  -h, --help          show this help and exit
  -V, --version       show the version and exit

Exit status: 0 on success, 1 when the run could not be done or a log record or output line
could not be written, 2 for a usage error.
)";

namespace {

void SetInput(DecodeOptions& options, const std::string& operand)
{
    constexpr std::string_view alsaPrefix = "alsa:";
    if (operand == "-") {
        options.inputKind = InputKind::StandardInput;
    } else if (operand.compare(0, alsaPrefix.size(), alsaPrefix) == 0) {
        options.inputKind = InputKind::Alsa;
        options.input = operand.substr(alsaPrefix.size());
    } else {
        options.inputKind = InputKind::Recording;
        options.input = operand;
    }
}

} // namespace

DecodeOptionsResult ParseDecodeOptions(const std::vector<std::string_view>& arguments)
{
    DecodeOptionsResult result;
    DecodeOptions& o = result.options;
    const std::vector<OptionRow> table = {
        {'r', "rate", true, WholeInto(o.rate, platform::MinSourceRate, platform::MaxSourceRate, "the rate in hertz")},
        FlagOption(0, "realtime", o.realtime),
        {0, "clock", true,
         [&](std::string_view value) -> std::string {
             if (value != "audio" && value != "system")
                 return "the clock must be \"audio\" or \"system\", not " + Quoted(value);
             o.clock = value == "audio" ? ClockChoice::Audio : ClockChoice::System;
             return {};
         }},
        {'t', "threshold", true, WholeInto(o.threshold, MinThresholdFactor, MaxThresholdFactor, "the threshold factor")},
        FlagOption(0, "guard", o.guard),
        {'l', "log-dir", true, TextInto(o.logDirectory, "the log directory")},
        FlagOption(0, "no-log", o.noLog),
        FlagOption(0, "keys", o.printKeys),
        FlagOption(0, "json", o.json),
        {0, "spectrum", true, TextInto(o.spectrumFile, "the spectrum file name")},
        FlagOption(0, "list-devices", o.listDevices),
        FlagOption('h', "help", o.help),
        FlagOption('V', "version", o.version),
    };
    const ParsedArguments parsed = ParseArguments(arguments, table);
    result.error = parsed.error;
    if (!result.error.empty() || o.help || o.version || o.listDevices)
        return result;
    if (parsed.operands.size() != 1) {
        result.error = parsed.operands.empty() ? "no INPUT given" : "more than one INPUT given";
        return result;
    }
    SetInput(o, parsed.operands[0]);
    if (parsed.operands[0].empty())
        result.error = "the INPUT must not be empty";
    else if (o.inputKind == InputKind::Alsa && o.input.empty())
        result.error = "alsa: needs a device name, e.g. alsa:default";
    else if (o.inputKind == InputKind::Alsa && o.clock == ClockChoice::Audio)
        result.error = "a live ALSA device runs on the system clock: --clock audio needs a recording or standard input";
    return result;
}

bool RunsOnAudioTimeline(const DecodeOptions& options)
{
    switch (options.clock) {
    case ClockChoice::Audio:
        return true;
    case ClockChoice::System:
        return false;
    case ClockChoice::Automatic:
        break;
    }
    return !options.realtime && options.inputKind != InputKind::Alsa;
}

} // namespace cli
