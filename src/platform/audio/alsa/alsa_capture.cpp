#include "platform/audio/alsa/alsa_capture.h"

#include "platform/audio/recording/frame_source.h"
#include "platform/core/crt.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int WaitSliceMs = 100;
constexpr snd_pcm_uframes_t BufferFrames = 16 * AlsaCaptureDevice::PeriodFrames;

// The library writes its own diagnostics to standard error (on a machine without a sound card,
// several lines per device probed); every failure is reported here with its own words instead.
extern "C" void IgnoreAlsaDiagnostic(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(IgnoreAlsaDiagnostic); });
}

std::string AlsaError(const char* what, const AlsaPcm& pcm, int code)
{
    return InputMessage(what, pcm.pcmName, std::string(": ") + snd_strerror(code));
}

int OpenPcm(snd_pcm_t*& handle, const AlsaPcm& pcm, std::string& error)
{
    QuietAlsaLibrary();
    const int result = pcm.openPcm ? pcm.openPcm(&handle, SND_PCM_NONBLOCK)
        : pcm.config
        ? snd_pcm_open_lconf(&handle, pcm.pcmName.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK, pcm.config.get())
        : snd_pcm_open(&handle, pcm.pcmName.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (result < 0) {
        handle = nullptr;
        error = AlsaError("Cannot open capture device", pcm, result);
        return MMSYSERR_BADDEVICEID;
    }
    return MMSYSERR_NOERROR;
}

// Sets interleaved S16_LE at the format's channels and exact rate, periods of 256 frames.
int Configure(snd_pcm_t* handle, const AlsaPcm& pcm, const WaveFormat& format, std::string& error)
{
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    unsigned rate = format.samplesPerSec;
    snd_pcm_uframes_t period = AlsaCaptureDevice::PeriodFrames;
    snd_pcm_uframes_t buffer = BufferFrames;
    int dir = 0;
    if (snd_pcm_hw_params_any(handle, params) < 0
        || snd_pcm_hw_params_set_access(handle, params, SND_PCM_ACCESS_RW_INTERLEAVED) < 0
        || snd_pcm_hw_params_set_format(handle, params, SND_PCM_FORMAT_S16_LE) < 0
        || snd_pcm_hw_params_set_channels(handle, params, format.channels) < 0
        || snd_pcm_hw_params_set_rate_near(handle, params, &rate, nullptr) < 0 || rate != format.samplesPerSec) {
        error = InputMessage("Capture device", pcm.pcmName, " does not record this format");
        return WAVERR_BADFORMAT;
    }
    snd_pcm_hw_params_set_period_size_near(handle, params, &period, &dir);
    snd_pcm_hw_params_set_buffer_size_near(handle, params, &buffer);
    if (const int result = snd_pcm_hw_params(handle, params); result < 0) {
        error = AlsaError("Cannot set up capture device", pcm, result);
        return WAVERR_BADFORMAT;
    }
    return MMSYSERR_NOERROR;
}

// What an opened PCM can record, before any parameter is set: "1 to 2 channels, 8000 to
// 48000 Hz"; empty when it does not say.
std::string RecordingRange(snd_pcm_t* handle)
{
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    unsigned channelsMin = 0, channelsMax = 0, rateMin = 0, rateMax = 0;
    if (snd_pcm_hw_params_any(handle, params) < 0 || snd_pcm_hw_params_get_channels_min(params, &channelsMin) < 0
        || snd_pcm_hw_params_get_channels_max(params, &channelsMax) < 0
        || snd_pcm_hw_params_get_rate_min(params, &rateMin, nullptr) < 0
        || snd_pcm_hw_params_get_rate_max(params, &rateMax, nullptr) < 0)
        return {};
    const auto range = [](unsigned low, unsigned high) {
        return low == high ? std::to_string(low) : std::to_string(low) + " to " + std::to_string(high);
    };
    return range(channelsMin, channelsMax) + (channelsMax == 1 ? " channel, " : " channels, ") + range(rateMin, rateMax)
        + " Hz";
}

// Opens and sets up the PCM on a thread of its own, waited for while `pcm.keepWaiting` says so
// (its hw_params prepares the PCM, which the pulse plugin does with the server); with `range`,
// also says what the PCM can record.
int OpenPatiently(PatientPcm& patient, const AlsaPcm& pcm, const WaveFormat& format, std::string& error,
                  std::string* range = nullptr)
{
    struct Opening {
        int code = MMSYSERR_NOERROR;
        std::string error;
        std::string range;
    };
    const auto opening = std::make_shared<Opening>(); // the call may outlive this function
    const std::optional<int> done = patient.make(
        [pcm, format, opening, askedRange = range != nullptr](snd_pcm_t*& handle) {
            opening->code = OpenPcm(handle, pcm, opening->error);
            if (opening->code == MMSYSERR_NOERROR && askedRange)
                opening->range = RecordingRange(handle);
            if (opening->code == MMSYSERR_NOERROR)
                opening->code = Configure(handle, pcm, format, opening->error);
            return opening->code;
        },
        pcm.keepWaiting ? pcm.keepWaiting : AlwaysWait);
    if (!done) {
        error = InputMessage("Cannot open capture device", pcm.pcmName, ": given up waiting for it to answer");
        return MMSYSERR_ERROR;
    }
    error = opening->error;
    if (range != nullptr)
        *range = opening->range;
    return opening->code;
}

bool IsSupportedFormat(const WaveFormat& format)
{
    return format.formatTag == WAVE_FORMAT_PCM && format.bitsPerSample == 16 && format.channels >= 1
        && format.channels <= 2 && format.blockAlign == 2 * format.channels && format.samplesPerSec > 0;
}

std::string FirstLine(const char* text)
{
    const std::string all = text ? text : "";
    return all.substr(0, all.find('\n'));
}

std::string HintValue(const void* hint, const char* id)
{
    char* value = snd_device_name_get_hint(hint, id);
    std::string result = value ? value : "";
    std::free(value);
    return result;
}

} // namespace

