// The options of korvale-decode.
#pragma once

#include "cli/options/mqtt_options.h"
#include "cli/options/start_time.h"
#include "cli/options/watch_options.h"
#include "context/threshold_factor.h"
#include "platform/audio/decoder_input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

inline constexpr char DecodeProgram[] = "korvale-decode"; // the program's name in its messages

// A recording's path, "-", alsa:NAME, wavein:N / wavein:NAME or udp:[HOST:]PORT; which of them this system can
// read is the platform's to say (platform::OpenDecoderInput).
using platform::InputKind;

// ALSA and wave-input devices: live, on the system clock, never at an end of their own.
bool IsLiveInput(InputKind kind);

// Standard input and UDP audio: streams that may stall, timed by their audio while it runs
// ahead of the system clock, the stall a silence where they fall behind it.
bool IsStreamInput(InputKind kind);

// What times a run: ticks and UTC from the audio's own timeline (its sample count), or the
// system's clocks. Automatic: the audio for a recording or a stream decoded as fast as it
// comes — a stream's timeline moved on to the system's time where the stream stalls — and
// the system's clocks for live devices and --realtime (the audio with --start-time).
enum class ClockChoice { Automatic, Audio, System };

// Where the UTC times of a recording's timeline start (--start-time).
enum class StartTimeSource {
    RunStart,      // the moment the run began; the log stays in that day's file
    Given,         // a time given; each record goes to the log of its own UTC date
    RecordingsOwn, // the recording's own time (cli/decoding/timeline_start.h); the same
};

struct DecodeOptions {
    InputKind inputKind = InputKind::Recording;
    std::string input;       // the recording's path, the device without "alsa:" or "wavein:", or the UDP
                             // address without "udp:"
    std::string inputChoice; // the device chosen by a part of its name, to tell; empty when named in full
    // Several inputs in one run: every INPUT as given, in order (the first is inputKind and
    // input above); how many are decoded at once.
    std::vector<std::string> inputs;
    std::uint32_t jobs = 1;
    std::vector<std::string> labels; // the stations' names (--label), in order; none: unnamed
    bool splitChannels = false;      // a station for each channel of the input
    // The one channel a station of --split-channels decodes (from 0), which the run sets;
    // none: the input's channels mixed.
    std::optional<std::uint32_t> channel;
    std::uint32_t rate = 11025; // of raw input and UDP audio
    bool realtime = false;
    ClockChoice clock = ClockChoice::Automatic;
    StartTimeSource startTimeSource = StartTimeSource::RunStart;
    UtcMoment startTime{}; // the time given
    std::int32_t threshold = InitialThresholdFactor;
    bool guard = false;       // the talk-off guard
    std::string logDirectory; // empty: the current directory
    bool noLog = false;
    bool printKeys = false;
    bool json = false;
    std::string spectrumFile;
    WatchOptions watch;
    MqttOptions mqtt;
    std::uint32_t mqttWaitSeconds = 10; // for the broker's acknowledgements at the end
    bool listDevices = false;
    bool help = false;
    bool version = false;
};

// The options the arguments give, or nothing with `error` the usage error.
std::optional<DecodeOptions> ParseDecodeOptions(const std::vector<std::string_view>& arguments, std::string& error);

// The options for decoding `input`, one of options.inputs: the same with it as the input.
DecodeOptions OptionsForInput(const DecodeOptions& options, const std::string& input);

// Whether the run is timed by the audio's own timeline rather than the system's clocks.
bool RunsOnAudioTimeline(const DecodeOptions& options);

// The usage text, with the inputs this system reads.
std::string DecodeUsage();

} // namespace cli
