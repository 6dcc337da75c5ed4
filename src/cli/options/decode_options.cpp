#include "cli/options/decode_options.h"

#include "cli/options/config_file.h"
#include "cli/options/option_parser.h"
#include "cli/options/station_labels.h"
#include "platform/audio/recording/frame_source.h"
#include "platform/audio/udp/udp_audio.h"

#include <algorithm>
#include <thread>

namespace cli {

namespace {

constexpr long long MaxJobs = 1024;

constexpr char UsageHead[] = R"(Usage: korvale-decode [options] INPUT...
Decodes DTMF telemetry from INPUT (a recording, raw PCM or a live capture device, as this
build reads them), prints every frame and appends it to the daily CSV log. Several
recordings are decoded in turn into the one log, each line printed for one of them
starting with its name ("rec.wav: ..."; in JSON an "input" member).

)";

constexpr char UsageOptions[] =
    R"(  -i, --input INPUT   the INPUT given as an option, as a config file gives it
                      ("input = alsa:default")
      --realtime      pace a recording at its own speed (default: as fast as possible)
      --clock audio|system
                      time keys and log records by the audio's own timeline or by the
                      system clock (default: the audio for recordings, standard input and
                      UDP audio, where a stream that stalls for more than a second catches up
                      with the system clock; the system clock for live devices and
                      --realtime)
      --start-time TIME|file
                      stamp the recording's timeline from TIME, a date and time in ISO
                      8601 with Z or an offset (2026-06-01T23:59:50Z), or with "file" from
                      the recording's own time: its Broadcast WAV origination date and time
                      (taken as UTC), else its modification time less its length; each
                      record then goes to the log of its own UTC date (default: the moment
                      the run began, and the log of that day; not for live devices nor UDP
                      audio)
  -t, --threshold N   threshold factor, 1 to 20 (default 8)
      --guard         the talk-off guard: a key must also look like a DTMF pair and not like
                      speech or music, which rarely give false keys then (default: off)
  -l, --log-dir DIR   directory of the daily CSV log (default: the current directory)
      --no-log        write no log
      --keys          also print every key as it is confirmed, with its signal: each
                      tone's level in dBFS, the twist and the signal-to-noise ratio in dB
      --json          one JSON object per line instead of text
      --spectrum FILE
                      write one CSV row per analysed block: block index, arrival tick,
                      detection level, then the 128 magnitudes (one INPUT only)
      --label NAME[,NAME...]
                      name the station NAME (letters, digits, "-" and "_"): every line
                      starts with "NAME: " (in JSON a "station" member), its MQTT topics go
                      under PREFIX/NAME/ and the alarm hook gets KORVALE_STATION=NAME
      --split-channels
                      decode each channel of a recording as a station of its own, at once,
                      named by --label (default ch1, ch2, ...): its log in LOG-DIR/NAME/,
                      its lines labelled as they come, its topics under PREFIX/NAME/
  -j, --jobs[=N]      decode N recordings at once (-j4, -j 4, --jobs=4; alone: as many as
                      this machine has cores), still printing and logging each input's
                      lines and records whole, in the inputs' order (default: one at a time)
)";

constexpr char UsageEnd[] =
    R"(      --list-devices  list the capture devices that support 11025 Hz mono 16-bit, with the
                      numbers that wavein:N takes, their descriptions and names, and what
                      each can record, and exit
  -h, --help          show this help and exit
  -V, --version       show the version and exit

Exit status: 0 on success, 1 when the run could not be done or a log record or output line
could not be written, 2 for a usage error, 3 when the run went well but not every frame
reached the MQTT broker (the broker refused the login, frames were dropped from the full
queue, or not all were acknowledged within --mqtt-wait).
)";

constexpr char MqttWaitUsage[] = R"(      --mqtt-wait SECONDS
                      at the end, wait up to SECONDS, 0 to 3600 (default 10), for the broker
                      to acknowledge every frame
)";

void SetInput(DecodeOptions& options, const std::string& operand)
{
    constexpr std::string_view alsaPrefix = "alsa:";
    constexpr std::string_view waveInPrefix = "wavein:";
    constexpr std::string_view udpPrefix = "udp:";
    if (operand == "-") {
        options.inputKind = InputKind::StandardInput;
    } else if (operand.starts_with(alsaPrefix)) {
        options.inputKind = InputKind::Alsa;
        options.input = operand.substr(alsaPrefix.size());
    } else if (operand.starts_with(waveInPrefix)) {
        options.inputKind = InputKind::WaveIn;
        options.input = operand.substr(waveInPrefix.size());
    } else if (operand.starts_with(udpPrefix)) {
        options.inputKind = InputKind::Udp;
        options.input = operand.substr(udpPrefix.size());
    } else {
        options.inputKind = InputKind::Recording;
        options.input = operand;
    }
}

