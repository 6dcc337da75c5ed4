// korvale: the desktop receiver. The main window on Qt, live capture from the ALSA devices, and
// recordings given with --input played as further devices in real time.
#include "capture/input_end_relay.h"
#include "cli/desktop/dropped_audio_report.h"
#include "cli/desktop/window_publishing.h"
#include "cli/desktop/window_watching.h"
#include "cli/options/desktop_options.h"
#include "cli/options/device_choice.h"
#include "cli/options/program_messages.h"
#include "platform/audio/alsa/alsa_capture.h"
#include "platform/audio/recording/recording_source.h"
#include "platform/audio/wave_in_sources.h"
#include "platform/core/console.h"
#include "platform/core/installed.h"
#include "platform/core/text_encoding.h"
#include "platform/registry/file_registry.h"
#include "platform/window/qt/qt_window_system.h"
#include "platform/window/qt/translation.h"
#include "resources/resources.h"
#include "ui/main_window.h"
#include "ui/status_strip.h"
#include "ui/win_main.h"
#include "ui/window_choices.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each recording, checked before the window opens, as a device named after its file, whose end
// the window's capture hears of.
bool AddRecordings(const std::vector<std::string>& paths, platform::InputEndListener& endListener,
                   platform::SourceWaveInSystem& system, std::string& error)
{
    for (const std::string& path : paths) {
        platform::RecordingOptions options;
        options.pace = platform::RecordingPace::RealTime;
        options.endListener = &endListener;
        options.deviceName = platform::Utf8ToWindows1252(std::filesystem::path(path).filename().string());
        std::unique_ptr<platform::RecordingSource> source = platform::OpenRecordingFile(path, options, error);
        if (!source) {
            error = "cannot use " + path + " as an input: " + error;
            return false;
        }
        system.add(std::move(source));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    platform::TurnWriteSignalsIntoErrors(); // a log that reaches the file-size limit is told, not fatal
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    std::string parseError;
    const std::optional<cli::DesktopOptions> parsed = cli::ParseDesktopOptions(arguments, parseError);
    if (!parsed)
        return cli::ReportUsageError(cli::DesktopProgram, parseError);
    const cli::DesktopOptions& options = *parsed;
    if (options.help) {
        std::cout << cli::DesktopUsage();
        return 0;
    }
    if (options.version) {
        std::cout << cli::VersionLine(cli::DesktopProgram) << '\n';
        return 0;
    }

    capture::InputEndRelay inputEnd(TheDecoderContext()); // a recording's end, a device gone: the run stops
    platform::SourceWaveInSystem waveIn;
    waveIn.add(platform::AlsaCaptureSources(&inputEnd));
    if (std::string error; !AddRecordings(options.inputs, inputEnd, waveIn, error)) {
        std::cerr << cli::DesktopProgram << ": " << error << '\n';
        return cli::ExitUsage;
    }
    std::string device;
    if (options.device) {
        std::string error;
        const std::optional<std::string> chosen = cli::ChooseDevice(waveIn, *options.device, error);
        if (!chosen)
            return cli::ReportUsageError(cli::DesktopProgram, error);
        device = *chosen;
    }

    std::unique_ptr<cli::WindowPublishing> publishing;
    if (options.mqtt.broker) {
        std::string error;
        publishing = cli::WindowPublishing::Start(options.mqtt, stderr, error);
        if (!publishing) {
            std::cerr << cli::DesktopProgram << ": " << error << '\n';
            return cli::ExitUsage;
        }
    }

    const std::filesystem::path registryRoot = platform::DefaultRegistryRoot();
    if (registryRoot.empty())
        std::cerr << cli::DesktopProgram
                  << ": no place for the settings (set KORVALE_REGISTRY or HOME); the defaults apply\n";
    platform::FileRegistry registry(registryRoot);
    const platform::Installed<platform::Registry, platform::InstallRegistry> settings(registry);

    std::string watchError;
    const std::optional<cli::WindowWatching> watching =
        cli::WindowWatching::Start(options.watch, publishing.get(), stderr, watchError);
    if (!watching)
        return cli::ReportUsageError(cli::DesktopProgram, watchError);

    const platform::qt::QtApplication application(argc, argv);
    const platform::qt::TemplateTranslation translation(platform::qt::UserLanguage(options.language));
    if (!translation.installed())
        std::cerr << cli::DesktopProgram
                  << ": the English texts could not be loaded; the window shows its original texts\n";
    platform::qt::QtWindowSystem windowSystem;
    const platform::Instance instance{resources::KorvaleResources(), &windowSystem};

    const platform::Installed<platform::WaveInSystem, platform::InstallWaveInSystem> devices(waveIn);
    KeepLogDirectory(options.logDirectory);
    KeepTalkOffGuard(options.guard);
    KeepGivenDevice(device);
    KeepGivenThresholdFactor(options.thresholdFactor);
    KeepStartAtOnce(options.start);
    KeepMainWindowListener(publishing.get());
    KeepGivenWatch(watching->given());
    cli::DroppedAudioReport droppedAudio(stderr);
    KeepDroppedAudioListener(&droppedAudio);
    const int status = WinMain(&instance);
    KeepDroppedAudioListener(nullptr);
    KeepGivenWatch({});
    KeepMainWindowListener(nullptr);
    if (publishing)
        publishing->finish(std::chrono::seconds(2));
    return status;
}
