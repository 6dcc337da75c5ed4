#include "ui/window_choices.h"

#include "platform/audio/wave_input.h"
#include "resources/resource_ids.h"
#include "settings/stored_choices.h"

namespace {

std::string& KeptDevice()
{
    static std::string name;
    return name;
}

std::optional<std::int32_t>& KeptThresholdFactor()
{
    static std::optional<std::int32_t> factor;
    return factor;
}

bool& KeptStartAtOnce()
{
    static bool start = false;
    return start;
}

// The name of the device behind a list entry; none past the last entry.
std::optional<std::string> EntryDeviceName(platform::WindowHandle window, int index)
{
    const std::intptr_t id = window->comboItemData(resources::DeviceList, index);
    if (id == platform::CB_ERR)
        return std::nullopt;
    platform::WaveInCaps caps;
    if (platform::WaveInGetDevCaps(static_cast<std::uint32_t>(id), caps) != platform::MMSYSERR_NOERROR)
        return std::string();
    return caps.name;
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

} // namespace

void KeepGivenDevice(std::string_view name) { KeptDevice() = name; }

void KeepGivenThresholdFactor(std::optional<std::int32_t> factor) { KeptThresholdFactor() = factor; }

void KeepStartAtOnce(bool start) { KeptStartAtOnce() = start; }

std::string TakeStartingChoices(DecoderContext& context, platform::WindowHandle window, std::optional<bool> givenGuard)
{
    settings::StoredChoices choices = settings::LoadChoices(window);
    if (!KeptDevice().empty()) {
        choices.deviceName = KeptDevice();
        settings::StoreDeviceChoice(choices.deviceName);
    }
    if (KeptThresholdFactor()) {
        choices.thresholdFactor = *KeptThresholdFactor();
        settings::StoreThresholdChoice(choices.thresholdFactor);
    }
    if (givenGuard) {
        choices.talkOffGuard = *givenGuard;
        settings::StoreGuardChoice(choices.talkOffGuard);
    }
    context.ThresholdFactor = choices.thresholdFactor; // before the lock exists; no worker runs yet
    context.TalkOffGuard = choices.talkOffGuard ? 1 : 0;
    return choices.deviceName;
}

std::string SelectChosenDevice(platform::WindowHandle window, const std::string& name)
{
    for (int index = 0;; ++index) {
        const std::optional<std::string> entry = EntryDeviceName(window, index);
        if (!entry)
            break;
        if (*entry == name) {
            window->comboSetSelection(resources::DeviceList, index);
            return {};
        }
    }
    if (name.empty())
        return {};
    const std::optional<std::string> first = EntryDeviceName(window, 0);
    window->setItemText(resources::StatusText,
                        "The input " + Quoted(name) + " is not there; "
                            + (first ? Quoted(*first) + " is chosen" : "no input is listed"));
    return name;
}

void StartWhenAsked(platform::WindowHandle window)
{
    if (KeptStartAtOnce())
        window->post(platform::WM_COMMAND, static_cast<platform::WParam>(resources::StartStopButton), 0);
}

void StoreSelectedDevice(platform::WindowHandle window)
{
    const std::optional<std::string> name = EntryDeviceName(window, window->comboSelection(resources::DeviceList));
    if (name && !name->empty())
        settings::StoreDeviceChoice(*name);
}