std::function<std::string(std::string_view)> StartTimeInto(DecodeOptions& o)
{
    return [&o](std::string_view value) -> std::string {
        if (value == "file") {
            o.startTimeSource = StartTimeSource::RecordingsOwn;
            return {};
        }
        const std::optional<UtcMoment> time = ParseZonedTime(value);
        if (!time)
            return "the start time must be \"file\" or a date and time in ISO 8601 with Z or an offset "
                   "(2026-06-01T23:59:50Z, 2026-06-02T01:59:50+02:00), not "
                + Quoted(value);
        const auto now = std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
        if (const std::string why = RecordingTimeError(*time, now); !why.empty())
            return "the start time " + Quoted(value) + " " + why;
        o.startTimeSource = StartTimeSource::Given;
        o.startTime = *time;
        return {};
    };
}

// The usage error when --start-time cannot apply to the input and clock chosen; empty when it can.
std::string StartTimeConflict(const DecodeOptions& o)
{
    if (o.startTimeSource == StartTimeSource::RunStart)
        return {};
    if (IsLiveInput(o.inputKind))
        return "a live device runs on the system clock: --start-time needs a recording or standard input";
    if (o.inputKind == InputKind::Udp)
        return "UDP audio arrives as it is sent: --start-time needs a recording or standard input";
    if (o.clock == ClockChoice::System)
        return "--start-time stamps the audio's own timeline, which --clock system leaves";
    if (o.startTimeSource == StartTimeSource::RecordingsOwn && o.inputKind == InputKind::StandardInput)
        return "--start-time file takes the time of a recording file, and standard input has none: give the "
               "time (--start-time 2026-06-01T23:59:50Z)";
    return {};
}

// Each of several inputs is a recording file that each receiver reads on its own timeline;
// the usage error when one is not, or an option holds for one input only.
std::string SeveralInputsError(const DecodeOptions& o, const std::vector<std::string>& operands)
{
    for (const std::string& operand : operands) {
        DecodeOptions one = o;
        SetInput(one, operand);
        if (one.inputKind == InputKind::StandardInput)
            return "standard input (\"-\") cannot be one of several INPUTs: decode it in a run of its own";
        if (one.inputKind == InputKind::Udp)
            return "the UDP stream " + Quoted(operand)
                + " cannot be one of several INPUTs, which are recordings: decode it in a run of its own";
        if (IsLiveInput(one.inputKind))
            return "the live device " + Quoted(operand)
                + " cannot be one of several INPUTs, which are recordings: decode it in a run of its own";
        if (operand.empty())
            return "the INPUT must not be empty";
    }
    if (!o.spectrumFile.empty())
        return "--spectrum writes the blocks of one INPUT, and " + std::to_string(operands.size()) + " are given";
    if (o.startTimeSource == StartTimeSource::Given)
        return "--start-time TIME would start every INPUT's timeline at one moment: give one INPUT, or "
               "--start-time file for each recording's own time";
    return {};
}

// The operands into the inputs, checked; the usage error, empty when they are.
std::string TakeInput(DecodeOptions& o, const std::vector<std::string>& operands)
{
    if (operands.empty())
        return "no INPUT given";
    o.inputs = operands;
    SetInput(o, operands[0]);
    if (operands.size() > 1)
        return SeveralInputsError(o, operands);
    if (operands[0].empty())
        return "the INPUT must not be empty";
    if (o.inputKind == InputKind::Alsa && o.input.empty())
        return "alsa: needs a device name, e.g. alsa:default";
    if (o.inputKind == InputKind::Alsa) {
        std::string error;
        const std::optional<platform::DeviceChoice> chosen = platform::ChooseAlsaInput(o.input, error);
        if (!chosen)
            return error;
        o.input = chosen->name;
        o.inputChoice = chosen->told;
    }
    if (o.inputKind == InputKind::WaveIn && o.input.empty())
        return "wavein: needs a device number or name, e.g. wavein:0";
    if (o.inputKind == InputKind::Udp)
        if (std::string error = platform::UdpAddressError(o.input); !error.empty())
            return error;
    if (IsLiveInput(o.inputKind) && o.clock == ClockChoice::Audio)
        return "a live device runs on the system clock: --clock audio needs a recording or standard input";
    return {};
}

