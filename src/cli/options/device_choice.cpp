#include "cli/options/device_choice.h"

#include "cli/options/option_parser.h"
#include "platform/core/text_encoding.h"

#include <algorithm>
#include <vector>

namespace cli {

namespace {

std::vector<std::string> ListedDeviceNames(platform::WaveInSystem& devices)
{
    std::vector<std::string> names;
    const std::uint32_t count = devices.deviceCount();
    for (std::uint32_t id = 0; id < count; ++id) {
        platform::WaveInCaps caps;
        if (devices.deviceCaps(id, caps) == platform::MMSYSERR_NOERROR && caps.supports11025Mono16)
            names.push_back(caps.name);
    }
    return names;
}

std::string NoSuchDeviceError(std::string_view wanted, const std::vector<std::string>& names)
{
    std::string error = "no input device's name contains " + Quoted(wanted);
    if (names.empty())
        return error + "; there is no input device";
    error += "; the devices are ";
    for (std::size_t i = 0; i < names.size(); ++i)
        error += (i == 0 ? "" : ", ") + Quoted(platform::Windows1252ToUtf8(names[i]));
    return error;
}

} // namespace

std::optional<std::string> ChooseDevice(platform::WaveInSystem& devices, std::string_view wanted, std::string& error)
{
    const std::vector<std::string> names = ListedDeviceNames(devices);
    const std::string part = platform::Utf8ToWindows1252(wanted);
    auto chosen = std::find(names.begin(), names.end(), part);
    if (chosen == names.end())
        chosen = std::find_if(names.begin(), names.end(),
                              [&part](const std::string& name) { return name.find(part) != std::string::npos; });
    if (chosen == names.end()) {
        error = NoSuchDeviceError(wanted, names);
        return std::nullopt;
    }
    return *chosen;
}

} // namespace cli
