// Live capture through ALSA. The device list comes from ALSA's device hints: "default" first,
// then the cards' converting devices (plughw:, sysdefault:); raw, mixing, surround and digital
// outputs are left out. A device supports the capture format when it really opens at S16_LE,
// one channel, 11025 Hz with exactly that rate granted.
//
// The device's own thread reads the PCM in periods of 256 frames and fills the added buffers
// in the order they were added, one callback per buffer. A period that finds no buffer is
// dropped and counted; an overrun is recovered, counted, and capture goes on; a device that
// goes away (any error that cannot be recovered, or no audio for the PCM's silence limit while
// started) ends the input as lost, a live input its owner may open again: nothing more is
// delivered and reset and close still work. The read loop allocates nothing. A PCM of known length (a
// frame limit, e.g. a raw file through the file plugin, which itself never reports an end)
// pads its last buffer with silence and tells its end listener right after that buffer.
//
// Reset and close never wait on a sound server: the thread waits for periods one bounded poll
// at a time, with a wake-up that close sets, and every call that may wait on the server (open,
// set-up, start, recovery, close: the pulse plugin waits half a minute for a server that no
// longer answers) is made patiently (patient_pcm.h). An open waits while the PCM's keepWaiting
// says so; a start or recovery while the device is started; a close half a second.
#pragma once

#include "platform/audio/alsa/patient_pcm.h"
#include "platform/audio/input_end.h"
#include "platform/audio/wave_in_sources.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct AlsaConfigDeleter {
    void operator()(snd_config_t* config) const { snd_config_delete(config); }
};
using AlsaConfig = std::shared_ptr<snd_config_t>;

// A configuration read from text in ALSA's own syntax; nullptr with `error` set.
AlsaConfig LoadAlsaConfig(const std::string& text, std::string& error);

struct AlsaPcm {
    std::string deviceName;                  // what the device list shows
    std::string pcmName;                     // as snd_pcm_open takes it
    AlsaConfig config;                       // nullptr: the system's configuration
    std::uint64_t frameLimit = 0;            // 0: endless; else the input ends after this many frames
    InputEndListener* endListener = nullptr; // told of the end (frame limit, device gone)
    // Opens the PCM some other way than by name (an ALSA plugin made in-process), with the
    // snd_pcm_open mode; a negative error code on failure.
    std::function<int(snd_pcm_t** handle, int mode)> openPcm;
    // While an open waits on a sound server: whether to go on waiting (nullptr: always).
    std::function<bool()> keepWaiting{};
    // A started device that delivers no audio for this long is taken as lost.
    std::chrono::milliseconds silenceLimit{3000};
};

class AlsaCaptureDevice final : public BufferedWaveInDevice {
public:
    static constexpr snd_pcm_uframes_t PeriodFrames = 256;

    // MMSYSERR_NOERROR with `device` set, else an error with `error` saying why.
    static int open(std::unique_ptr<AlsaCaptureDevice>& device, const AlsaPcm& pcm, const WaveFormat& format,
                    WaveInCallbackFunction callback, std::uintptr_t instance, std::string& error);
    ~AlsaCaptureDevice() override;

    std::uint64_t droppedPeriods() const { return droppedPeriods_.load(); }
    std::uint64_t overruns() const { return overruns_.load(); }
    bool ended() const { return ended_.load(); }

private:
    AlsaCaptureDevice(PatientPcm patient, const AlsaPcm& pcm, std::uint32_t channels, WaveInCallbackFunction callback,
                      std::uintptr_t instance);
    void run() override;
    void interruptInput() override;
    int waitForPeriod();
    bool readPeriod();
    bool recover(snd_pcm_sframes_t failure);
    void end(bool failed, const std::string& message);
    bool callPatiently(const PatientPcm::Call& call);

    PatientPcm patient_;
    snd_pcm_t* handle_;                               // for the calls that return at once
    std::chrono::steady_clock::time_point lastAudio_; // when the latest period came
    AlsaPcm pcm_;
    std::uint32_t channels_;
    std::uint64_t framesRead_ = 0;
    std::vector<std::int16_t> period_;
    int wakeUp_;                  // an eventfd that close writes to, so the poll ends at once
    std::vector<pollfd> pollFds_; // the PCM's descriptors, then wakeUp_
    std::atomic<std::uint64_t> droppedPeriods_{0};
    std::atomic<std::uint64_t> overruns_{0};
    std::atomic<bool> ended_{false};
};

class AlsaSource final : public WaveInSource {
public:
    explicit AlsaSource(AlsaPcm pcm);
    WaveInCaps caps() override;
    int open(std::unique_ptr<BufferedWaveInDevice>& device, const WaveFormat& format, WaveInCallbackFunction callback,
             std::uintptr_t instance) override;
    int openCapture(std::unique_ptr<AlsaCaptureDevice>& device, const WaveFormat& format,
                    WaveInCallbackFunction callback, std::uintptr_t instance);
    std::string error();

private:
    AlsaPcm pcm_;
    std::mutex mutex_;
    int supported_ = -1;  // not yet probed
    std::string records_; // what the probe found it can record
    std::string error_;
};

// Whether a device hint's PCM name belongs in the capture list.
bool IsListedCapturePcm(const std::string& pcmName);

// The capture devices of this machine, "default" first.
std::vector<AlsaPcm> ListAlsaCapturePcms();
// Their sources; each device tells `endListener` (none: nullptr) when it goes away, and its
// opens wait on a sound server while `keepWaiting` says so (nullptr: always).
std::vector<std::unique_ptr<WaveInSource>> AlsaCaptureSources(InputEndListener* endListener = nullptr,
                                                              std::function<bool()> keepWaiting = {});

} // namespace platform
