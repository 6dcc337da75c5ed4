// The decoder's inputs on Linux: recordings through libsndfile, raw PCM on standard input at
// any rate (the converter's own filters, or soxr), ALSA devices by name, and the system's wave-input devices (the ALSA
// devices again, by their number or name in the list).
#include "platform/audio/decoder_input.h"

#include "platform/audio/alsa/alsa_capture.h"
#include "platform/core/console.h"

namespace platform {

const char DecoderInputHelp[] =
    R"(  INPUT               a recording in any format libsndfile reads; "-" for standard input: a
                      recording (WAV, FLAC, Ogg, AIFF, AU, CAF, W64, RF64) known by its
                      header, else raw PCM (signed 16-bit little-endian mono); alsa:NAME for
                      a live ALSA device ("alsa:default"); wavein:N or wavein:NAME for a
                      capture device by its number or name in --list-devices
  -r, --rate HZ       sample rate of raw input, 4000 to 768000 (default 11025; others are
                      resampled)
)";

namespace {

std::unique_ptr<DecoderInput> OpenAlsaInput(const InputRequest& request, std::string& error)
{
    AlsaPcm pcm;
    pcm.deviceName = pcm.pcmName = request.name;
    pcm.endListener = request.recording.endListener;
    pcm.keepWaiting = [] { return !StopSignals::stopRequested(); }; // a stop cuts an open short
    auto alsa = std::make_unique<AlsaSource>(pcm);
    if (!alsa->caps().supports11025Mono16) {
        error = "ALSA device \"" + request.name + "\" cannot capture 11025 Hz mono 16-bit: " + alsa->error();
        return nullptr;
    }
    AlsaSource* source = alsa.get();
    return SingleSourceInput(std::move(alsa), [source] { return source->error(); });
}

} // namespace

std::unique_ptr<DecoderInput> OpenDecoderInput(const InputRequest& request, std::string& error)
{
    switch (request.kind) {
    case InputKind::Alsa:
        return OpenAlsaInput(request, error);
    case InputKind::WaveIn: // the list keeps no reasons why a device failed to open
        return OpenWaveInDevice(SystemWaveInSystem(), request.name, {}, error);
    case InputKind::StandardInput:
        return OpenStandardInput(request, error);
    case InputKind::Recording:
        break;
    }
    std::unique_ptr<RecordingSource> file = OpenRecordingFile(request.name, request.recording, error);
    if (!file)
        return nullptr;
    RecordingSource* source = file.get();
    return SingleSourceInput(std::move(file), [source] { return source->error(); });
}

} // namespace platform