AlsaConfig LoadAlsaConfig(const std::string& text, std::string& error)
{
    snd_config_t* top = nullptr;
    if (snd_config_top(&top) < 0) {
        error = "Cannot make an ALSA configuration";
        return nullptr;
    }
    AlsaConfig config(top, AlsaConfigDeleter{});
    snd_input_t* input = nullptr;
    if (snd_input_buffer_open(&input, text.data(), static_cast<ssize_t>(text.size())) < 0) {
        error = "Cannot read an ALSA configuration";
        return nullptr;
    }
    const int result = snd_config_load(top, input);
    snd_input_close(input);
    if (result < 0) {
        error = std::string("Cannot load the ALSA configuration: ") + snd_strerror(result);
        return nullptr;
    }
    return config;
}

int AlsaCaptureDevice::open(std::unique_ptr<AlsaCaptureDevice>& device, const AlsaPcm& pcm, const WaveFormat& format,
                            WaveInCallbackFunction callback, std::uintptr_t instance, std::string& error)
{
    if (!IsSupportedFormat(format)) {
        error = InputMessage("Capture device", pcm.pcmName, " records only 16-bit PCM, one or two channels");
        return WAVERR_BADFORMAT;
    }
    PatientPcm patient;
    if (const int result = OpenPatiently(patient, pcm, format, error); result != MMSYSERR_NOERROR)
        return result;
    device.reset(new AlsaCaptureDevice(std::move(patient), pcm, format.channels, callback, instance));
    return MMSYSERR_NOERROR;
}

AlsaCaptureDevice::AlsaCaptureDevice(PatientPcm patient, const AlsaPcm& pcm, std::uint32_t channels,
                                     WaveInCallbackFunction callback, std::uintptr_t instance)
    : BufferedWaveInDevice(callback, instance), patient_(std::move(patient)), handle_(patient_.handle()), pcm_(pcm),
      channels_(channels), period_(PeriodFrames * channels), wakeUp_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      pollFds_(static_cast<std::size_t>(std::max(snd_pcm_poll_descriptors_count(handle_), 0)) + 1)
{
    launch();
}

AlsaCaptureDevice::~AlsaCaptureDevice()
{
    shutdown();
    if (wakeUp_ >= 0)
        ::close(wakeUp_);
}

void AlsaCaptureDevice::interruptInput()
{
    if (wakeUp_ < 0)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeUp_, &one, sizeof one); // fails only with one pending
}

