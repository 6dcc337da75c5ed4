// korvale.exe: the desktop receiver on Windows (cli/desktop/desktop_run.h runs it; this is what
// Windows gives it). The main window from the system's dialog manager in the user's language,
// the settings in the registry, capture from the system's wave-input devices and the recordings
// given with --input; help and usage errors where a program without a console can be heard.
#include "cli/desktop/desktop_run.h"
#include "platform/audio/wave_input.h"
#include "platform/core/program_arguments.h"
#include "platform/window/win32/program_text.h"
#include "platform/window/win32/win32_window_system.h"
#include "resources/english_texts.h"

#include <optional>
#include <span>

namespace {

class WindowsDesktop final : public cli::DesktopSystem {
public:
    void tell(std::string_view text, bool error) override { platform::win32::ShowProgramText(text, error); }

    // winmm's devices; it tells of no device that goes away.
    platform::WaveInSystem& captureDevices(platform::InputEndListener&) override
    {
        return platform::SystemWaveInSystem();
    }

    void useSettings() override {} // the system's registry, the store in use unless another is installed

    platform::WindowSystem& windowSystem(std::optional<platform::Language> language) override
    {
        const bool english = platform::win32::UserLanguage(language) == platform::Language::English;
        return windowSystem_.emplace(english ? resources::EnglishTemplateTexts()
                                             : std::span<const platform::TemplateText>());
    }

private:
    std::optional<platform::win32::Win32WindowSystem> windowSystem_;
};

} // namespace

int main(int argc, char** argv)
{
    WindowsDesktop system;
    return cli::RunDesktop(platform::ProgramArguments(argc, argv), system);
}
