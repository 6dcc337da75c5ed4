#include "platform/audio/decoder_input.h"

#include "platform/core/crt.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace platform {

namespace {

class SourceInput final : public DecoderInput {
public:
    SourceInput(std::unique_ptr<WaveInSource> source, std::function<std::string()> deviceError,
                std::optional<std::uint32_t> rawPcmRate)
        : deviceError_(std::move(deviceError)), rawPcmRate_(rawPcmRate)
    {
        system_.add(std::move(source));
    }
    WaveInSystem& system() override { return system_; }
    std::uint32_t deviceId() const override { return 0; }
    std::string error() override { return deviceError_ ? deviceError_() : std::string(); }
    std::optional<std::uint32_t> rawPcmRate() const override { return rawPcmRate_; }

private:
    SourceWaveInSystem system_;
    std::function<std::string()> deviceError_;
    std::optional<std::uint32_t> rawPcmRate_;
};

class DeviceInput final : public DecoderInput {
public:
    DeviceInput(WaveInSystem& system, std::uint32_t deviceId, std::function<std::string()> deviceError)
        : system_(system), deviceId_(deviceId), deviceError_(std::move(deviceError))
    {
    }
    WaveInSystem& system() override { return system_; }
    std::uint32_t deviceId() const override { return deviceId_; }
    std::string error() override { return deviceError_ ? deviceError_() : std::string(); }
    std::optional<std::uint32_t> rawPcmRate() const override { return std::nullopt; }

private:
    WaveInSystem& system_;
    std::uint32_t deviceId_;
    std::function<std::string()> deviceError_;
};

bool ParseDeviceNumber(const std::string& text, std::uint32_t& number)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    return failure == std::errc() && end == text.data() + text.size();
}

// The device by number or name, with its capabilities.
std::optional<std::uint32_t> FindDevice(WaveInSystem& system, const std::string& numberOrName, WaveInCaps& caps,
                                        std::string& error)
{
    const std::uint32_t count = system.deviceCount();
    std::uint32_t number = 0;
    if (ParseDeviceNumber(numberOrName, number)) {
        if (number < count && system.deviceCaps(number, caps) == MMSYSERR_NOERROR)
            return number;
        error = "there is no wave-input device " + numberOrName + " (" + FormatInt(static_cast<int>(count))
            + " here; --list-devices lists them)";
        return std::nullopt;
    }
    std::vector<std::uint32_t> holding; // the devices whose names hold it
    for (number = 0; number < count; ++number) {
        if (system.deviceCaps(number, caps) != MMSYSERR_NOERROR)
            continue;
        if (caps.name == numberOrName)
            return number;
        if (caps.name.find(numberOrName) != std::string::npos)
            holding.push_back(number);
    }
    if (holding.size() == 1 && system.deviceCaps(holding.front(), caps) == MMSYSERR_NOERROR)
        return holding.front();
    if (holding.empty()) {
        error =
            "no wave-input device is named \"" + numberOrName + "\" or has it in its name (--list-devices lists them)";
        return std::nullopt;
    }
    error = "\"" + numberOrName + "\" is in the name of several wave-input devices:";
    for (const std::uint32_t device : holding)
        if (system.deviceCaps(device, caps) == MMSYSERR_NOERROR)
            error += " " + FormatInt(static_cast<int>(device)) + " (\"" + caps.name + "\")";
    error += "; give more of one, or its number";
    return std::nullopt;
}

} // namespace

std::unique_ptr<DecoderInput> SingleSourceInput(std::unique_ptr<WaveInSource> source,
                                                std::function<std::string()> deviceError,
                                                std::optional<std::uint32_t> rawPcmRate)
{
    return std::make_unique<SourceInput>(std::move(source), std::move(deviceError), rawPcmRate);
}

std::unique_ptr<DecoderInput> OpenStandardInput(const InputRequest& request, std::string& error)
{
    std::unique_ptr<RecordingSource> stream = OpenStream("-", request.rate, request.recording, error);
    if (!stream)
        return nullptr;
    RecordingSource* source = stream.get();
    const std::optional<std::uint32_t> rawPcmRate =
        stream->readsRawPcm() ? std::optional<std::uint32_t>(request.rate) : std::nullopt;
    return SingleSourceInput(
        std::move(stream), [source] { return source->error(); }, rawPcmRate);
}

std::unique_ptr<DecoderInput> OpenRecordingInput(const InputRequest& request, std::string& error)
{
    std::unique_ptr<RecordingSource> file = OpenRecordingFile(request.name, request.recording, error);
    if (!file)
        return nullptr;
    RecordingSource* source = file.get();
    return SingleSourceInput(std::move(file), [source] { return source->error(); });
}

std::optional<std::uint32_t> RecordingChannels(const InputRequest& request, std::string& error)
{
    const std::unique_ptr<RecordingSource> file = OpenRecordingFile(request.name, request.recording, error);
    if (!file)
        return std::nullopt;
    return file->channels();
}

std::unique_ptr<DecoderInput> OpenWaveInDevice(WaveInSystem& system, const std::string& numberOrName,
                                               std::function<std::string()> deviceError, std::string& error)
{
    WaveInCaps caps;
    const std::optional<std::uint32_t> found = FindDevice(system, numberOrName, caps, error);
    if (!found)
        return nullptr;
    if (!caps.supports11025Mono16) {
        error = "wave-input device " + FormatInt(static_cast<int>(*found)) + " (\"" + caps.name
            + "\") cannot record 11025 Hz mono 16-bit";
        return nullptr;
    }
    return std::make_unique<DeviceInput>(system, *found, std::move(deviceError));
}

} // namespace platform
