// korvale: the desktop receiver. The main window on Qt, live capture from the ALSA devices, and
// recordings given with --input played as further devices in real time.
#include "cli/option_parser.h"
#include "log/event_log.h"
#include "platform/alsa/alsa_capture.h"
#include "platform/console.h"
#include "platform/file_registry.h"
#include "platform/installed.h"
#include "platform/qt/qt_window_system.h"
#include "platform/recording/recording_source.h"
#include "platform/text_encoding.h"
#include "platform/wave_in_sources.h"
#include "resources/resources.h"
#include "ui/main_window.h"
#include "ui/win_main.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int UsageError = 2;

const char Usage[] = R"(Usage: korvale [options]
The KORVALE DTMF telemetry receiver: pick an input device, press Start, and watch the spectrum,
the keys, the decoded frames and the telemetry values.

  -i, --input FILE    also offer the recording FILE (any format libsndfile reads) as an input
                      device, played at its own speed; may be given more than once
  -l, --log-dir DIR   directory of the daily CSV log (default: the current directory)
  -h, --help          show this help and exit
  -V, --version       show the version and exit

The settings live in $KORVALE_REGISTRY, else $XDG_CONFIG_HOME/korvale/registry, else
~/.config/korvale/registry. Exit status: 1 after a normal end, 2 for a usage error,
-1 (255) when the main window cannot be created.
)";

struct Options {
    std::vector<std::string> inputs;
    std::string logDirectory;
    bool help = false;
    bool version = false;
};

std::string ParseOptions(int argc, char** argv, Options& options)
{
    const std::vector<cli::OptionSpec> specs = {
        {'i', "input", true,
         [&](std::string_view value) -> std::string {
             if (value.empty())
                 return "the input file name must not be empty";
             options.inputs.emplace_back(value);
             return {};
         }},
        {'l', "log-dir", true,
         [&](std::string_view value) -> std::string {
             if (value.empty())
                 return "the log directory must not be empty";
             options.logDirectory = value;
             return {};
         }},
        cli::FlagOption('h', "help", options.help),
        cli::FlagOption('V', "version", options.version),
    };
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const cli::ParsedArguments parsed = cli::ParseArguments(arguments, specs);
    if (!parsed.error.empty())
        return parsed.error;
    if (!parsed.operands.empty())
        return "unexpected argument \"" + parsed.operands.front() + "\" (recordings are given with --input)";
    return {};
}

// Each recording, checked before the window opens, as a device named after its file.
std::string AddRecordings(const std::vector<std::string>& paths, platform::SourceWaveInSystem& system)
{
    for (const std::string& path : paths) {
        platform::RecordingOptions options;
        options.pace = platform::RecordingPace::RealTime;
        options.deviceName = platform::Utf8ToWindows1252(std::filesystem::path(path).filename().string());
        std::string error;
        std::unique_ptr<platform::RecordingSource> source = platform::OpenRecordingFile(path, options, error);
        if (!source)
            return "cannot use " + path + " as an input: " + error;
        system.add(std::move(source));
    }
    return {};
}

int UsageFailure(const std::string& error)
{
    std::cerr << "korvale: " << error << "\nTry 'korvale --help'.\n";
    return UsageError;
}

} // namespace

int main(int argc, char** argv)
{
    platform::TurnWriteSignalsIntoErrors(); // a log that reaches the file-size limit is told, not fatal
    Options options;
    if (const std::string error = ParseOptions(argc, argv, options); !error.empty())
        return UsageFailure(error);
    if (options.help) {
        std::cout << Usage;
        return 0;
    }
    if (options.version) {
        std::cout << eventlog::ProductName << ' ' << eventlog::ProductVersion << '\n';
        return 0;
    }

    platform::SourceWaveInSystem waveIn;
    waveIn.add(platform::AlsaCaptureSources());
    if (const std::string error = AddRecordings(options.inputs, waveIn); !error.empty()) {
        std::cerr << "korvale: " << error << '\n';
        return UsageError;
    }

    const std::filesystem::path registryRoot = platform::DefaultRegistryRoot();
    if (registryRoot.empty())
        std::cerr << "korvale: no place for the settings (set KORVALE_REGISTRY or HOME); the defaults apply\n";
    platform::FileRegistry registry(registryRoot);

    const platform::qt::QtApplication application(argc, argv);
    platform::qt::QtWindowSystem windowSystem;
    const platform::Instance instance{resources::KorvaleResources(), &windowSystem};

    const platform::Installed<platform::Registry, platform::InstallRegistry> settings(registry);
    const platform::Installed<platform::WaveInSystem, platform::InstallWaveInSystem> devices(waveIn);
    KeepLogDirectory(options.logDirectory);
    return WinMain(&instance);
}
