// The watch's rules as the settings store keeps them beside the parameter table: one limit per
// parameter, ParameterLimit1 to ParameterLimit5, each the text after the name as
// watch::LimitText writes it ("<60~2", ">-110", "=4..6"; empty: no limit), and SilenceSeconds,
// the silence time in whole seconds (0: silence is not watched). Limit n names parameter n of
// the table, whatever its name.
#pragma once

#include "watch/limit.h"
#include "watch/watch.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct DecoderContext;

namespace settings {

using watch::MaxSilenceSeconds;

// The rules for the table in context: the limits of the parameters in use, named by their
// names, and the silence time. Loaded as the table is: a missing setting gets its default
// written (an empty limit, 0); one that cannot be read, a limit text that is not a limit and a
// silence that is not a whole number of seconds from 0 to MaxSilenceSeconds are kept as stored,
// ignored for this load, and told in one message box owned by the context's main window.
watch::WatchRules LoadWatchRules(const DecoderContext& context);

// The limit of the parameter called `name` from the text stored for it: a sign first ('<', '>'
// or '='), and no other; nothing, with the reason, when the text is not such a limit. An empty
// text is no limit and no error either: nothing, and `error` stays empty.
std::optional<watch::Limit> ParseStoredLimit(std::string_view name, std::string_view text, std::string& error);

} // namespace settings
