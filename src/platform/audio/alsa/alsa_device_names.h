// ALSA capture devices by a part of their name: `alsa:NAME` takes ALSA's own name of a PCM, as
// before, or a part of a device's name or description as ALSA's device hints give them (what
// `arecord -L` shows). The devices of one card count as one (hw:, plughw:, sysdefault: … of
// CARD=Device), of which its converting plughw: device is taken.
#pragma once

#include "platform/audio/decoder_input.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// A capture PCM as ALSA's device hints show it.
struct AlsaDeviceHint {
    std::string name;        // as snd_pcm_open takes it: "plughw:CARD=Device,DEV=0"
    std::string description; // its lines joined by ", ": "USB Audio Device, USB Audio"
};

// The capture PCMs of ALSA's device hints (those for input, or both directions).
std::vector<AlsaDeviceHint> AlsaCaptureHints();

// Whether ALSA's configuration defines a PCM of this name ("hw", "pulse", "mydevice"), with or
// without a hint.
bool IsDefinedAlsaPcm(const std::string& name);

// The PCM that `wanted` names among `hints`: a name itself (a hint's name, a name with
// arguments such as "plughw:1,0", or one that `isDefined` finds in the configuration), else
// the one card or device whose name or description contains it. Nothing with `error` saying
// why when none does or several do (listing them).
std::optional<DeviceChoice> ChooseAlsaDevice(const std::string& wanted, const std::vector<AlsaDeviceHint>& hints,
                                             bool (*isDefined)(const std::string&), std::string& error);

} // namespace platform
