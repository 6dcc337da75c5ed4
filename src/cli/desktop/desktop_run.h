// korvale's run, the same on every system: the options parsed, the recordings given with --input
// checked and added after the machine's capture devices, --device chosen among them, the MQTT
// publishing and the watch started, and the main window run with all of it. What differs between
// the systems (where help and usage errors are seen, the capture devices, the settings store, the
// window system and its language) comes from the program's main() through DesktopSystem.
#pragma once

#include "cli/options/desktop_options.h"
#include "platform/audio/input_end.h"
#include "platform/audio/wave_input.h"
#include "platform/window/dialog.h"
#include "platform/window/language.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

class DesktopSystem {
public:
    virtual ~DesktopSystem() = default;

    // Help, the version line or a message that ends the run before the window opens (UTF-8, whole
    // lines), where the user who started the program sees it; `error`: it is an error's.
    virtual void tell(std::string_view text, bool error) = 0;

    // The machine's capture devices, listed before the recordings, for the rest of the run;
    // `inputEnd` hears of one that goes away.
    virtual platform::WaveInSystem& captureDevices(platform::InputEndListener& inputEnd) = 0;

    // Makes the settings store the window reads and writes the one in use, for the rest of the run.
    virtual void useSettings() = 0;

    // The window system, its templates' texts in `language` (none: the user's), for the rest of
    // the run.
    virtual platform::WindowSystem& windowSystem(std::optional<platform::Language> language) = 0;
};

// The exit status: the main window's (1 after a normal end), 0 after help or the version, 2 for
// a usage error.
int RunDesktop(const std::vector<std::string>& arguments, DesktopSystem& system);

} // namespace cli
