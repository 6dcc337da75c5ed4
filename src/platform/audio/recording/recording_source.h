// Recordings and raw PCM streams as capture devices. Each open reads the input afresh through
// a BlockConverter (mono, 11025 Hz, 16-bit) on the device's own thread, in one of two paces:
//
// - RealTime: one block every 256/11025 s from start(), as a sound card would; a block that
//   finds no buffer added is dropped and counted.
// - Fast: a block as soon as a buffer is there to take it, but never more than
//   `maxOutstanding` buffers delivered and not yet added again, so a consumer whose queue
//   holds that many never has to refuse one; nothing is dropped.
//
// In either pace, when a VirtualClock is given, it is set to the audio delivered so far
// (blocks x 256/11025 s) just before each buffer's callback, so tick counts and UTC times
// follow the recording's own timeline.
//
// At the end of the input the last partial buffer is padded with silence and returned, and
// the end listener is told, once every delivered buffer has come back (in RealTime at most
// one second after the last block, since a consumer may have dropped a buffer). A read error
// ends the input the same way, with the failure and its message.
#pragma once

#include "platform/audio/input_end.h"
#include "platform/audio/recording/frame_source.h"
#include "platform/audio/wave_in_sources.h"
#include "platform/core/clock.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

enum class RecordingPace { RealTime, Fast };

struct RecordingOptions {
    RecordingPace pace = RecordingPace::RealTime;
    VirtualClock* clock = nullptr;             // owned by the program, outlives the device
    std::uint32_t maxOutstanding = 42;         // Fast only: what the capture ring can queue
    InputEndListener* endListener = nullptr;   // outlives the device
    std::string deviceName = {};               // in the device list; empty: the input's path or name
    std::optional<std::uint32_t> channel = {}; // the one channel delivered (from 0); none: all mixed
};

class RecordingSource final : public WaveInSource {
public:
    using Opener = std::function<std::unique_ptr<FrameSource>(std::string& error)>;

    // rawPcm: what the opener opens is raw PCM (FrameSource::isRawPcm); channels: how many the
    // input has.
    RecordingSource(std::string deviceName, Opener opener, RecordingOptions options, bool rawPcm,
                    std::uint32_t channels);

    WaveInCaps caps() override;
    int open(std::unique_ptr<BufferedWaveInDevice>& device, const WaveFormat& format, WaveInCallbackFunction callback,
             std::uintptr_t instance) override;
    // Why the latest open failed.
    std::string error();
    bool readsRawPcm() const { return rawPcm_; }
    std::uint32_t channels() const { return channels_; }

private:
    std::string deviceName_;
    Opener opener_;
    RecordingOptions options_;
    bool rawPcm_;
    std::uint32_t channels_;
    std::mutex mutex_;
    std::string error_;
};

// A source of the input `opener` opens. The input is opened once here, so that a front end can
// say what is wrong with it before capture starts: nullptr with `error` set when it cannot be
// used. The first device gets what was opened here; later ones open the input afresh.
std::unique_ptr<RecordingSource> OpenCheckedSource(const std::string& name, RecordingSource::Opener opener,
                                                   const RecordingOptions& options, std::string& error);

// A recording file, checked as OpenCheckedSource does: any format libsndfile reads on Linux, a
// WAV file on Windows (read with winmm's mmio functions).
std::unique_ptr<RecordingSource> OpenRecordingFile(const std::string& path, const RecordingOptions& options,
                                                   std::string& error);

// A stream from a path, or standard input for "-": a recording recognised by its header (on
// Windows a WAV recording; others are refused), or raw PCM (signed 16-bit little-endian mono) at
// `rate`. The first bytes are waited for here.
std::unique_ptr<RecordingSource> OpenStream(const std::string& path, std::uint32_t rate,
                                            const RecordingOptions& options, std::string& error);

// Raw PCM alone from a descriptor the caller keeps open for as long as the source exists.
std::unique_ptr<RecordingSource> OpenRawStreamFd(int fd, const std::string& name, std::uint32_t rate,
                                                 const RecordingOptions& options, std::string& error);

} // namespace platform
