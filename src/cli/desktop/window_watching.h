// korvale's watch beyond the window: the limits and silence time its options give, checked
// against the stored parameter table before the window opens, and the alarm hook, both handed
// to the window with the MQTT publishing's listener as what it is given.
#pragma once

#include "cli/desktop/window_publishing.h"
#include "cli/options/watch_options.h"
#include "cli/outputs/alarm_hook.h"
#include "ui/main_window.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace cli {

class WindowWatching {
public:
    // What the window's watch is given; nothing, with `error` the usage error, when a limit names
    // no stored parameter or the hook's thread cannot start. `publishing` may be none.
    static std::optional<WindowWatching> Start(const WatchOptions& options, WindowPublishing* publishing,
                                               std::FILE* errors, std::string& error);

    const GivenWatch& given() const { return given_; }

private:
    GivenWatch given_;
    std::shared_ptr<AlarmHook> hook_; // none without --on-alarm; runs what waits when the last copy goes
};

} // namespace cli
