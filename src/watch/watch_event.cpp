#include "watch/watch_event.h"

namespace watch {

std::string_view EventName(EventKind kind)
{
    switch (kind) {
    case EventKind::Alarm:
        return "alarm";
    case EventKind::Clear:
        return "clear";
    case EventKind::Silent:
        return "silent";
    case EventKind::Heard:
        break;
    }
    return "heard";
}

} // namespace watch
