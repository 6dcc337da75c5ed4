#include "cli/decoding/decode_session.h"
#include "cli/decoding/receiver.h"

#include "analysis/tone_detector.h"
#include "capture/capture_control.h"
#include "capture/input_reopening.h"
#include "cli/console/console_window.h"
#include "cli/decoding/block_recorder.h"
#include "cli/decoding/key_figure_queue.h"
#include "cli/decoding/recording_timeline.h"
#include "cli/decoding/timeline_start.h"
#include "cli/options/program_messages.h"
#include "cli/outputs/alarm_hook.h"
#include "cli/outputs/event_output.h"
#include "cli/outputs/frame_output.h"
#include "cli/outputs/frame_report.h"
#include "cli/outputs/input_label.h"
#include "cli/outputs/line_output.h"
#include "cli/outputs/overwrite_check.h"
#include "cli/outputs/telemetry_publishing.h"
#include "context/decoder_context.h"
#include "log/event_log.h"
#include "platform/audio/audio_duration.h"
#include "platform/audio/decoder_input.h"
#include "platform/audio/recording/block_converter.h"
#include "platform/core/clock.h"
#include "platform/core/console.h"
#include "platform/core/crt.h"
#include "platform/core/service_notifier.h"
#include "telemetry/telemetry_decoder.h"
#include "watch/watch.h"

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cli {

namespace {

constexpr const char* Program = DecodeProgram;
constexpr auto LoopWait = std::chrono::milliseconds(100);
// Posted to the console window by the input's end, so that the loop waiting there ends at once.
constexpr std::uint32_t InputEndNoticeMessage = platform::WM_USER + 5;

constexpr auto StreamMaxLag = std::chrono::seconds(1);

void PrintError(std::FILE* errors, const std::string& message)
{
    platform::WriteText(errors, std::string(Program) + ": " + message + "\n");
}

// What one receiver prints: each line labelled with its input where the run has several, and
// given out in the receiver's turn.
class ReceiverLines {
public:
    ReceiverLines(LineOutput& results, const ReceiverPlace& place, bool json)
        : results_(results), label_(place.label), labelOf_(place.labelOf), turn_(place.turn), json_(json)
    {
    }

    void print(std::string line)
    {
        turn_.pass([&results = results_, line = LabelledLine(std::move(line), label_, labelOf_, json_)] {
            results.print(line);
        });
    }

    const OutputTurn& turn() const { return turn_; }
    bool json() const { return json_; }

private:
    LineOutput& results_;
    std::string label_;
    LabelOf labelOf_;
    OutputTurn turn_;
    bool json_;
};

// A listener of the watch (the MQTT publisher, the alarm hook) that takes each event in the
// receiver's turn, for the receiver's station.
class TurnedListener final : public watch::EventListener {
public:
    using Take = std::function<void(const watch::Event& event)>;

    TurnedListener(Take take, const OutputTurn& turn) : take_(std::move(take)), turn_(turn) {}

    void onWatchEvent(const watch::Event& event) override
    {
        turn_.pass([&take = take_, event] { take(event); });
    }

private:
    Take take_;
    OutputTurn turn_;
};

// Frames go to the terminal, each followed by the watch's events that it raised; the window's
// key panes and fields have no counterpart there.
class TerminalDisplay final : public telemetry::TelemetryDisplay, public watch::EventListener {
public:
    TerminalDisplay(DecoderContext& context, ReceiverLines& out, TelemetryPublishing* publishing, std::string station,
                    platform::ServiceNotifier& service)
        : context_(context), out_(out), publishing_(publishing), station_(std::move(station)), service_(service)
    {
    }

    // The watch that takes each frame, none when nothing is watched.
    void watchWith(watch::Watch* watch) { watch_ = watch; }
    // The tick of the key being decoded: a frame's moment is its last key's.
    void setKeyTick(std::uint32_t tick) { keyTick_ = tick; }

    void appendKey(char) override {}
    void appendDigit(char) override {}
    void showDecoderWindow(std::string_view) override {}
    void addHistoryEntry(std::string_view) override {}
    void showValue(std::int32_t, std::string_view) override {}

    void showFrame(const telemetry::DecodedFrame& frame) override
    {
        const FrameReport report = MakeFrameReport(context_, frame);
        const watch::Moment moment{keyTick_, report.utc};
        if (watch_ != nullptr)
            watch_->checkSilence(moment); // a silence it ends comes before it
        out_.print(FormatFrameLine(report, out_.json()));
        service_.status("Last frame at " + platform::FormatIsoUtc(report.utc));
        if (publishing_ != nullptr)
            out_.turn().pass( // held outputs may run after this receiver has ended
                [publishing = publishing_, station = station_, report] { publishing->publish(report, station); });
        if (watch_ != nullptr)
            watch_->takeFrame(WatchedValues(report), moment);
    }

    void onWatchEvent(const watch::Event& event) override { out_.print(FormatEventLine(event, out_.json())); }

private:
    DecoderContext& context_;
    ReceiverLines& out_;
    TelemetryPublishing* publishing_; // none without --mqtt
    std::string station_;             // the level of its topics under the prefix; empty: none
    platform::ServiceNotifier& service_;
    watch::Watch* watch_ = nullptr;
    std::uint32_t keyTick_ = 0;
};

// Raw PCM carries no rate: a run that heard no key in it may have read it at the wrong one.
std::string NoKeyInRawInput(std::uint32_t rate)
{
    return "no key was heard in standard input, read as raw PCM (signed 16-bit little-endian mono) at "
        + std::to_string(rate) + " Hz; if it was sent at another rate, give that with -r RATE";
}

// "12:05": minutes and seconds of the audio in these blocks.
std::string AudioTime(std::uint64_t blocks)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             platform::AudioDuration(blocks * analysis::BlockSize, platform::CaptureRate))
                             .count();
    const std::string minutes = std::to_string(seconds / 60), rest = std::to_string(seconds % 60);
    return minutes + ":" + (rest.size() < 2 ? "0" : "") + rest;
}