// One poll of the PCM's descriptors and the wake-up, at most WaitSliceMs: 1 when a period can
// be read, 0 when none came (or the wake-up did), a negative error code when the PCM failed.
// Unlike snd_pcm_wait, which polls again after every wake-up that brings no period (a plugin's
// descriptor may be signalled over and over by a sound server gone quiet), it never waits
// longer than one slice.
int AlsaCaptureDevice::waitForPeriod()
{
    const auto pcmFds = static_cast<unsigned>(pollFds_.size() - 1);
    if (snd_pcm_poll_descriptors(handle_, pollFds_.data(), pcmFds) != static_cast<int>(pcmFds))
        return -EIO;
    pollFds_.back() = pollfd{wakeUp_, POLLIN, 0};
    const int polled = ::poll(pollFds_.data(), static_cast<nfds_t>(pollFds_.size()), WaitSliceMs);
    if (polled < 0)
        return errno == EINTR ? 0 : -errno;
    if (pollFds_.back().revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t taken = ::read(wakeUp_, &count, sizeof count);
        return 0;
    }
    if (polled == 0)
        return 0;
    unsigned short revents = 0;
    if (const int result = snd_pcm_poll_descriptors_revents(handle_, pollFds_.data(), pcmFds, &revents); result < 0)
        return result;
    if (revents & (POLLERR | POLLNVAL)) {
        const snd_pcm_state_t state = snd_pcm_state(handle_);
        return state == SND_PCM_STATE_XRUN ? -EPIPE : state == SND_PCM_STATE_SUSPENDED ? -ESTRPIPE : -EIO;
    }
    return (revents & POLLIN) ? 1 : 0;
}

void AlsaCaptureDevice::end(bool failed, const std::string& message)
{
    ended_ = true;
    if (pcm_.endListener)
        pcm_.endListener->inputEnded(InputEnd{failed, message, failed && pcm_.frameLimit == 0});
}

// A call that may wait on a sound server, made while the device is started: a reset or close
// gives up waiting for it. false when it failed or was given up on.
bool AlsaCaptureDevice::callPatiently(const PatientPcm::Call& call)
{
    const std::optional<int> result = patient_.make(call, [this] { return isRunning(); });
    return result && *result >= 0;
}

// Only this thread calls ALSA once the device is open, and between a reset or close and the
// next start it calls nothing: a reset only stops delivery, and what the PCM captured meanwhile
// is dropped when capture starts again. Starting and recovering, which may wait on a sound
// server, are made patiently (patient_pcm.h), so that neither a reset nor a close waits for
// them. It ends with the input; reset and close need nothing of it.
void AlsaCaptureDevice::run()
{
    bool capturing = false;
    while (waitUntilStarted()) {
        if (!capturing) {
            if (!callPatiently([](snd_pcm_t*& handle) {
                    snd_pcm_drop(handle);
                    const int prepared = snd_pcm_prepare(handle);
                    return prepared < 0 ? prepared : snd_pcm_start(handle);
                })) {
                if (isRunning())
                    return end(true, InputMessage("Capture device", pcm_.pcmName, " could not be started"));
                continue;
            }
            capturing = true;
            lastAudio_ = std::chrono::steady_clock::now();
        }
        const int ready = waitForPeriod();
        if (ready < 0 && !recover(ready))
            return end(true, AlsaError("Capture device stopped", pcm_, ready));
        if (ready > 0 && isRunning() && !readPeriod())
            return;
        if (isRunning() && std::chrono::steady_clock::now() - lastAudio_ > pcm_.silenceLimit)
            return end(true,
                       InputMessage("Capture device", pcm_.pcmName, " brought no audio for ")
                           + FormatInt(static_cast<int>(pcm_.silenceLimit.count())) + " ms");
        capturing = capturing && isRunning();
    }
}

