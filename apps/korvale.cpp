// korvale: the desktop receiver. The main window on Qt, live capture from the ALSA devices, and
// recordings given with --input played as further devices in real time (cli/desktop/desktop_run.h
// runs it; this is what Linux gives it).
#include "cli/desktop/desktop_run.h"
#include "cli/options/desktop_options.h"
#include "platform/audio/alsa/alsa_capture.h"
#include "platform/audio/wave_in_sources.h"
#include "platform/core/console.h"
#include "platform/core/installed.h"
#include "platform/core/program_arguments.h"
#include "platform/registry/file_registry.h"
#include "platform/window/qt/qt_window_system.h"
#include "platform/window/qt/translation.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class LinuxDesktop final : public cli::DesktopSystem {
public:
    LinuxDesktop(int& argc, char** argv) : argc_(argc), argv_(argv) {}

    void tell(std::string_view text, bool error) override { platform::WriteText(error ? stderr : stdout, text); }

    platform::WaveInSystem& captureDevices(platform::InputEndListener& inputEnd) override
    {
        alsa_.add(platform::AlsaCaptureSources(&inputEnd));
        return alsa_;
    }

    void useSettings() override
    {
        const std::filesystem::path root = platform::DefaultRegistryRoot();
        if (root.empty())
            tell(std::string(cli::DesktopProgram)
                     + ": no place for the settings (set KORVALE_REGISTRY or HOME); the defaults apply\n",
                 true);
        registry_.emplace(root);
        installedRegistry_.emplace(*registry_);
    }

    platform::WindowSystem& windowSystem(std::optional<platform::Language> language) override
    {
        application_.emplace(argc_, argv_);
        translation_.emplace(platform::qt::UserLanguage(language));
        if (!translation_->installed())
            tell(std::string(cli::DesktopProgram)
                     + ": the English texts could not be loaded; the window shows its original texts\n",
                 true);
        return windowSystem_.emplace();
    }

private:
    int& argc_;
    char** argv_;
    platform::SourceWaveInSystem alsa_;
    std::optional<platform::FileRegistry> registry_;
    std::optional<platform::Installed<platform::Registry, platform::InstallRegistry>> installedRegistry_;
    std::optional<platform::qt::QtApplication> application_;
    std::optional<platform::qt::TemplateTranslation> translation_;
    std::optional<platform::qt::QtWindowSystem> windowSystem_;
};

} // namespace

int main(int argc, char** argv)
{
    platform::TurnWriteSignalsIntoErrors(); // a log that reaches the file-size limit is told, not fatal
    LinuxDesktop system(argc, argv);
    return cli::RunDesktop(platform::ProgramArguments(argc, argv), system);
}
