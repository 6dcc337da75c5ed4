#include "cli/desktop/desktop_run.h"

#include "capture/input_end_relay.h"
#include "cli/desktop/dropped_audio_report.h"
#include "cli/desktop/window_publishing.h"
#include "cli/desktop/window_watching.h"
#include "cli/options/device_choice.h"
#include "cli/options/program_messages.h"
#include "platform/audio/joined_wave_in_system.h"
#include "platform/audio/recording/recording_source.h"
#include "platform/audio/wave_in_sources.h"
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

// Each recording, checked before the window opens, as a device named after its file, whose end
// the window's capture hears of.
bool AddRecordings(const std::vector<std::string>& paths, platform::InputEndListener& endListener,
                   platform::SourceWaveInSystem& recordings, std::string& error)
{
    for (const std::string& path : paths) {
        platform::RecordingOptions options;
        options.pace = platform::RecordingPace::RealTime;
        options.endListener = &endListener;
        options.deviceName = platform::Utf8ToWindows1252(FileName(path));
        std::unique_ptr<platform::RecordingSource> source = platform::OpenRecordingFile(path, options, error);
        if (!source) {
            error = "cannot use " + path + " as an input: " + error;
            return false;
        }
        recordings.add(std::move(source));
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
    if (std::string error; !AddRecordings(options.inputs, inputEnd, recordings, error))
        return Refuse(system, error);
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
    if (publishing)
        publishing->finish(std::chrono::seconds(2));
    return status;
}

} // namespace cli