// "1 s", "60 s".
std::string Seconds(std::chrono::milliseconds pause)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(pause).count()) + " s";
}

// What the run reads, which no output may be written over.
std::vector<GuardedFile> InputsOf(const DecodeOptions& options)
{
    if (options.inputs.size() > 1) { // each a recording
        std::vector<GuardedFile> inputs;
        for (const std::string& input : options.inputs)
            inputs.push_back({"the input recording", input});
        return inputs;
    }
    if (options.inputKind == InputKind::Recording)
        return {{"the input recording", options.input}};
    if (options.inputKind == InputKind::StandardInput)
        return {{"the recording", "-"}};
    return {};
}

// A recording stamped with its own time writes each record to the log of the record's own
// date, whose file may be none of the run's inputs nor its spectrum file; any other run stays
// in the file of the day it began. A receiver that takes turns with others has its records
// written in its turn; the first that cannot be is told, and the run's status says so.
LogFileRule LogRuleOf(const DecodeOptions& options, const ReceiverPlace& place, std::FILE* errors)
{
    LogFileRule rule{options.logDirectory, false, {}, {}};
    if (options.startTimeSource != StartTimeSource::RunStart) {
        std::vector<GuardedFile> guarded = InputsOf(options);
        if (!options.spectrumFile.empty())
            guarded.push_back({"the spectrum file", options.spectrumFile});
        rule.followsRecordDates = true;
        rule.refusal = [guarded](const std::string& path) { return OverwriteError("the log", path, guarded); };
    }
    if (place.turn.takesTurns())
        rule.holdUntilTurn = [turn = place.turn, failed = place.heldLogFailure, errors](const std::string& path,
                                                                                        LogFileRule::FileStep step) {
            turn.pass([failed, errors, path, step = std::move(step)] {
                if (std::string reason; !step(reason) && !*failed) {
                    *failed = true;
                    PrintError(errors, "Could not write to log file: " + path + ": " + reason);
                }
            });
        };
    return rule;
}

// A stream (standard input, UDP audio) on the automatic clock: its timeline keeps up with the
// time it takes to come.
bool FollowsRealTime(const DecodeOptions& options)
{
    return options.clock == ClockChoice::Automatic && IsStreamInput(options.inputKind);
}

class Session {
public:
    // timeline: the audio's own clock, nullptr on the system clock; hook: none without --on-alarm.
    Session(const DecodeOptions& options, DecoderContext& context, RecordingTimeline* timeline, const RunShares& shares,
            const ReceiverPlace& place, std::FILE* errors)
        : options_(options), place_(place), timeline_(timeline), shares_(shares), errors_(errors),
          showsProgress_(place.showsProgress && !IsLiveInput(options.inputKind) && platform::IsTerminal(errors)),
          context_(context), window_(Program, errors), results_(shares.results),
          lines_(shares.results, place, options.json),
          display_(context_, lines_, shares.publishing, place.station, service_), reopening_(context_, {})
    {
    }

