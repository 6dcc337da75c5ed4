// korvale-decode's run of one input or several: the choices that hold for every input (where
// each timeline starts, what may not be written over, the stored table and the watch's rules),
// what the receivers share (the results' stream, the MQTT connection, the alarm hook, the stop
// signals), and the receivers themselves — one input after another, or N at once, their
// outputs still in the inputs' order.
#include "cli/console/console_window.h"
#include "cli/decoding/decode_session.h"
#include "cli/decoding/receiver.h"
#include "cli/options/program_messages.h"
#include "cli/outputs/alarm_hook.h"
#include "cli/outputs/line_output.h"
#include "cli/outputs/output_turns.h"
#include "cli/outputs/telemetry_publishing.h"
#include "platform/audio/decoder_input.h"
#include "platform/core/console.h"
#include "platform/core/sync.h"
#include "platform/core/utf8_path.h"
#include "settings/parameter_table.h"
#include "settings/stored_limits.h"
#include "watch/watch.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

constexpr const char* Program = DecodeProgram;

void PrintError(std::FILE* errors, const std::string& message)
{
    platform::WriteText(errors, std::string(Program) + ": " + message + "\n");
}

// One input of the run, with where its timeline starts (none when that could not be had: told,
// and the input is not decoded).
struct RunInput {
    DecodeOptions options;
    std::optional<TimelineStart> start;
    std::string label; // the input's where the run has several, else the station's or none
    LabelOf labelOf = LabelOf::Input;
    std::string station = {}; // of a run of several stations: its label, for its topics and the hook
    bool heldLogFailure = false;
};

// The stations of --split-channels, one for each channel of the recording: each with its label
// (those given, then ch1, ch2 ...), its channel and its log folder LOG-DIR/LABEL/. A recording
// of one channel is told and stays one station. False with `error` set (and `usage` when the
// labels are more than the channels) when the recording cannot be read.
bool SplitIntoStations(const DecodeOptions& options, std::vector<RunInput>& inputs, std::FILE* errors,
                       std::string& error, bool& usage)
{
    platform::InputRequest request{options.inputKind, options.input, options.rate, {}};
    const std::optional<std::uint32_t> channels = platform::RecordingChannels(request, error);
    usage = false;
    if (!channels)
        return false;
    if (options.labels.size() > *channels) {
        usage = true;
        error = std::to_string(options.labels.size()) + " labels, and " + options.input + " has "
            + std::to_string(*channels) + " channel" + (*channels == 1 ? "" : "s");
        return false;
    }
    if (*channels == 1) {
        PrintError(errors,
                   "warning: " + options.input + " has one channel: --split-channels decodes it as one station");
        return true;
    }
    const RunInput whole = inputs.front();
    inputs.clear();
    for (std::uint32_t channel = 0; channel < *channels; ++channel) {
        RunInput station = whole;
        station.label = channel < options.labels.size() ? options.labels[channel] : "ch" + std::to_string(channel + 1);
        station.labelOf = LabelOf::Station;
        station.station = station.label;
        station.options.channel = channel;
        station.options.logDirectory =
            platform::Utf8FromPath(platform::PathFromUtf8(options.logDirectory.empty() ? "." : options.logDirectory)
                                   / platform::PathFromUtf8(station.label));
        inputs.push_back(std::move(station));
    }
    return true;
}

// Each station's log folder, made where it is missing (what cannot be made is told as its log
// opens).
void MakeLogFolders(const std::vector<RunInput>& inputs)
{
    for (const RunInput& input : inputs) {
        std::error_code ignored;
        if (!input.options.noLog && !input.station.empty())
            std::filesystem::create_directory(platform::PathFromUtf8(input.options.logDirectory), ignored);
    }
}

// Where each input's timeline starts, told as each is chosen; the usage error when an output
// would be written over an input.
std::string ChooseStarts(std::vector<RunInput>& inputs, std::chrono::system_clock::time_point now, std::FILE* errors)
{
    for (RunInput& input : inputs) {
        std::string error;
        input.start = ChooseTimelineStart(input.options, now, error);
        if (!input.start) {
            PrintError(errors, error);
            continue;
        }
        if (!input.start->told.empty())
            PrintError(errors, input.start->told);
        if (error = OverwriteOfAnInput(input.options, platform::ToSystemTime(input.start->utc)); !error.empty())
            return error;
    }
    return {};
}

