#include "cli/desktop/window_watching.h"

#include "cli/console/stored_parameters.h"
#include "cli/options/desktop_options.h"
#include "context/decoder_context.h"
#include "platform/core/console.h"

namespace cli {

namespace {

// The names of the parameters in use, as the stored table has them.
std::vector<std::string> StoredParameterNames(std::FILE* errors)
{
    const DecoderContext& context = LoadStoredParameters(DesktopProgram, errors);
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < context.NumParameters && i < settings::MaxParameters; ++i)
        names.emplace_back(context.parameters[i].name);
    return names;
}

} // namespace

std::optional<WindowWatching> WindowWatching::Start(const WatchOptions& options, WindowPublishing* publishing,
                                                    std::FILE* errors, std::string& error)
{
    if (!options.limits.empty() && !watch::NamesKnownParameters(options.limits, StoredParameterNames(errors), error)) {
        error = "--limit: " + error;
        return std::nullopt;
    }
    WindowWatching watching;
    watching.given_.limits = options.limits;
    watching.given_.silenceSeconds = options.silenceSeconds;
    if (!options.onAlarm.empty()) {
        watching.hook_ = std::make_shared<AlarmHook>(options.onAlarm, "", [errors](const std::string& text) {
            platform::WriteText(errors, std::string(DesktopProgram) + ": " + text + "\n");
        });
        if (!watching.hook_->started()) {
            error = "cannot start the alarm hook's thread";
            return std::nullopt;
        }
        watching.given_.listeners.push_back(watching.hook_.get());
    }
    if (publishing != nullptr)
        watching.given_.listeners.push_back(&publishing->eventListener());
    return watching;
}

} // namespace cli