    int run(platform::InputEndSignal& end, platform::DecoderInput& input, BlockRecorder& recorder)
    {
        context_.MainWindowHandle = &window_;
        ApplySettings(shares_.settings, context_);
        startWatch();
        if (!options_.noLog) {
            eventlog::OpenEventLog(context_, &window_, LogRuleOf(options_, place_, errors_));
            if (context_.logFile == nullptr) {
                PrintError(errors_, "choose another log directory with --log-dir, or write no log with --no-log");
                context_.MainWindowHandle = nullptr;
                return 1;
            }
        }
        context_.ThresholdFactor = options_.threshold;
        context_.TalkOffGuard = options_.guard ? 1 : 0;
        capture::InitCaptureContext(context_);
        context_.blockObserver = &recorder;
        context_.keyObserver = options_.printKeys ? &keyFigures_ : nullptr; // figures only for the key lines
        const int status = capture::StartCapture(context_, input.deviceId(), analysisThread_) == 1
            ? decode(end, recorder, input)
            : StartFailed(input);
        capture::ReleaseCaptureContext(context_);
        context_.blockObserver = nullptr;
        context_.keyObserver = nullptr;
        eventlog::CloseEventLog(context_);
        context_.MainWindowHandle = nullptr;
        // What could not be written has been told already; the run itself went on.
        return status == 0 && (context_.logWriteFailed || results_.failed()) ? 1 : status;
    }

private:
    // The watch of the run's rules, when there are any.
    void startWatch()
    {
        const watch::WatchRules& rules = shares_.rules;
        if (rules.limits.empty() && rules.silenceSeconds == 0)
            return;
        watch_.emplace(rules, ReceiveClock(context_).tickCount());
        watch_->addListener(display_);
        if (AlarmHook* hook = shares_.hook; hook != nullptr) {
            TurnedListener::Take take = [hook](const watch::Event& event) { hook->onWatchEvent(event); };
            if (!place_.station.empty())
                take = [hook, station = place_.station](const watch::Event& e) { hook->takeStationEvent(e, station); };
            watch_->addListener(turnedListeners_.emplace_back(std::move(take), place_.turn));
        }
        if (TelemetryPublishing* publishing = shares_.publishing; publishing != nullptr)
            watch_->addListener(turnedListeners_.emplace_back(
                [publishing, station = place_.station](const watch::Event& e) { publishing->publishEvent(e, station); },
                place_.turn));
        display_.watchWith(&*watch_);
    }

    // Silence up to the last block analysed, once every key from it has been decoded: the
    // worker posts a block's key before it counts the block, so none can come later with an
    // earlier tick.
    void watchSilence(const BlockRecorder& recorder, platform::DecoderInput& input)
    {
        if (!watch_ || recorder.blocks() == 0)
            return;
        const std::uint32_t tick = recorder.lastArrivalTick();
        while (const auto message = window_.takeMessage())
            dispatch(*message, input);
        if (timeline_ != nullptr)
            timeline_->showMomentOf(tick);
        watch_->checkSilence({tick, ReceiveClock(context_).utcNow()});
    }

    int StartFailed(platform::DecoderInput& input)
    {
        const std::string why = input.error();
        if (!why.empty())
            PrintError(errors_, why);
        return 1;
    }

    int decode(platform::InputEndSignal& end, BlockRecorder& recorder, platform::DecoderInput& input)
    {
        eventlog::WriteStartRecord(context_);
        service_.status("Waiting for the first frame");
        service_.ready(); // the input open, capture started and the log written to
        std::optional<platform::InputEnd> ended;
        end.wakeOnEnd([this] { platform::PostMessage(&window_, InputEndNoticeMessage, 0, 0); });
        while (!platform::StopSignals::stopRequested() && !results_.readerGone()) {
            if ((ended = end.take())) {
                if (!ended->live || !IsLiveInput(options_.inputKind) || !loseInput(*ended, recorder, input))
                    break;
                ended.reset();
            }
            service_.alive();
            takeMessages(end, input);
            watchSilence(recorder, input);
            showProgress(recorder);
            tellSpectrumFailure(recorder);
            tellInputNotices(input);
        }
        end.wakeOnEnd({});
        const bool capturing = !reopening_.retrying() && !(ended && ended->live); // a live input's loss closed it
        reopening_.cancel();
        if (capturing)
            endCapture(ended.has_value(), recorder, input);
        clearProgress();
        tellInputNotices(input);
        if (const std::string notice = input.endNotice(); !notice.empty())
            PrintError(errors_, notice);
        if (ended && ended->failed) {
            PrintError(errors_, ended->message);
            return 1;
        }
        if (ended && input.rawPcmRate() && keysHeard_ == 0)
            PrintError(errors_, NoKeyInRawInput(*input.rawPcmRate()));
        return 0;
    }

