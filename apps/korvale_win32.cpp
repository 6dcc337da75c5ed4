// korvale.exe: the desktop receiver on Windows (cli/desktop/desktop_run.h runs it; this is what
// Windows gives it). The main window from the system's dialog manager in the user's language,
// the settings in the registry, capture from the system's wave-input devices (a device lost is
// opened again) and the recordings given with --input; help and usage errors where a program
// without a console can be heard.
#include "cli/desktop/desktop_run.h"
#include "platform/audio/win32/winmm_wave_input.h"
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

    ~WindowsDesktop() override
    {
        if (devices_ != nullptr)
            devices_->setEndListener(nullptr);
    }

    // winmm's devices, each telling `inputEnd` when it goes away.
    platform::WaveInSystem& captureDevices(platform::InputEndListener& inputEnd) override
    {
        devices_ = &platform::SystemWinmmWaveInSystem();
        devices_->setEndListener(&inputEnd);
        return *devices_;
    }

    void useSettings() override {} // the system's registry, the store in use unless another is installed

    platform::WindowSystem& windowSystem(std::optional<platform::Language> language) override
    {
        const bool english = platform::win32::UserLanguage(language) == platform::Language::English;
        return windowSystem_.emplace(english ? resources::EnglishTemplateTexts()
                                             : std::span<const platform::TemplateText>());
    }

private:
    platform::WinmmWaveInSystem* devices_ = nullptr;
    std::optional<platform::win32::Win32WindowSystem> windowSystem_;
};

} // namespace

int main(int argc, char** argv)
{
    WindowsDesktop system;
    return cli::RunDesktop(platform::ProgramArguments(argc, argv), system);
}
