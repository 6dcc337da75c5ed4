// Runs the main window headless: an in-memory registry, a virtual clock, fake wave input, the
// program's templates on headless windows, and a script of steps that run on the main thread
// from inside the window's own loop, each after everything the step before it posted.
#pragma once

#include "analysis/tone_detector.h"
#include "context/decoder_context.h"
#include "log/event_log.h"
#include "platform/core/clock.h"
#include "resources/resources.h"
#include "support/fake_wave_input.h"
#include "support/memory_registry.h"
#include "telemetry/telemetry_decoder.h"
#include "ui/app_instance.h"
#include "ui/main_window.h"
#include "ui/window_choices.h"

#include "support/decoder_state.h"
#include "support/headless_dialog.h"
#include "support/scratch_directory.h"
#include "support/service_scopes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Forwards to the fake system and notes what the main window asks of it.
class ObservedWaveIn final : public platform::WaveInSystem {
public:
    std::uint32_t deviceCount() override
    {
        // The hook runs before the fake counts, so devices it adds or removes already show in the
        // number returned by this same call.
        if (onDeviceCount)
            onDeviceCount();
        return fake.deviceCount();
    }
    int deviceCaps(std::uint32_t deviceId, platform::WaveInCaps& caps) override
    {
        return fake.deviceCaps(deviceId, caps);
    }
    int open(platform::WaveInHandle* device, std::uint32_t deviceId, const platform::WaveFormat& format,
             platform::WaveInCallbackFunction callback, std::uintptr_t instance) override
    {
        // Noted before the fake answers, so openedIds lists the attempts in call order, a refused
        // one included.
        openedIds.push_back(deviceId);
        return fake.open(device, deviceId, format, callback, instance);
    }
    int close(platform::WaveInHandle device) override { return fake.close(device); }

    platform::FakeWaveInSystem fake;
    std::vector<std::uint32_t> openedIds;
    std::function<void()> onDeviceCount;
};

// Forwards to the memory registry, calling a hook at the first key opened.
class ObservedRegistry final : public platform::Registry {
public:
    int createKey(platform::PredefinedKey root, std::string_view subkey, std::uint32_t access,
                  platform::RegistryKeyHandle* key) override
    {
        // The hook is cleared after it has returned, because clearing it while it runs would
        // destroy the callable under itself. It must therefore not open a key through this object,
        // which would call it again.
        if (onFirstUse) {
            onFirstUse();
            onFirstUse = nullptr;
        }
        return memory.createKey(root, subkey, access, key);
    }
    int queryValue(platform::RegistryKeyHandle key, std::string_view name, char* buffer, std::size_t size) override
    {
        return memory.queryValue(key, name, buffer, size);
    }
    int setStringValue(platform::RegistryKeyHandle key, std::string_view name, std::string_view text) override
    {
        return memory.setStringValue(key, name, text);
    }
    void closeKey(platform::RegistryKeyHandle key) override { memory.closeKey(key); }

    platform::MemoryRegistry memory;
    std::function<void()> onFirstUse;
};

// ScriptedProc takes this message out before MainWindowProc sees it, so the number must differ
// from those the main window uses itself.
inline constexpr std::uint32_t StepMessage = platform::WM_USER + 77;
inline constexpr char SettingsKeyName[] = "Software\\Brellmoor\\KORVALE";

// The fakes are members, so they outlive each Run: a second Run in the same test starts a new
// window on the registry, devices and log the first one left. The window procedure is static and
// finds the fixture through current.
class MainWindowTest : public ::testing::Test {
protected:
    using Step = std::function<void(platform::HeadlessDialog&)>;

    MainWindowTest()
        : clock(5'000'000u, std::chrono::sys_days{std::chrono::year{2026} / 12 / 22} + std::chrono::hours{10})
    {
    }

    void SetUp() override
    {
        ResetDecoderState();
        platform::InstallWaveInSystem(&waveIn);
        KeepAppInstance(&instance);
        KeepLogDirectory(logDirectory.file(""));
        current = this;
    }
    // What was installed or kept here lives outside the fixture. Without this, pointers to the
    // fixture's members would outlast them, and choices given in one test would reach the next.
    void TearDown() override
    {
        current = nullptr;
        KeepTalkOffGuard(std::nullopt);
        KeepGivenDevice({});
        KeepGivenThresholdFactor(std::nullopt);
        KeepStartAtOnce(false);
        KeepFirstReopenPause(std::chrono::seconds(1));
        KeepLogDirectory({});
        KeepAppInstance(nullptr);
        platform::InstallWaveInSystem(nullptr);
    }