    // Stops capture (once every block delivered is analysed, when `drain`), decodes the keys
    // that came, and logs Stop.
    void endCapture(bool drain, const BlockRecorder& recorder, platform::DecoderInput& input)
    {
        if (drain)
            capture::StopCaptureAfterDrain(context_);
        else
            capture::StopCapture(context_);
        capture::CloseCapture(context_);
        context_.WakeEvent.reset();
        while (const auto message = window_.takeMessage())
            dispatch(*message, input);
        watchSilence(recorder, input);
        if (timeline_ != nullptr)
            timeline_->showLatest(); // Stop and Close at the end of what was decoded
        eventlog::WriteStopRecord(context_);
    }

    // Up to LoopWait for the next message, which is dispatched. Analysed on the reader's thread,
    // a recording posts keys in their hundreds a second and none needs an answer at once: the
    // loop waits for the end (or the next look at the stop, the progress and the spectrum) and
    // then takes every key that came, so that they wake it no more than that.
    void takeMessages(platform::InputEndSignal& end, platform::DecoderInput& input)
    {
        if (analysisThread_ == capture::AnalysisThread::Worker) {
            if (const auto message = window_.takeMessage(LoopWait))
                dispatch(*message, input);
            return;
        }
        end.wait(LoopWait);
        while (const auto message = window_.takeMessage())
            dispatch(*message, input);
    }

    // A live input is lost: what it delivered is decoded and Stop logged, and it is opened
    // again after a pause; false when it cannot be retried.
    bool loseInput(const platform::InputEnd& lost, const BlockRecorder& recorder, platform::DecoderInput& input)
    {
        endCapture(true, recorder, input);
        if (!reopening_.lost())
            return false;
        PrintError(errors_, lost.message + "; opening it again in " + Seconds(reopening_.nextPause()));
        return true;
    }

    // The pause is over: the input is tried again, and Start logged once it captures.
    void reopen(platform::DecoderInput& input)
    {
        if (!reopening_.retrying())
            return; // a pause cut short
        if (reopening_.reopen(input.deviceId()) == 1) {
            eventlog::WriteStartRecord(context_);
            PrintError(errors_, "\"" + options_.input + "\" is capturing again");
        } else if (reopening_.retrying()) {
            PrintError(errors_,
                       "cannot open \"" + options_.input + "\" again: " + input.error() + "; next try in "
                           + Seconds(reopening_.nextPause()));
        }
    }

    void dispatch(const platform::PostedMessage& message, platform::DecoderInput& input)
    {
        if (message.message == capture::ReopenDueMessage)
            reopen(input);
        if (message.message != analysis::KeyMessage)
            return;
        const char key = static_cast<char>(message.wParam & 0xFF);
        const auto tick = static_cast<std::uint32_t>(message.lParam);
        ++keysHeard_;
        if (options_.printKeys)
            lines_.print(FormatKeyLine({key, tick, keyFigures_.take()}, options_.json));
        if (timeline_ != nullptr)
            timeline_->showMomentOf(tick); // a frame's record carries its last key's moment
        display_.setKeyTick(tick);
        telemetry::DecodeKey(decoderState_, context_, display_, key, tick);
    }

    // A progress line on a terminal while a recording is decoded.
    void showProgress(const BlockRecorder& recorder)
    {
        if (!showsProgress_)
            return;
        std::fprintf(errors_, "\r%s: %s of audio decoded", Program, AudioTime(recorder.blocks()).c_str());
        std::fflush(errors_);
        progressShown_ = true;
    }

    void tellSpectrumFailure(BlockRecorder& recorder)
    {
        if (const std::string failure = recorder.untoldFailure(); !failure.empty()) {
            clearProgress();
            PrintError(errors_, failure);
        }
    }

    void tellInputNotices(platform::DecoderInput& input)
    {
        for (std::string notice; !(notice = input.untoldNotice()).empty();) {
            clearProgress();
            PrintError(errors_, notice);
        }
    }

    void clearProgress()
    {
        if (progressShown_)
            std::fputs("\r\033[K", errors_);
        progressShown_ = false;
    }