// The stored parameter table and watch rules, loaded once for every receiver (what is wrong in
// them told once, on the console).
ReceiverSettings LoadReceiverSettings(std::FILE* errors, watch::WatchRules& storedRules)
{
    ConsoleWindow window(Program, errors);
    const auto context = std::make_unique<DecoderContext>();
    context->MainWindowHandle = &window;
    settings::LoadParameters(*context);
    storedRules = settings::LoadWatchRules(*context); // told here, on the console
    context->MainWindowHandle = nullptr;
    ReceiverSettings loaded;
    loaded.parameterCount = context->NumParameters;
    for (std::int32_t i = 0; i < settings::MaxParameters; ++i)
        loaded.parameters[i] = context->parameters[i];
    return loaded;
}

// The parameters' names in use, as the limits name them.
std::vector<std::string> ParameterNames(const ReceiverSettings& settings)
{
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < settings.parameterCount && i < settings::MaxParameters; ++i)
        names.emplace_back(settings.parameters[i].name);
    return names;
}

// The limits and silence time given, else those stored; the usage error when a limit given
// names no parameter of the table.
std::string ChooseWatchRules(const DecodeOptions& options, const ReceiverSettings& settings, watch::WatchRules& rules)
{
    if (!options.watch.limits.empty())
        rules.limits = options.watch.limits;
    if (options.watch.silenceSeconds)
        rules.silenceSeconds = *options.watch.silenceSeconds;
    if (std::string error; !watch::NamesKnownParameters(rules.limits, ParameterNames(settings), error))
        return "--limit: " + error;
    return {};
}

// Whether the run is to go on to another input: no stop asked for, and a reader for the results.
bool GoesOn(const RunShares& shares) { return !platform::StopSignals::stopRequested() && !shares.results.readerGone(); }

int DecodeRunInput(RunInput& input, const RunShares& shares, const OutputTurn& turn, bool showsProgress,
                   std::FILE* errors)
{
    if (!input.start || !GoesOn(shares))
        return input.start ? 0 : 1;
    const ReceiverPlace place{input.label, input.labelOf, input.station, turn, showsProgress, &input.heldLogFailure};
    return DecodeInput(input.options, *input.start, shares, place, errors);
}

// N receivers at once, each taking the next input not yet taken; the turns give their outputs
// out in the inputs' order, or, for stations that decode one input together, as they come.
class ParallelReceivers {
public:
    ParallelReceivers(std::vector<RunInput>& inputs, const RunShares& shares, bool inTurns, std::FILE* errors)
        : inputs_(inputs), shares_(shares), inTurns_(inTurns), errors_(errors), turns_(inputs.size()),
          statuses_(inputs.size(), 0)
    {
    }

    std::vector<int> run(std::uint32_t jobs)
    {
        std::vector<platform::Thread> threads(std::min<std::size_t>(jobs, inputs_.size()) - 1);
        for (platform::Thread& thread : threads)
            thread.start(&ParallelReceivers::Work, this); // one that cannot start leaves its share to the others
        decodeTheNext();                                  // this thread is one of the receivers' too
        for (platform::Thread& thread : threads)
            if (thread.joinable())
                thread.join();
        return statuses_;
    }

private:
    static std::uint32_t Work(void* receivers)
    {
        static_cast<ParallelReceivers*>(receivers)->decodeTheNext();
        return 0;
    }

    void decodeTheNext()
    {
        for (std::size_t i = next_++; i < inputs_.size(); i = next_++) {
            const OutputTurn turn = inTurns_ ? OutputTurn(turns_, i) : OutputTurn();
            statuses_[i] = DecodeRunInput(inputs_[i], shares_, turn, false, errors_);
            turn.finish();
        }
    }

    std::vector<RunInput>& inputs_;
    const RunShares& shares_;
    const bool inTurns_;
    std::FILE* errors_;
    OutputTurns turns_;
    std::vector<int> statuses_; // each written by the one thread that decodes its input
    std::atomic<std::size_t> next_{0};
};

