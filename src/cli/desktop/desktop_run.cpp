#include "cli/desktop/desktop_run.h"

#include "capture/input_end_relay.h"
#include "cli/desktop/dropped_audio_report.h"
#include "cli/desktop/window_publishing.h"
#include "cli/desktop/window_watching.h"
#include "cli/options/device_choice.h"
#include "cli/options/program_messages.h"
#include "platform/audio/joined_wave_in_system.h"
#include "platform/audio/recording/recording_source.h"
#include "platform/audio/udp/udp_audio.h"
#include "platform/audio/wave_in_sources.h"
#include "platform/core/console.h"
#include "platform/core/installed.h"
#include "platform/core/text_encoding.h"
#include "platform/core/utf8_path.h"
#include "resources/resources.h"
#include "ui/main_window.h"
#include "ui/status_strip.h"
#include "ui/win_main.h"
#include "ui/window_choices.h"

#include <cstdio>
#include <memory>
#include <string_view>

namespace cli {

namespace {

// The last component of a UTF-8 path, as the system divides paths.
std::string FileName(const std::string& path)
{
    return platform::Utf8FromPath(platform::PathFromUtf8(path).filename());
}

// UDP audio given with --input, whose notices (where it listens, what it dropped) are told on
// the error stream: the first drop as it happens, the rest before and after the window.
struct UdpInputs {
    std::uint32_t rate = 11025;
    std::vector<std::shared_ptr<platform::UdpNotices>> notices;

    // The notices not yet told: where each listens, once it is bound.
    void tellUntold(DesktopSystem& system) const
    {
        for (const auto& input : notices)
            for (std::string notice; !(notice = input->untold()).empty();)
                system.tell(std::string(DesktopProgram) + ": " + notice + "\n", true);
    }
    // At the end: what each dropped.
    void tellDrops(DesktopSystem& system) const
    {
        tellUntold(system);
        for (const auto& input : notices)
            if (const std::string summary = input->summary(); !summary.empty())
                system.tell(std::string(DesktopProgram) + ": " + summary + "\n", true);
    }
};

// The input given with --input: UDP audio (udp:[HOST:]PORT), delivered as its datagrams come,
// or a recording played at its own speed.
std::unique_ptr<platform::RecordingSource> OpenInput(const std::string& input, platform::RecordingOptions options,
                                                     UdpInputs& udp, std::string& error)
{
    constexpr std::string_view udpPrefix = "udp:";
    if (!input.starts_with(udpPrefix)) {
        options.deviceName = platform::Utf8ToWindows1252(FileName(input));
        return platform::OpenRecordingFile(input, options, error);
    }
    options.pace = platform::RecordingPace::Fast;
    options.deviceName = input;
    auto notices = std::make_shared<platform::UdpNotices>(input, [](const std::string& notice) {
        platform::WriteText(stderr, std::string(DesktopProgram) + ": " + notice + "\n");
    });
    std::unique_ptr<platform::RecordingSource> source =
        platform::OpenUdpSource(input.substr(udpPrefix.size()), udp.rate, options, notices, error);
    if (source)
        udp.notices.push_back(std::move(notices));
    return source;
}

// Each input, checked before the window opens, as a device (a recording named after its file),
// whose end the window's capture hears of.
bool AddInputs(const std::vector<std::string>& inputs, platform::InputEndListener& endListener,
               platform::SourceWaveInSystem& sources, UdpInputs& udp, std::string& error)
{
    for (const std::string& input : inputs) {
        platform::RecordingOptions options;
        options.pace = platform::RecordingPace::RealTime;
        options.endListener = &endListener;
        std::unique_ptr<platform::RecordingSource> source = OpenInput(input, options, udp, error);
        if (!source) {
            error = "cannot use " + input + " as an input: " + error;
            return false;
        }
        sources.add(std::move(source));
    }
    return true;
}

int Refuse(DesktopSystem& system, const std::string& error)
{
    system.tell(std::string(DesktopProgram) + ": " + error + "\n", true);
    return ExitUsage;
}

int RefuseUsage(DesktopSystem& system, const std::string& error)
{
    system.tell(UsageErrorText(DesktopProgram, error), true);
    return ExitUsage;
}

// The main window with what the options give it, until it closes.
int RunMainWindow(const DesktopOptions& options, const std::string& device, WindowPublishing* publishing,
                  const WindowWatching& watching, platform::WindowSystem& windowSystem)
{
    const platform::Instance instance{resources::KorvaleResources(), &windowSystem};
    KeepLogDirectory(options.logDirectory);
    KeepTalkOffGuard(options.guard);
    KeepGivenDevice(device);
    KeepGivenThresholdFactor(options.thresholdFactor);
    KeepStartAtOnce(options.start);
    KeepMainWindowListener(publishing);
    KeepGivenWatch(watching.given());
    DroppedAudioReport droppedAudio(stderr);
    KeepDroppedAudioListener(&droppedAudio);
    const int status = WinMain(&instance);
    KeepDroppedAudioListener(nullptr);
    KeepGivenWatch({});
    KeepMainWindowListener(nullptr);
    return status;
}

} // namespace

int RunDesktop(const std::vector<std::string>& arguments, DesktopSystem& system)
{
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    std::string parseError;
    const std::optional<DesktopOptions> parsed = ParseDesktopOptions(views, parseError);
    if (!parsed)
        return RefuseUsage(system, parseError);
    const DesktopOptions& options = *parsed;
    if (options.help) {
        system.tell(DesktopUsage(), false);
        return 0;
    }
    if (options.version) {
        system.tell(VersionLine(DesktopProgram) + "\n", false);
        return 0;
    }

    capture::InputEndRelay inputEnd(TheDecoderContext()); // a recording's end, a device gone: the run stops
    platform::SourceWaveInSystem recordings;
    UdpInputs udp{options.udpRate, {}};
    if (std::string error; !AddInputs(options.inputs, inputEnd, recordings, udp, error))
        return Refuse(system, error);
    udp.tellUntold(system);
    platform::JoinedWaveInSystem devices(system.captureDevices(inputEnd), recordings);
    std::string device;
    if (options.device) {
        std::string error;
        const std::optional<std::string> chosen = ChooseDevice(devices, *options.device, error);
        if (!chosen)
            return RefuseUsage(system, error);
        device = *chosen;
    }

    std::unique_ptr<WindowPublishing> publishing;
    if (options.mqtt.broker) {
        std::string error;
        publishing = WindowPublishing::Start(options.mqtt, stderr, error);
        if (!publishing)
            return Refuse(system, error);
    }
    system.useSettings();
    std::string watchError;
    const std::optional<WindowWatching> watching =
        WindowWatching::Start(options.watch, publishing.get(), stderr, watchError);
    if (!watching)
        return RefuseUsage(system, watchError);

    platform::WindowSystem& windowSystem = system.windowSystem(options.language);
    const platform::Installed<platform::WaveInSystem, platform::InstallWaveInSystem> installed(devices);
    const int status = RunMainWindow(options, device, publishing.get(), *watching, windowSystem);
    udp.tellDrops(system);
    if (publishing)
        publishing->finish(std::chrono::seconds(2));
    return status;
}

} // namespace cli