    const DecodeOptions& options_;
    const ReceiverPlace& place_;
    RecordingTimeline* timeline_;
    const RunShares& shares_;
    std::FILE* errors_;
    const bool showsProgress_; // the error stream is a terminal (asked once) and the input a recording
    const capture::AnalysisThread analysisThread_ = AnalysisThreadOf(options_);
    DecoderContext& context_;
    ConsoleWindow window_;
    LineOutput& results_;
    ReceiverLines lines_;
    platform::ServiceNotifier service_; // systemd's, when it started the run
    TerminalDisplay display_;
    std::list<TurnedListener> turnedListeners_;     // the hook's and the publisher's, where they listen
    telemetry::TelemetryDecoderState decoderState_; // this receiver's own
    KeyFigureQueue keyFigures_;                     // filled only with --keys
    std::optional<watch::Watch> watch_;             // none when nothing is watched
    bool progressShown_ = false;
    std::uint64_t keysHeard_ = 0;
    capture::InputReopening reopening_; // of a live input lost
};

// The spectrum file, when one is asked for; false when it cannot be started.
bool StartSpectrum(const DecodeOptions& options, std::optional<BlockRecorder>& recorder, std::FILE* errors)
{
    if (options.spectrumFile.empty()) {
        recorder.emplace();
        return true;
    }
    std::string error;
    std::unique_ptr<platform::ReplacementFile> file = platform::ReplacementFile::create(options.spectrumFile, error);
    if (!file) {
        PrintError(errors, "cannot write the spectrum file " + options.spectrumFile + ": " + error);
        return false;
    }
    recorder.emplace(std::move(file), options.spectrumFile);
    return true;
}

} // namespace

capture::AnalysisThread AnalysisThreadOf(const DecodeOptions& options)
{
    return options.realtime || IsLiveInput(options.inputKind) || FollowsRealTime(options)
        ? capture::AnalysisThread::Worker
        : capture::AnalysisThread::Delivery;
}

std::string OverwriteOfAnInput(const DecodeOptions& options, const platform::SystemTime& logDay)
{
    std::vector<GuardedFile> inputs = InputsOf(options);
    std::string error;
    if (!options.noLog) {
        const std::string log = eventlog::LogFilePath(options.logDirectory, logDay);
        error = OverwriteError("the log", log, inputs);
        inputs.push_back({"the log", log});
    }
    if (error.empty() && !options.spectrumFile.empty())
        error = OverwriteError("the spectrum file", options.spectrumFile, inputs);
    return error;
}

int DecodeInput(const DecodeOptions& options, const TimelineStart& start, const RunShares& shares,
                const ReceiverPlace& place, std::FILE* errors)
{
    const bool onTimeline = RunsOnAudioTimeline(options);
    RecordingTimeline timeline(start.utc);
    if (FollowsRealTime(options))
        timeline.delivery().followRealTime(StreamMaxLag);
    platform::InputEndSignal end;
    platform::InputRequest request{options.inputKind, options.input, options.rate, {}};
    const bool fast = !options.realtime && !IsLiveInput(options.inputKind);
    request.recording.pace = fast ? platform::RecordingPace::Fast : platform::RecordingPace::RealTime;
    request.recording.clock = onTimeline ? &timeline.delivery() : nullptr;
    request.recording.endListener = &end;
    request.recording.channel = options.channel;
    std::string error;
    if (!options.inputChoice.empty())
        PrintError(errors, options.inputChoice);
    const std::unique_ptr<platform::DecoderInput> input = platform::OpenDecoderInput(request, error);
    if (!input) {
        PrintError(errors, error);
        return 1;
    }
    std::optional<BlockRecorder> recorder;
    if (!StartSpectrum(options, recorder, errors))
        return 1;
    const auto context = std::make_unique<DecoderContext>(); // this receiver's own
    analysis::ToneDetectorState detector;
    context->waveInSystem = &input->system();
    context->receiveClock = onTimeline ? &timeline : nullptr;
    context->toneDetector = &detector;
    int status =
        Session(options, *context, onTimeline ? &timeline : nullptr, shares, place, errors).run(end, *input, *recorder);
    if (std::string failure; !recorder->finish(failure)) {
        if (!failure.empty())
            PrintError(errors, failure);
        status = 1;
    }
    return status;
}

int ListCaptureDevices(std::FILE* out, std::FILE* errors)
{
    platform::WaveInSystem& system = platform::SystemWaveInSystem();
    int listed = 0;
    for (std::uint32_t device = 0; device < system.deviceCount(); ++device) {
        platform::WaveInCaps caps;
        if (system.deviceCaps(device, caps) == platform::MMSYSERR_NOERROR && caps.supports11025Mono16) {
            platform::WriteText(out,
                                platform::FormatInt(static_cast<int>(device)) + ": " + caps.name + "\n"
                                    + (caps.records.empty() ? "" : "   records " + caps.records + "\n"));
            ++listed;
        }
    }
    if (listed == 0)
        PrintError(errors, "no capture device here can record 11025 Hz mono 16-bit");
    return 0;
}

} // namespace cli