// false once the input has ended.
bool AlsaCaptureDevice::readPeriod()
{
    const snd_pcm_sframes_t got = snd_pcm_readi(handle_, period_.data(), PeriodFrames);
    if (got == -EAGAIN || got == 0)
        return true;
    if (got < 0) {
        if (recover(got))
            return true;
        end(true, AlsaError("Capture device stopped", pcm_, static_cast<int>(got)));
        return false;
    }
    lastAudio_ = std::chrono::steady_clock::now();
    auto frames = static_cast<std::uint64_t>(got);
    if (pcm_.frameLimit > 0)
        frames = std::min(frames, pcm_.frameLimit - framesRead_);
    framesRead_ += frames;
    if (fillOrDrop(period_.data(), static_cast<std::size_t>(frames * channels_)) > 0)
        ++droppedPeriods_;
    if (pcm_.frameLimit == 0 || framesRead_ < pcm_.frameLimit)
        return true;
    padPartialBuffer();
    end(false, std::string());
    return false;
}

bool AlsaCaptureDevice::recover(snd_pcm_sframes_t failure)
{
    if (failure == -EPIPE)
        ++overruns_;
    if (failure != -EPIPE && failure != -ESTRPIPE && failure != -EINTR)
        return false;
    return callPatiently([failure](snd_pcm_t*& handle) {
        const int recovered = snd_pcm_recover(handle, static_cast<int>(failure), 1);
        return recovered < 0 ? recovered : snd_pcm_start(handle);
    });
}

AlsaSource::AlsaSource(AlsaPcm pcm) : pcm_(std::move(pcm)) {}

WaveInCaps AlsaSource::caps()
{
    std::lock_guard guard(mutex_);
    if (supported_ < 0) {
        PatientPcm probe;
        std::string error;
        supported_ = OpenPatiently(probe, pcm_, WaveFormat{}, error, &records_) == MMSYSERR_NOERROR;
        error_ = error; // why the device cannot be used, for whoever asks
    }
    return WaveInCaps{pcm_.deviceName, supported_ == 1, records_};
}

int AlsaSource::openCapture(std::unique_ptr<AlsaCaptureDevice>& device, const WaveFormat& format,
                            WaveInCallbackFunction callback, std::uintptr_t instance)
{
    std::lock_guard guard(mutex_);
    std::string error;
    const int result = AlsaCaptureDevice::open(device, pcm_, format, callback, instance, error);
    error_ = error;
    return result;
}

int AlsaSource::open(std::unique_ptr<BufferedWaveInDevice>& device, const WaveFormat& format,
                     WaveInCallbackFunction callback, std::uintptr_t instance)
{
    std::unique_ptr<AlsaCaptureDevice> capture;
    const int result = openCapture(capture, format, callback, instance);
    device = std::move(capture);
    return result;
}

std::string AlsaSource::error()
{
    std::lock_guard guard(mutex_);
    return error_;
}

bool IsListedCapturePcm(const std::string& pcmName)
{
    return pcmName == "default" || pcmName.starts_with("plughw:") || pcmName.starts_with("sysdefault:");
}

std::vector<AlsaPcm> ListAlsaCapturePcms()
{
    QuietAlsaLibrary();
    std::vector<AlsaPcm> list{AlsaPcm{"Default capture device (default)", "default", nullptr, 0, nullptr, {}}};
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0)
        return list;
    for (void** hint = hints; *hint != nullptr; ++hint) {
        const std::string name = HintValue(*hint, "NAME");
        const std::string direction = HintValue(*hint, "IOID");
        if (!IsListedCapturePcm(name) || (!direction.empty() && direction != "Input"))
            continue;
        const std::string description = FirstLine(HintValue(*hint, "DESC").c_str());
        const std::string shown = description.empty() ? name : description + " (" + name + ")";
        if (name == "default")
            list.front().deviceName = shown;
        else
            list.push_back(AlsaPcm{shown, name, nullptr, 0, nullptr, {}});
    }
    snd_device_name_free_hint(hints);
    return list;
}

std::vector<std::unique_ptr<WaveInSource>> AlsaCaptureSources(InputEndListener* endListener,
                                                              std::function<bool()> keepWaiting)
{
    std::vector<std::unique_ptr<WaveInSource>> sources;
    for (AlsaPcm& pcm : ListAlsaCapturePcms()) {
        pcm.endListener = endListener;
        pcm.keepWaiting = keepWaiting;
        sources.push_back(std::make_unique<AlsaSource>(std::move(pcm)));
    }
    return sources;
}

} // namespace platform