// The usage error when --split-channels cannot apply to the input, or the labels given are
// more than the run's one station (the channels of a split recording are counted as it opens),
// or the run has several INPUTs, which are named by their paths.
std::string StationsError(const DecodeOptions& o)
{
    if (o.splitChannels) {
        if (o.inputs.size() > 1)
            return "--split-channels splits the channels of one INPUT, and " + std::to_string(o.inputs.size())
                + " are given";
        if (o.inputKind != InputKind::Recording)
            return "--split-channels takes a recording file: " + Quoted(o.inputs.front())
                + " is decoded as one station";
        if (!o.spectrumFile.empty())
            return "--spectrum writes the blocks of one station, and --split-channels makes one for each channel";
    }
    if (o.labels.empty())
        return {};
    if (o.inputs.size() > 1)
        return "--label names the stations of one INPUT, and " + std::to_string(o.inputs.size())
            + " are given: each of several INPUTs is named by its path";
    if (o.labels.size() > 1 && !o.splitChannels)
        return std::to_string(o.labels.size())
            + " labels, and the run has 1 station: give one label, or --split-channels for a station per channel";
    return {};
}

// -j alone: a receiver for each core; -jN: N of them.
std::function<std::string(std::string_view)> JobsInto(std::uint32_t& jobs)
{
    return
        [&jobs, whole = WholeInto(jobs, 1, MaxJobs, "the number of inputs decoded at once")](std::string_view value) {
            if (!value.empty())
                return whole(value);
            jobs = std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(MaxJobs));
            return std::string();
        };
}

} // namespace

DecodeOptions OptionsForInput(const DecodeOptions& options, const std::string& input)
{
    DecodeOptions one = options;
    SetInput(one, input);
    return one;
}

std::string DecodeUsage()
{
    return std::string(UsageHead) + platform::DecoderInputHelp + UsageOptions + WatchUsage() + MqttUsage()
        + MqttWaitUsage + ConfigUsage() + UsageEnd;
}

bool IsLiveInput(InputKind kind) { return kind == InputKind::Alsa || kind == InputKind::WaveIn; }

bool IsStreamInput(InputKind kind) { return kind == InputKind::StandardInput || kind == InputKind::Udp; }

std::optional<DecodeOptions> ParseDecodeOptions(const std::vector<std::string_view>& arguments, std::string& error)
{
    DecodeOptions o;
    std::vector<std::string> inputs; // given with --input, then the operands
    std::vector<OptionRow> table = {
        {'i', "input", true,
         [&](std::string_view value) {
             inputs.emplace_back(value);
             return std::string();
         }},
        {'r', "rate", true, WholeInto(o.rate, platform::MinSourceRate, platform::MaxSourceRate, "the rate in hertz")},
        FlagOption(0, "realtime", o.realtime),
        {0, "clock", true,
         [&](std::string_view value) -> std::string {
             if (value != "audio" && value != "system")
                 return "the clock must be \"audio\" or \"system\", not " + Quoted(value);
             o.clock = value == "audio" ? ClockChoice::Audio : ClockChoice::System;
             return {};
         }},
        {0, "start-time", true, StartTimeInto(o)},
        {'t', "threshold", true,
         WholeInto(o.threshold, MinThresholdFactor, MaxThresholdFactor, "the threshold factor")},
        FlagOption(0, "guard", o.guard),
        {'l', "log-dir", true, TextInto(o.logDirectory, "the log directory")},
        FlagOption(0, "no-log", o.noLog),
        FlagOption(0, "keys", o.printKeys),
        FlagOption(0, "json", o.json),
        {0, "spectrum", true, TextInto(o.spectrumFile, "the spectrum file name")},
        FlagOption(0, "list-devices", o.listDevices),
        FlagOption('h', "help", o.help),
        FlagOption('V', "version", o.version),
        {0, "mqtt-wait", true, WholeInto(o.mqttWaitSeconds, 0, 3600, "the MQTT wait in seconds")},
        {'j', "jobs", true, JobsInto(o.jobs), true},
        {0, "label", true, [&](std::string_view value) { return TakeStationLabels(value, o.labels); }},
        FlagOption(0, "split-channels", o.splitChannels),
    };
    AddWatchOptions(table, o.watch);
    AddMqttOptions(table, o.mqtt);
    table.push_back(ConfigOption(table));
    const std::optional<std::vector<std::string>> operands = ParseArguments(arguments, table, error);
    if (!operands)
        return std::nullopt;
    if (o.help || o.version || o.listDevices)
        return o;
    inputs.insert(inputs.end(), operands->begin(), operands->end());
    if (error = CheckMqttOptions(o.mqtt); error.empty())
        error = CheckWatchOptions(o.watch);
    if (error.empty())
        error = TakeInput(o, inputs);
    if (error.empty())
        error = StationsError(o);
    if (error.empty())
        error = StartTimeConflict(o);
    if (!error.empty())
        return std::nullopt;
    return o;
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
    const bool stampedFromAStartTime = options.startTimeSource != StartTimeSource::RunStart;
    return (stampedFromAStartTime || !options.realtime) && !IsLiveInput(options.inputKind);
}

} // namespace cli
