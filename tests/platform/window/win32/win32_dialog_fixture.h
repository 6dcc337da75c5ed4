// What the Win32 dialog tests share: a dialog procedure that records every message it is handed,
// and a fixture that runs the program's templates with it on the system's dialogs.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/win32/win32_dialog.h"
#include "resources/resources.h"
#include "ui/app_instance.h"

#include "support/win32_test_window_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace win32dialogtest {

struct Seen {
    int dialog; // template ID
    std::uint32_t message;
    platform::WParam wParam;
    platform::LParam lParam;
    bool operator==(const Seen&) const = default;
};

inline std::vector<Seen> seen;
// Ends a dialog of the recording procedure with wParam as the result.
inline constexpr std::uint32_t FinishMessage = platform::WM_USER + 9;
inline std::function<void(platform::WindowHandle, std::uint32_t, platform::WParam, platform::LParam)> onMessage;
inline platform::win32::Win32TestWindowSystem* dialogs = nullptr; // the running test's

inline std::intptr_t RecordingProc(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam)
{
    seen.push_back({dialogs->templateOf(window)->id, message, wParam, lParam});
    if (onMessage)
        onMessage(window, message, wParam, lParam);
    if (message == FinishMessage)
        window->endDialog(static_cast<std::intptr_t>(wParam));
    return 0;
}

inline std::vector<Seen> SeenOf(std::uint32_t message)
{
    std::vector<Seen> matching;
    std::copy_if(seen.begin(), seen.end(), std::back_inserter(matching), [message](const Seen& s) { return s.message == message; });
    return matching;
}

class Win32DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen.clear();
        onMessage = nullptr;
        instance = platform::Instance{resources::KorvaleResources(), &system};
        KeepAppInstance(&instance);
        dialogs = &system;
    }
    void TearDown() override
    {
        dialogs = nullptr;
        KeepAppInstance(nullptr);
        onMessage = nullptr;
    }

    // Runs a dialog of the program's templates with the recording procedure; `inLoop` runs
    // once it is shown.
    std::intptr_t Run(int templateId, std::function<void(platform::win32::Win32Dialog&)> inLoop)
    {
        system.onShown = [inLoop = std::move(inLoop), templateId](platform::win32::Win32Dialog& dialog,
                                                                  const platform::DialogTemplate& source) {
            if (source.id == templateId)
                inLoop(dialog);
        };
        return platform::DialogBoxParam(&instance, templateId, nullptr, RecordingProc, 0);
    }

    platform::win32::Win32TestWindowSystem system;
    platform::Instance instance;
};

// The button and menu commands seen (notification code 0), without the controls' other
// notifications (focus, text changes).
inline std::vector<platform::WParam> CommandsSeen()
{
    std::vector<platform::WParam> commands;
    for (const Seen& s : SeenOf(platform::WM_COMMAND)) {
        if (platform::HiWord(s.wParam) == platform::BN_CLICKED)
            commands.push_back(s.wParam);
    }
    return commands;
}

} // namespace win32dialogtest
