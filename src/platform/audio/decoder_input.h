// The inputs a command-line decoder names — a recording, standard input, an ALSA device, one
// of the system's wave-input devices, UDP audio (platform/audio/udp/udp_audio.h) — opened with this system's backends,
// or refused with what the system reads instead. Linux reads all four (a recording or raw PCM on standard input);
// Windows reads WAV recordings (through winmm's mmio functions, from a file or on standard input), raw PCM on standard
// input at rates its own filters convert, and its wave-input devices (it has neither libsndfile nor a general resampler
// nor ALSA).
#pragma once

#include "platform/audio/recording/recording_source.h"
#include "platform/audio/wave_in_sources.h"
#include "platform/audio/wave_input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

enum class InputKind { Recording, StandardInput, Alsa, WaveIn, Udp };

struct InputRequest {
    InputKind kind = InputKind::Recording;
    std::string name;           // the path, the ALSA device, the wave-input device's number or name, or the
                                // UDP address ([HOST:]PORT)
    std::uint32_t rate = 11025; // of raw PCM
    RecordingOptions recording; // how a recording or stream is paced and timed; its end listener
                                // also hears of an ALSA device that goes away
};

// An input ready for capture: the wave-input system to install and the device to start in it.
class DecoderInput {
public:
    virtual ~DecoderInput() = default;
    virtual WaveInSystem& system() = 0;
    virtual std::uint32_t deviceId() const = 0;
    // Why the latest open of the device failed; empty when the system does not say.
    virtual std::string error() = 0;
    // The rate raw PCM is read at, when the input is raw PCM (no header told its format);
    // nothing for a recording or a device.
    virtual std::optional<std::uint32_t> rawPcmRate() const = 0;
    // The next thing about the input to tell as it happens (where UDP audio is listened for, the
    // first of its datagrams that had to be dropped), each once; empty when there is nothing new.
    virtual std::string untoldNotice() { return {}; }
    // What to tell of the input at the end of the run (how many datagrams were dropped); empty
    // when there is nothing.
    virtual std::string endNotice() { return {}; }
};

// The device an input names by a part of its name, and what to tell of the choice (empty when
// it was named in full).
struct DeviceChoice {
    std::string name;
    std::string told;
};

// The ALSA device that alsa:NAME names: ALSA's own name of a PCM, else the one capture device
// whose name or description contains NAME (platform/audio/alsa/alsa_device_names.h); nothing
// with `error` when none or several do. NAME itself where there is no ALSA.
std::optional<DeviceChoice> ChooseAlsaInput(const std::string& name, std::string& error);

// nullptr with `error` set when the input cannot be had on this system.
std::unique_ptr<DecoderInput> OpenDecoderInput(const InputRequest& request, std::string& error);

// How many channels the recording file of `request` has; nothing with `error` set when it
// cannot be read.
std::optional<std::uint32_t> RecordingChannels(const InputRequest& request, std::string& error);

// The lines of the decoder's usage text that describe INPUT and --rate on this system.
extern const char DecoderInputHelp[];

// What follows is shared by the systems' OpenDecoderInput.

// A system of one source, device 0; rawPcmRate as DecoderInput::rawPcmRate gives it.
std::unique_ptr<DecoderInput> SingleSourceInput(std::unique_ptr<WaveInSource> source,
                                                std::function<std::string()> deviceError,
                                                std::optional<std::uint32_t> rawPcmRate = std::nullopt);

// Standard input: a recording known by its header (where the system reads recordings), else
// raw PCM at the request's rate.
std::unique_ptr<DecoderInput> OpenStandardInput(const InputRequest& request, std::string& error);

// The recording file the request names (a WAV file on Windows, where mmio reads it).
std::unique_ptr<DecoderInput> OpenRecordingInput(const InputRequest& request, std::string& error);

// The device of `system` that `numberOrName` names: its number (as --list-devices shows it), its
// whole name, or a part of the name of the one device that has it. nullptr with `error` set
// when there is none or several (listed), or when it cannot record 11025 Hz mono 16-bit.
std::unique_ptr<DecoderInput> OpenWaveInDevice(WaveInSystem& system, const std::string& numberOrName,
                                               std::function<std::string()> deviceError, std::string& error);

} // namespace platform