    // Runs the main window through the steps; returns its dialog result.
    std::intptr_t Run(std::vector<Step> script)
    {
        // Replaces whatever an earlier Run left undone.
        steps.assign(script.begin(), script.end());
        platform::HeadlessDialog window(resources::MainDialogTemplate, &resources::MainMenuTemplate, nullptr);
        main = &window;
        // The callback posts the first step message; after that, ScriptedProc posts one for each
        // step that follows.
        const std::intptr_t result = window.run(ScriptedProc, 0, [](platform::HeadlessDialog& w) { Continue(w); });
        main = nullptr;
        // A window that closes early would skip the expectations in the remaining steps unnoticed,
        // so leftovers fail the test.
        EXPECT_TRUE(steps.empty()) << steps.size() << " steps never ran";
        return result;
    }

    static void Continue(platform::HeadlessDialog& window) { window.post(StepMessage, 0, 0); }

    // A step that waits (on the main thread, letting posted messages through) until the
    // condition holds.
    static Step WaitUntil(std::function<bool(platform::HeadlessDialog&)> condition, int attempts = 20000)
    {
        // The condition is checked at most attempts + 1 times, 1 ms or more apart, so the default
        // gives up after some 20 seconds at the earliest.
        return [condition, attempts](platform::HeadlessDialog& window) {
            if (condition(window))
                return;
            if (attempts == 0) {
                ADD_FAILURE() << "waited in vain";
                window.pressEscape(); // the window ends, leaving the steps after this one undone
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // ScriptedProc has already popped this step, so the retry goes to the front, or later
            // steps would run before the condition holds. The next check comes by a new step
            // message, behind what was posted meanwhile.
            current->steps.push_front(WaitUntil(condition, attempts - 1));
        };
    }

    // The file is chosen by the clock's present day, so moving the clock past midnight makes this
    // read another file. A file that cannot be opened gives an empty text.
    std::string LogText() const
    {
        const platform::SystemTime now = clock.utcNow();
        std::ifstream file(logDirectory.file(eventlog::LogFileName(now.year, now.month, now.day)), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // The kind words of the log's records, in order.
    std::vector<std::string> LogKinds() const
    {
        std::vector<std::string> kinds;
        std::istringstream lines(LogText());
        for (std::string line; std::getline(lines, line);) {
            // The kind follows the third comma and ends at a space, comma or carriage return: in
            // "a,b,c,Start x" the third comma is at 5 and the word found is "Start". With fewer
            // than three commas, npos + 1 wraps to 0 and the line's first word is taken.
            std::size_t at = 0;
            for (int comma = 0; comma < 3 && at != std::string::npos; ++comma)
                at = line.find(',', at == 0 ? 0 : at + 1);
            const std::size_t end = line.find_first_of(" ,\r", at + 1);
            kinds.push_back(line.substr(at + 1, end - at - 1));
        }
        return kinds;
    }

    std::optional<std::string> Setting(const std::string& name) const
    {
        return registry.memory.value(SettingsKeyName, name);
    }

    static std::intptr_t ScriptedProc(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam)
    {
        if (message != StepMessage)
            return MainWindowProc(window, message, wParam, lParam);
        auto& pending = current->steps;
        if (pending.empty())
            return 0;
        // Moved out and popped before it runs, since the step may itself change the deque, as
        // WaitUntil does.
        Step step = std::move(pending.front());
        pending.pop_front();
        step(*static_cast<platform::HeadlessDialog*>(window));
        // Posted only after the step has returned, so it queues behind the step's own messages.
        // When the step called ContinueAfterDialog, the dialog's hook posts it instead; the flag
        // holds for that one step.
        if (!pending.empty() && !current->waitForDialog)
            Continue(*static_cast<platform::HeadlessDialog*>(window));
        current->waitForDialog = false;
        return 0;
    }

    // For a step that opens a dialog: the script goes on once the dialog's own input is queued.
    void ContinueAfterDialog(std::function<void(platform::HeadlessDialog&)> dialogInput)
    {
        waitForDialog = true;
        system.onDialogReady = [this, dialogInput](platform::HeadlessDialog& dialog) {
            dialogInput(dialog);
            Continue(*main);
        };
    }

    inline static MainWindowTest* current = nullptr;

    mutable platform::VirtualClock clock;
    // Declared after the clock it refers to, and so destroyed before it; the registry and its
    // scope keep the same order.
    ClockScope clockScope{clock};
    ObservedRegistry registry;
    RegistryScope registryScope{registry};
    ObservedWaveIn waveIn;
    platform::HeadlessWindowSystem system;
    platform::Instance instance{resources::KorvaleResources(), &system};
    ScratchDirectory logDirectory;
    std::deque<Step> steps;
    bool waitForDialog = false;
    platform::HeadlessDialog* main = nullptr;
};
