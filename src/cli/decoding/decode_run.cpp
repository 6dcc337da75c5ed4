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
#include "platform/core/console.h"
#include "platform/core/sync.h"
#include "settings/parameter_table.h"
#include "settings/stored_limits.h"
#include "watch/watch.h"

#include <algorithm>
#include <atomic>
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
    bool heldLogFailure = false;
};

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
    const ReceiverPlace place{input.label, input.labelOf, turn, showsProgress, &input.heldLogFailure};
    return DecodeInput(input.options, *input.start, shares, place, errors);
}

// N receivers at once, each taking the next input not yet taken; the turns give their outputs
// out in the inputs' order.
class ParallelReceivers {
public:
    ParallelReceivers(std::vector<RunInput>& inputs, const RunShares& shares, std::FILE* errors)
        : inputs_(inputs), shares_(shares), errors_(errors), turns_(inputs.size()), statuses_(inputs.size(), 0)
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
            const OutputTurn turn(turns_, i);
            statuses_[i] = DecodeRunInput(inputs_[i], shares_, turn, false, errors_);
            turn.finish();
        }
    }

    std::vector<RunInput>& inputs_;
    const RunShares& shares_;
    std::FILE* errors_;
    OutputTurns turns_;
    std::vector<int> statuses_; // each written by the one thread that decodes its input
    std::atomic<std::size_t> next_{0};
};

// Every input, one after another or `jobs` at once; the run's status from theirs: 1 when any
// failed, else 0.
int DecodeInputs(std::vector<RunInput>& inputs, const RunShares& shares, std::uint32_t jobs, std::FILE* errors)
{
    std::vector<int> statuses;
    if (jobs > 1 && inputs.size() > 1) {
        statuses = ParallelReceivers(inputs, shares, errors).run(jobs);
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
        mqtt.station = station;
        publishing = TelemetryPublishing::Start(
            mqtt, std::move(login), [errors](NoticeKind, const std::string& text) { PrintError(errors, text); }, error);
        if (!publishing) {
            PrintError(errors, error);
            return 1;
        }
        const auto table = std::make_unique<DecoderContext>();
        ApplySettings(settings, *table);
        publishing->announce(*table, rules); // once for the run's one connection
    }
    std::unique_ptr<AlarmHook> hook;
    if (!options.watch.onAlarm.empty()) {
        hook = std::make_unique<AlarmHook>(options.watch.onAlarm, station,
                                           [errors](const std::string& text) { PrintError(errors, text); });
        if (!hook->started()) {
            PrintError(errors, "cannot start the alarm hook's thread");
            return 1;
        }
    }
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
