// The one record of the receiver's running state, shared by the main thread, the capture
// worker and the wave-input callback, with the accessors through which the shared members are
// reached while more than one thread may run.
#pragma once

#include "context/capture_ring_data.h"
#include "context/spectrum_analyser_data.h"
#include "context/telemetry_parameter.h"
#include "context/threshold_factor.h"
#include "platform/audio/wave_input.h"
#include "platform/core/append_file.h"
#include "platform/core/clock.h"
#include "platform/core/sync.h"
#include "platform/window/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace analysis {
struct ToneDetectorState; // the tone detector's memory between blocks (analysis/tone_detector.h)
}

// Told of every analysed block, on the worker thread, after the key decision: a front end's
// way to record the spectrum. It must not block.
class BlockObserver {
public:
    virtual ~BlockObserver() = default;
    virtual void blockAnalysed(const std::int32_t* magnitudes, std::uint32_t arrivalTick,
                               std::int32_t detectionLevel) = 0;
};

// The signal of one confirmed key, measured on the magnitudes of the block that confirmed it
// (analysis/key_figures.h says how).
struct KeyFigures {
    double lowDbfs = 0;  // the row tone's level against a full-scale sine
    double highDbfs = 0; // the column tone's
    double twistDb = 0;  // the column tone over the row tone: highDbfs - lowDbfs
    double snrDb = 0;    // both tones' power over the noise's in the detector's band
};

// Told of every key the detector confirms, on the worker thread, just before the key's
// KeyMessage is posted, so that a front end can take the figures with the message. It must
// not block. The figures are measured only while an observer is set.
class KeyObserver {
public:
    virtual ~KeyObserver() = default;
    virtual void keyConfirmed(char key, std::uint32_t arrivalTick, const KeyFigures& figures) = 0;
};

// Which daily file the event log writes a record to (log/event_log.h): set when it is opened.
struct LogFileRule {
    std::string directory; // empty: the current directory
    // false: the file of the day the log was opened, all run long; true: the file of each
    // record's own UTC date (a recording stamped with its own time).
    bool followsRecordDates = false;
    // Why a day's file must not be written (it is one of the run's inputs); empty when it may.
    std::function<std::string(const std::string& path)> refusal;
    // Where several receivers write one log at once: each record's write and each file's close
    // is handed here with the file's path, to be done when the receiver's turn comes; false with
    // the reason when it fails, which is then the owner's to tell. Empty: done at once.
    using FileStep = std::function<bool(std::string& reason)>;
    std::function<void(const std::string& path, FileStep step)> holdUntilTurn;
};

struct DecoderContext {
    platform::WaveInHandle WaveInHandle = nullptr; // the open capture device; changes only while no worker exists
    platform::WindowHandle MainWindowHandle = nullptr;
    platform::FontHandle FixedPitchFont = nullptr; // DecoderWindowEdit's font, from creation to destruction
    capture::CaptureRing ring;
    std::shared_ptr<platform::AppendFile> logFile; // the event log, or none (held records keep it open)
    bool logWriteFailed = false;                   // a record of the log opened last could not be written (told once)
    LogFileRule logRule;
    analysis::SpectrumAnalyser analyser;

    platform::Lock ContextLock;    // guards the flags, the snapshot, the factor, the levels and the end
    platform::Event WakeEvent;     // auto-reset: wakes the worker when the device returns a buffer
    platform::Thread WorkerThread; // the one capture worker; joined by StopCapture
    std::int32_t StartingFlag = 0;
    std::int32_t RunningFlag = 0;
    std::int32_t StopRequestFlag = 0;
    std::int32_t StoppedFlag = 0;
    std::int32_t SpectrumSnapshot[analysis::BinCount] = {};
    std::int32_t ThresholdFactor = 0;
    std::int32_t DetectionLevel = 0;
    // How the input ended, as the input's end listener was told (capture/input_end_relay.h):
    // InputGoesOn until then, from each StartCapture on.
    std::int32_t InputEndFlag = 0;
    // The latest analysed block's raw samples: their peak and mean square (analysis/block_level.h).
    std::int32_t BlockPeak = 0;
    double BlockMeanSquare = 0;