// Every input, one after another or `jobs` at once, or the stations of one input all at once;
// the run's status from theirs: 1 when any failed, else 0.
int DecodeInputs(std::vector<RunInput>& inputs, const RunShares& shares, std::uint32_t jobs, std::FILE* errors)
{
    std::vector<int> statuses;
    const bool stations = inputs.size() > 1 && !inputs.front().station.empty();
    if (stations) {
        statuses = ParallelReceivers(inputs, shares, false, errors).run(static_cast<std::uint32_t>(inputs.size()));
    } else if (jobs > 1 && inputs.size() > 1) {
        statuses = ParallelReceivers(inputs, shares, true, errors).run(jobs);
    } else {
        for (RunInput& input : inputs)
            statuses.push_back(DecodeRunInput(input, shares, {}, true, errors));
    }
    int status = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i)
        status = std::max(status, inputs[i].heldLogFailure ? 1 : statuses[i]);
    return status;
}

} // namespace

int RunDecode(const DecodeOptions& options, std::FILE* out, std::FILE* errors)
{
    std::vector<RunInput> inputs;
    const bool several = options.inputs.size() > 1;
    for (const std::string& input : options.inputs)
        inputs.push_back({several ? OptionsForInput(options, input) : options, {}, several ? input : ""});
    if (inputs.empty()) // options made without the parser
        inputs.push_back({options, {}, ""});
    const std::string station = options.labels.empty() ? std::string() : options.labels.front();
    if (!station.empty()) { // one station, named
        inputs.front().label = station;
        inputs.front().labelOf = LabelOf::Station;
    }
    if (options.splitChannels) {
        std::string error;
        bool usage = false;
        if (!SplitIntoStations(options, inputs, errors, error, usage)) {
            if (usage)
                return ReportUsageError(Program, error, errors);
            PrintError(errors, error);
            return 1;
        }
    }
    const bool split = !inputs.front().station.empty(); // stations of their own levels, on one connection
    if (const std::string error = ChooseStarts(inputs, std::chrono::system_clock::now(), errors); !error.empty())
        return ReportUsageError(Program, error, errors);
    if (!several && !inputs[0].start)
        return 1;
    std::string error;
    platform::BrokerLogin login;
    if (options.mqtt.broker && !LoadMqttLogin(options.mqtt, login, error))
        return ReportUsageError(Program, error, errors); // the option names no password file
    watch::WatchRules rules;
    const ReceiverSettings settings = LoadReceiverSettings(errors, rules);
    if (error = ChooseWatchRules(options, settings, rules); !error.empty())
        return ReportUsageError(Program, error, errors);
    const bool fast = !options.realtime && !IsLiveInput(options.inputKind);
    // From before the readers and the workers start; a recording analysed on its reader's thread
    // has no hand-offs to spare, and a batch job's few wake-ups would wait longer for a core.
    std::optional<platform::BatchScheduling> batch;
    if (fast && AnalysisThreadOf(options) == capture::AnalysisThread::Worker)
        batch.emplace();
    std::unique_ptr<TelemetryPublishing> publishing;
    if (options.mqtt.broker) {
        MqttOptions mqtt = options.mqtt;
        mqtt.station = split ? std::string() : station;
        publishing = TelemetryPublishing::Start(
            mqtt, std::move(login), [errors](NoticeKind, const std::string& text) { PrintError(errors, text); }, error);
        if (!publishing) {
            PrintError(errors, error);
            return 1;
        }
        const auto table = std::make_unique<DecoderContext>();
        ApplySettings(settings, *table);
        for (const RunInput& input : inputs) // once for the run's one connection, or for each station
            publishing->announce(*table, rules, input.station);
    }
    std::unique_ptr<AlarmHook> hook;
    if (!options.watch.onAlarm.empty()) {
        hook = std::make_unique<AlarmHook>(options.watch.onAlarm, split ? std::string() : station,
                                           [errors](const std::string& text) { PrintError(errors, text); });
        if (!hook->started()) {
            PrintError(errors, "cannot start the alarm hook's thread");
            return 1;
        }
    }
    MakeLogFolders(inputs);
    LineOutput results(out, "standard output", Program, errors);
    const RunShares shares{results, publishing.get(), hook.get(), settings, rules};
    // A stop from outside ends decoding, and then cuts the broker's wait short.
    const platform::StopSignals signals;
    int status = DecodeInputs(inputs, shares, options.jobs, errors);
    hook.reset(); // the events that wait are run, and told, before the run ends
    if (publishing
        && !publishing->finish(std::chrono::seconds(options.mqttWaitSeconds), platform::StopSignals::stopRequested)
        && status == 0)
        status = ExitNotDelivered;
    return status;
}

} // namespace cli
