#include "platform/audio/alsa/alsa_device_names.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace platform {

namespace {

std::string HintText(const void* hint, const char* id)
{
    char* value = snd_device_name_get_hint(hint, id);
    std::string text = value ? value : "";
    std::free(value);
    return text;
}

std::string JoinedLines(std::string text)
{
    for (std::size_t at; (at = text.find('\n')) != std::string::npos;)
        text.replace(at, 1, ", ");
    return text;
}

// The card a PCM belongs to ("Device" of "plughw:CARD=Device,DEV=0"), else the PCM itself.
std::string CardOf(const std::string& name)
{
    const std::size_t at = name.find("CARD=");
    if (at == std::string::npos)
        return name;
    const std::size_t from = at + 5;
    return name.substr(from, name.find(',', from) - from);
}

// Of one card's devices, the converting one, else its default, else the first.
const AlsaDeviceHint& PreferredOf(const std::vector<const AlsaDeviceHint*>& devices)
{
    for (const char* family : {"plughw:", "sysdefault:", "default"})
        for (const AlsaDeviceHint* device : devices)
            if (device->name.starts_with(family))
                return *device;
    return *devices.front();
}

std::string Shown(const AlsaDeviceHint& device)
{
    return "\"" + device.name + "\"" + (device.description.empty() ? "" : " (" + device.description + ")");
}

} // namespace

std::vector<AlsaDeviceHint> AlsaCaptureHints()
{
    std::vector<AlsaDeviceHint> devices;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0)
        return devices;
    for (void** hint = hints; *hint != nullptr; ++hint) {
        const std::string direction = HintText(*hint, "IOID");
        if (direction.empty() || direction == "Input")
            devices.push_back({HintText(*hint, "NAME"), JoinedLines(HintText(*hint, "DESC"))});
    }
    snd_device_name_free_hint(hints);
    return devices;
}

bool IsDefinedAlsaPcm(const std::string& name)
{
    snd_config_t* found = nullptr;
    return snd_config_update() >= 0 && snd_config != nullptr
        && snd_config_search(snd_config, ("pcm." + name).c_str(), &found) >= 0;
}

std::optional<DeviceChoice> ChooseAlsaDevice(const std::string& wanted, const std::vector<AlsaDeviceHint>& hints,
                                             bool (*isDefined)(const std::string&), std::string& error)
{
    const bool named = wanted.find(':') != std::string::npos
        || std::any_of(hints.begin(), hints.end(), [&](const AlsaDeviceHint& hint) { return hint.name == wanted; })
        || isDefined(wanted);
    if (named)
        return DeviceChoice{wanted, {}};
    std::map<std::string, std::vector<const AlsaDeviceHint*>> cards;
    std::vector<std::string> order; // the cards as the hints first name them
    for (const AlsaDeviceHint& hint : hints) {
        if (hint.name.find(wanted) == std::string::npos && hint.description.find(wanted) == std::string::npos)
            continue;
        std::vector<const AlsaDeviceHint*>& devices = cards[CardOf(hint.name)];
        if (devices.empty())
            order.push_back(CardOf(hint.name));
        devices.push_back(&hint);
    }
    if (cards.empty()) {
        error = "no ALSA capture device is named \"" + wanted
            + "\" or has it in its name or description (arecord -L and --list-devices list them)";
        return std::nullopt;
    }
    if (cards.size() > 1) {
        error = "\"" + wanted + "\" is in the name or description of several ALSA capture devices: ";
        for (std::size_t i = 0; i < order.size(); ++i)
            error += (i == 0 ? "" : ", ") + Shown(PreferredOf(cards[order[i]]));
        error += "; give more of one, or its name";
        return std::nullopt;
    }
    const AlsaDeviceHint& chosen = PreferredOf(cards.begin()->second);
    return DeviceChoice{chosen.name, "alsa:" + wanted + " is the ALSA capture device " + Shown(chosen)};
}

} // namespace platform