    // 1: key candidates must also pass the talk-off guard (analysis/talk_off_guard.h). A setting
    // of the run: written only while no worker exists, so the worker reads it without the lock.
    std::int32_t TalkOffGuard = 0;
    // 1: the worker measures each block's level for the window's meter; a setting of the run,
    // as TalkOffGuard is.
    std::int32_t MeasuresLevel = 0;
    // 1: the device's callback analyses each block, with no worker (AnalysisThread::Delivery in
    // capture/capture_control.h). Written by BeginCapture before the device is opened, so the
    // callback reads it without the lock.
    std::int32_t AnalysesOnDelivery = 0;

    // Masks of the previous analysed block; the worker's own while it runs.
    std::int32_t PrevColumnMask = 0;
    std::int32_t PrevRowMask = 0;

    std::int32_t NumParameters = 0; // 1 to 5 once the parameters are loaded
    settings::TelemetryParameter parameters[settings::MaxParameters];

    BlockObserver* blockObserver = nullptr; // set only while no worker exists
    KeyObserver* keyObserver = nullptr;     // likewise

    // This receiver's own clock and capture devices, where a run holds several receivers;
    // nullptr: the installed ones (platform::CurrentClock, platform::InstallWaveInSystem). Set
    // only while no worker exists.
    platform::Clock* receiveClock = nullptr;
    platform::WaveInSystem* waveInSystem = nullptr;
    // This receiver's own detector memory; nullptr: the process's one (analysis/tone_detector.h).
    analysis::ToneDetectorState* toneDetector = nullptr;
};

// What InputEndFlag holds.
inline constexpr std::int32_t InputGoesOn = 0;
inline constexpr std::int32_t InputEnded = 1;    // a recording or a stream came to its end
inline constexpr std::int32_t InputLost = 2;     // the input failed: a device that went away, a read error
inline constexpr std::int32_t LiveInputLost = 3; // a live device failed: its owner may open it again

// A block's level: the peak of its samples' magnitudes and their mean square.
struct BlockLevelReading {
    std::int32_t peak = 0;
    double meanSquare = 0;
};

// The process's one DecoderContext, for the programs that run a single receiver.
DecoderContext& TheDecoderContext();

// The clock that times this receiver's blocks and records: its own, else the installed one.
platform::Clock& ReceiveClock(DecoderContext& context);
// The capture devices this receiver opens: its own, else the installed ones (none: nullptr).
platform::WaveInSystem* CaptureDevices(DecoderContext& context);

// Each accessor takes ContextLock for its one read or write.
std::int32_t IsStarting(DecoderContext& context);
void SetStarting(DecoderContext& context, std::int32_t value);
std::int32_t IsRunning(DecoderContext& context);
void SetRunning(DecoderContext& context, std::int32_t value);
std::int32_t IsStopRequested(DecoderContext& context);
void SetStopRequested(DecoderContext& context, std::int32_t value);
std::int32_t IsStopped(DecoderContext& context);
void SetStopped(DecoderContext& context, std::int32_t value);
std::int32_t GetThresholdFactor(DecoderContext& context);
void SetThresholdFactor(DecoderContext& context, std::int32_t value);
std::int32_t GetDetectionLevel(DecoderContext& context);
void SetDetectionLevel(DecoderContext& context, std::int32_t value);
std::int32_t GetInputEnd(DecoderContext& context);
void SetInputEnd(DecoderContext& context, std::int32_t value);
// Both parts of the level under one hold of ContextLock, so they belong to one block.
BlockLevelReading GetBlockLevel(DecoderContext& context);
void SetBlockLevel(DecoderContext& context, const BlockLevelReading& level);

// The snapshot has no accessor of its own: these copy all of it in or out under ContextLock.
void StoreSpectrumSnapshot(DecoderContext& context, const std::int32_t* magnitudes);
void CopySpectrumSnapshot(DecoderContext& context, std::int32_t* magnitudes);
