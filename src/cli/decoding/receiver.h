// One receiver of korvale-decode's run: the receive chain for one input (or one channel of it,
// a station of --split-channels), with its own context, clock (the input's timeline), capture
// devices, console window, watch and recorder. What the receivers of a run share — the
// results' stream, the MQTT connection, the alarm hook, the stored parameter table and watch
// rules — is the run's; each receiver's outputs go out in its turn, labelled with its input
// where the run has several, or as they come, labelled with its station, where the stations of
// one input decode together (cli/outputs/output_turns.h, input_label.h).
#pragma once

#include "capture/capture_control.h"
#include "cli/decoding/timeline_start.h"
#include "cli/options/decode_options.h"
#include "cli/outputs/input_label.h"
#include "cli/outputs/output_turns.h"
#include "context/decoder_context.h"

#include <cstdio>
#include <string>

namespace watch {
struct WatchRules;
} // namespace watch

namespace cli {

class AlarmHook;
class LineOutput;
class TelemetryPublishing;

// The parameter table and watch rules in use, loaded once for the run.
struct ReceiverSettings {
    std::int32_t parameterCount = 0;
    settings::TelemetryParameter parameters[settings::MaxParameters];
};

// Puts the loaded table into a receiver's context.
inline void ApplySettings(const ReceiverSettings& settings, DecoderContext& context)
{
    context.NumParameters = settings.parameterCount;
    for (std::int32_t i = 0; i < settings::MaxParameters; ++i)
        context.parameters[i] = settings.parameters[i];
}

// What every receiver of the run shares.
struct RunShares {
    LineOutput& results;
    TelemetryPublishing* publishing; // none without --mqtt
    AlarmHook* hook;                 // none without --on-alarm
    const ReceiverSettings& settings;
    const watch::WatchRules& rules; // those given, else those stored; checked against the table
};

// Where a receiver stands in its run.
struct ReceiverPlace {
    std::string label;    // on each line: the input where the run has several, the station's; else empty
    LabelOf labelOf;      // what the label names
    std::string station;  // of a run of several stations, this one's label (its topics, the hook's); else empty
    OutputTurn turn;      // its outputs' turn among receivers decoding at once; none: at once
    bool showsProgress;   // a progress line on the error stream is the run's to show
    bool* heldLogFailure; // with a turn: set when a record held for it could not be written
};

// A recording read as fast as it can be analysed, where nothing waits for real time, is
// analysed on its reader's thread: handing its blocks to a worker would cost more than the
// analysis. Live input, real-time pace and standard input followed in real time keep the worker.
capture::AnalysisThread AnalysisThreadOf(const DecodeOptions& options);

// The usage error when the spectrum or the log (its first day's file, the log of `logDay`)
// would be written over a recording decoded, or the spectrum over the log.
std::string OverwriteOfAnInput(const DecodeOptions& options, const platform::SystemTime& logDay);

// Decodes `options`' one input, starting its timeline at `start`, until it ends (or a stop);
// the exit status it gives (0, 1).
int DecodeInput(const DecodeOptions& options, const TimelineStart& start, const RunShares& shares,
                const ReceiverPlace& place, std::FILE* errors);

} // namespace cli
