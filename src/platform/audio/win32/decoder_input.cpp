// The decoder's inputs on Windows: WAV recordings (winmm's mmio functions, from a file or on
// standard input), raw PCM on standard input at the capture rate or a rate the block
// converter's own filters bring to it (halvings, and a polyphase resampler for rates in a ratio
// of small terms to it), and the system's wave-input devices (winmm). Other recordings (no
// libsndfile), other rates (no general resampler) and ALSA devices are refused, saying what
// this build reads instead.
#include "platform/audio/decoder_input.h"

#include "platform/audio/recording/block_converter.h"
#include "platform/audio/udp/udp_audio.h"
#include "platform/audio/win32/winmm_wave_input.h"
#include "platform/core/crt.h"

namespace platform {

const char DecoderInputHelp[] =
    R"(  INPUT               a WAV recording (PCM of 8 to 32 bits or float, any number of
                      channels); "-" for standard input: a WAV recording known by its
                      header, else raw PCM (signed 16-bit little-endian mono); wavein:N or
                      wavein:NAME for a live wave-input device by its number or name in
                      --list-devices ("wavein:0"), or by a part of the one name that has
                      it ("wavein:Mic"). This build reads no other recordings and
                      no ALSA devices, and no UDP audio
  -r, --rate HZ       sample rate of raw input: 11025 (default), 8000, 12000, 16000, 22050,
                      24000, 32000, 44100, 48000, 96000 ...: rates in a ratio of small terms to
                      11025, as for recordings (this build has no general resampler for the
                      others)
)";

namespace {

constexpr char WhatThisBuildReads[] =
    "WAV recordings, and raw 16-bit little-endian mono PCM at 11025 Hz or a rate in a ratio of small terms to it "
    "(8000, 16000, 22050, 44100, 48000 Hz ...) on standard input "
    "(\"-\") and live wave-input devices (wavein:N or wavein:NAME; --list-devices lists them)";

// A device of the system's whose loss the request's end listener hears of, for as long as the
// input is in use.
class ListenedWaveInDevice final : public DecoderInput {
public:
    ListenedWaveInDevice(std::unique_ptr<DecoderInput> device, WinmmWaveInSystem& system, InputEndListener* endListener)
        : device_(std::move(device)), system_(system)
    {
        system_.setEndListener(endListener);
    }
    ~ListenedWaveInDevice() override { system_.setEndListener(nullptr); }
    ListenedWaveInDevice(const ListenedWaveInDevice&) = delete;
    ListenedWaveInDevice& operator=(const ListenedWaveInDevice&) = delete;

    WaveInSystem& system() override { return device_->system(); }
    std::uint32_t deviceId() const override { return device_->deviceId(); }
    std::string error() override { return device_->error(); }
    std::optional<std::uint32_t> rawPcmRate() const override { return device_->rawPcmRate(); }

private:
    std::unique_ptr<DecoderInput> device_;
    WinmmWaveInSystem& system_;
};

} // namespace

std::optional<DeviceChoice> ChooseAlsaInput(const std::string& name, std::string&)
{
    return DeviceChoice{name, {}}; // refused when it is opened, with what this build reads instead
}

std::unique_ptr<DecoderInput> OpenDecoderInput(const InputRequest& request, std::string& error)
{
    switch (request.kind) {
    case InputKind::WaveIn: {
        WinmmWaveInSystem& system = SystemWinmmWaveInSystem();
        std::unique_ptr<DecoderInput> device = OpenWaveInDevice(
            system, request.name, [&system] { return system.error(); }, error);
        if (!device)
            return nullptr;
        return std::make_unique<ListenedWaveInDevice>(std::move(device), system, request.recording.endListener);
    }
    case InputKind::StandardInput:
        if (ConvertsWithOwnFilters(request.rate))
            return OpenStandardInput(request, error);
        error = "cannot read raw PCM at " + FormatInt(static_cast<int>(request.rate))
            + " Hz: the Windows build has no general resampler; it reads only " + WhatThisBuildReads;
        return nullptr;
    case InputKind::Udp:
        error = UdpAddressError(request.name);
        return nullptr;
    case InputKind::Alsa:
        error = "cannot read alsa:" + request.name + ": ALSA devices exist only on Linux; the Windows build reads only "
            + WhatThisBuildReads;
        return nullptr;
    case InputKind::Recording:
        break;
    }
    return OpenRecordingInput(request, error);
}

} // namespace platform
