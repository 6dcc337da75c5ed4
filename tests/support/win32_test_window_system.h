// The system's dialogs as the tests run them (support/test_window_system.h), under Wine with an
// X display.
#pragma once

#include "platform/window/win32/win32_dialog.h"

#include "support/test_window_system.h"
#include "support/win32_window_probe.h"

#include <functional>
#include <utility>

namespace platform::win32 {

inline bool IsShown(Win32Dialog& dialog) { return win32probe::IsShown(dialog.nativeHandle()); }

inline void WhenTrue(Win32Dialog&, std::function<bool()> condition, std::function<void()> action,
                     std::function<void()> onGiveUp)
{
    win32probe::WhenTrue(std::move(condition), std::move(action), std::move(onGiveUp));
}

using Win32TestWindowSystem = TestWindowSystem<Win32Dialog>;

} // namespace platform::win32
