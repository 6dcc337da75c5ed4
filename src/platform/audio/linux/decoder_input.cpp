// The decoder's inputs on Linux: recordings through libsndfile, raw PCM on standard input at
// any rate (the converter's own filters, or soxr), ALSA devices by name, the system's wave-input devices (the ALSA
// devices again, by their number or name in the list), and UDP audio.
#include "platform/audio/decoder_input.h"

#include "platform/audio/alsa/alsa_capture.h"
#include "platform/audio/alsa/alsa_device_names.h"
#include "platform/audio/udp/udp_audio.h"
#include "platform/core/console.h"

namespace platform {

const char DecoderInputHelp[] =
    R"(  INPUT               a recording in any format libsndfile reads; "-" for standard input: a
                      recording (WAV, FLAC, Ogg, AIFF, AU, CAF, W64, RF64) known by its
                      header, else raw PCM (signed 16-bit little-endian mono); alsa:NAME for
                      a live ALSA device ("alsa:default"), or the one whose name or
                      description as arecord -L shows them contains NAME ("alsa:USB");
                      wavein:N or wavein:NAME for a capture device by its number or name in
                      --list-devices;
                      udp:[HOST:]PORT for raw PCM in UDP datagrams, as gqrx and SDR++ send
                      it (udp:7355 listens on 127.0.0.1; HOST is an IPv4 address or an IPv6
                      address in brackets)
  -r, --rate HZ       sample rate of raw input and UDP audio, 4000 to 768000 (default 11025;
                      others are resampled)
)";

namespace {

// A stop cuts short an open that waits on a sound server.
bool NotStopped() { return !StopSignals::stopRequested(); }

std::unique_ptr<DecoderInput> OpenAlsaInput(const InputRequest& request, std::string& error)
{
    AlsaPcm pcm;
    pcm.deviceName = pcm.pcmName = request.name;
    pcm.endListener = request.recording.endListener;
    pcm.keepWaiting = NotStopped;
    auto alsa = std::make_unique<AlsaSource>(pcm);
    if (!alsa->caps().supports11025Mono16) {
        error = "ALSA device \"" + request.name + "\" cannot capture 11025 Hz mono 16-bit: " + alsa->error();
        return nullptr;
    }
    AlsaSource* source = alsa.get();
    return SingleSourceInput(std::move(alsa), [source] { return source->error(); });
}

// The system's capture devices as wavein:N names them, listed afresh so that each tells the
// request's end listener when it is lost.
class CaptureListInput final : public DecoderInput {
public:
    CaptureListInput(std::unique_ptr<SourceWaveInSystem> system, std::unique_ptr<DecoderInput> device)
        : system_(std::move(system)), device_(std::move(device))
    {
    }
    WaveInSystem& system() override { return *system_; }
    std::uint32_t deviceId() const override { return device_->deviceId(); }
    std::string error() override { return device_->error(); }
    std::optional<std::uint32_t> rawPcmRate() const override { return std::nullopt; }

private:
    std::unique_ptr<SourceWaveInSystem> system_;
    std::unique_ptr<DecoderInput> device_; // in system_
};

std::unique_ptr<DecoderInput> OpenListedDevice(const InputRequest& request, std::string& error)
{
    auto system = std::make_unique<SourceWaveInSystem>();
    system->add(AlsaCaptureSources(request.recording.endListener, NotStopped));
    // The list keeps no reasons why a device failed to open.
    std::unique_ptr<DecoderInput> device = OpenWaveInDevice(*system, request.name, {}, error);
    if (!device)
        return nullptr;
    return std::make_unique<CaptureListInput>(std::move(system), std::move(device));
}

} // namespace

std::optional<DeviceChoice> ChooseAlsaInput(const std::string& name, std::string& error)
{
    return ChooseAlsaDevice(name, AlsaCaptureHints(), IsDefinedAlsaPcm, error);
}

std::unique_ptr<DecoderInput> OpenDecoderInput(const InputRequest& request, std::string& error)
{
    switch (request.kind) {
    case InputKind::Alsa:
        return OpenAlsaInput(request, error);
    case InputKind::WaveIn:
        return OpenListedDevice(request, error);
    case InputKind::StandardInput:
        return OpenStandardInput(request, error);
    case InputKind::Udp:
        return OpenUdpInput(request, error);
    case InputKind::Recording:
        break;
    }
    return OpenRecordingInput(request, error);
}

} // namespace platform
