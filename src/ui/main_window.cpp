#include "ui/main_window.h"

#include "analysis/tone_detector.h"
#include "capture/capture_control.h"
#include "capture/input_reopening.h"
#include "log/event_log.h"
#include "platform/audio/wave_input.h"
#include "platform/core/crt.h"
#include "resources/product.h"
#include "resources/resource_ids.h"
#include "settings/limits_dialog.h"
#include "settings/parameter_table.h"
#include "settings/parameters_dialog.h"
#include "settings/stored_choices.h"
#include "telemetry/telemetry_decoder.h"
#include "ui/about_box.h"
#include "ui/app_instance.h"
#include "ui/frame_history.h"
#include "ui/spectrum_view.h"
#include "ui/status_strip.h"
#include "ui/window_choices.h"
#include "ui/window_watch.h"

#include <algorithm>
#include <optional>

namespace {

constexpr std::size_t CaptionBufferSize = 10; // the button's caption is read as at most 9 characters

std::string& KeptLogDirectory()
{
    static std::string directory;
    return directory;
}

std::optional<bool>& KeptTalkOffGuard()
{
    static std::optional<bool> on;
    return on;
}

MainWindowListener*& KeptListener()
{
    static MainWindowListener* listener = nullptr;
    return listener;
}

GivenWatch& KeptGivenWatch()
{
    static GivenWatch given;
    return given;
}

// The window's watch, from its creation to its destruction.
std::optional<WindowWatch>& TheWindowWatch()
{
    static std::optional<WindowWatch> watch;
    return watch;
}

// The lines of the window's history entries, from its creation on.
FrameHistory& TheFrameHistory()
{
    static FrameHistory history;
    return history;
}

std::chrono::milliseconds& KeptFirstReopenPause()
{
    static std::chrono::milliseconds pause = capture::ReopenPauses{}.first;
    return pause;
}

// The reopening of a lost live input, from the window's creation to its destruction.
std::optional<capture::InputReopening>& TheInputReopening()
{
    static std::optional<capture::InputReopening> reopening;
    return reopening;
}

// The window's status strip, from its creation to its destruction.
std::optional<StatusStrip>& TheStatusStrip()
{
    static std::optional<StatusStrip> strip;
    return strip;
}

// What the decoder shows goes to the main window's controls.
class WindowDisplay final : public telemetry::TelemetryDisplay {
public:
    WindowDisplay(const DecoderContext& context, platform::WindowHandle window) : context_(context), window_(window) {}

    void appendKey(char key) override { window_->appendEditText(resources::ActualEdit, std::string_view(&key, 1)); }
    void appendDigit(char digit) override
    {
        window_->appendEditText(resources::DecodedEdit, std::string_view(&digit, 1));
    }
    void showDecoderWindow(std::string_view text) override { window_->setItemText(resources::DecoderWindowEdit, text); }
    void addHistoryEntry(std::string_view frameText) override
    {
        window_->listAddString(resources::HistoryList, frameText);
        window_->listSetSelection(resources::HistoryList, window_->listCount(resources::HistoryList) - 1);
    }
    void showValue(std::int32_t valueEditId, std::string_view text) override
    {
        window_->setItemText(valueEditId, text);
        if (TheWindowWatch())
            TheWindowWatch()->noteValue(valueEditId, text);
    }
    // History and values say it all; a listener may pass the frame on, then the watch marks the
    // values in alarm (and tells the listeners after the frame).
    void showFrame(const telemetry::DecodedFrame& frame) override
    {
        if (KeptListener() != nullptr)
            KeptListener()->frameDecoded(context_, frame);
        TheFrameHistory().takeFrame(window_, context_, frame);
        if (TheWindowWatch())
            TheWindowWatch()->takeFrame(frame);
        if (TheStatusStrip())
            TheStatusStrip()->takeFrame(frame.utc, context_.logFile != nullptr);
    }

private:
    const DecoderContext& context_;
    platform::WindowHandle window_;
};

// The name the device list shows for the device; empty when the system does not say.
std::string DeviceName(std::uint32_t deviceId)
{
    platform::WaveInCaps caps;
    return platform::WaveInGetDevCaps(deviceId, caps) == platform::MMSYSERR_NOERROR ? caps.name : std::string();
}

void ShowThresholdFactor(platform::WindowHandle window, std::int32_t factor)
{
    window->setItemText(resources::ThresholdEdit, platform::FormatInt(factor));
}

// Every input that records 11025 Hz mono 16-bit, under its name, with its device ID behind the
// entry; a device whose capabilities cannot be read is left out.
void FillDeviceList(platform::WindowHandle window)
{
    const std::uint32_t count = platform::WaveInGetNumDevs();
    for (std::uint32_t id = 0; id < count; ++id) {
        platform::WaveInCaps caps;
        if (platform::WaveInGetDevCaps(id, caps) != platform::MMSYSERR_NOERROR || !caps.supports11025Mono16)
            continue;
        const int index = window->comboAddString(resources::DeviceList, caps.name);
        window->comboSetItemData(resources::DeviceList, index, static_cast<std::intptr_t>(id));
    }
    window->comboSetSelection(resources::DeviceList, 0);
}

void CreateMainWindow(DecoderContext& context, platform::WindowHandle window)
{
    context.MainWindowHandle = window;
    eventlog::OpenEventLog(context, window, KeptLogDirectory());
    settings::LoadParameters(context);
    TheWindowWatch().emplace(context, platform::CurrentClock(), KeptGivenWatch(), KeptListener());
    TheFrameHistory().clear();
    context.FixedPitchFont = platform::CreateFixedPitchFont();
    if (context.FixedPitchFont != nullptr)
        window->setItemFont(resources::DecoderWindowEdit, context.FixedPitchFont);
    const std::string device = TakeStartingChoices(context, window, KeptTalkOffGuard());
    context.MeasuresLevel = 1; // for the status strip's meter
    ShowThresholdFactor(window, context.ThresholdFactor);
    capture::InitCaptureContext(context);
    FillDeviceList(window);
    const std::string goneDevice = SelectChosenDevice(window, device);
    TheStatusStrip().emplace(context, platform::CurrentClock());
    TheInputReopening().emplace(context, capture::ReopenPauses{KeptFirstReopenPause()});
    TheStatusStrip()->showGoneDevice(goneDevice);
    window->setTimer(StatusStripTimer, StatusStripRefreshMs);
    if (KeptListener() != nullptr)
        KeptListener()->windowCreated(window);
    StartWhenAsked(window);
}

void ShowNotice(platform::WindowHandle window)
{
    if (KeptListener() == nullptr)
        return;
    if (const std::string text = KeptListener()->takeNotice(); !text.empty())
        window->messageBox(text, resources::MessageCaption, platform::MB_OK | platform::MB_ICONWARNING);
}

// The device chosen in the list. With nothing listed both are CB_ERR, which as a device ID is
// WAVE_MAPPER.
std::uint32_t SelectedDevice(platform::WindowHandle window)
{
    const int selection = window->comboSelection(resources::DeviceList);
    return static_cast<std::uint32_t>(window->comboItemData(resources::DeviceList, selection));
}

void Start(DecoderContext& context, platform::WindowHandle window)
{
    const std::uint32_t deviceId = SelectedDevice(window);
    if (capture::StartCapture(context, deviceId) == 0)
        return;
    eventlog::WriteStartRecord(context);
    if (TheWindowWatch())
        TheWindowWatch()->restart();
    if (TheStatusStrip())
        TheStatusStrip()->showStart(DeviceName(deviceId));
    window->setItemText(resources::StartStopButton, StopCaption);
    window->enableItem(resources::DeviceList, false);
}

// Stops and closes the capture and logs its Stop.
void EndCapture(DecoderContext& context)
{
    capture::StopCapture(context);
    capture::CloseCapture(context);
    context.WakeEvent.reset(); // no wake-up of this capture reaches the next worker
    eventlog::WriteStopRecord(context);
}

void ShowInputState(InputState state)
{
    if (TheStatusStrip())
        TheStatusStrip()->showState(state);
}

// `state`: what the strip says of the input afterwards. A lost input being retried has had
// its Stop logged already.
void Stop(DecoderContext& context, platform::WindowHandle window, InputState state = InputState::Stopped)
{
    if (TheInputReopening() && TheInputReopening()->retrying())
        TheInputReopening()->cancel();
    else
        EndCapture(context);
    window->setItemText(resources::StartStopButton, StartCaption);
    window->enableItem(resources::DeviceList, true);
    ShowInputState(state);
}

// The input has ended (wParam InputEnded, InputLost or LiveInputLost): the run stops as Stop
// does, unless the user stopped it first (a capture started since then has its end noted
// afresh); a live input lost is opened again after a pause, the run going on meanwhile.
void InputEndedAfterItsLastBlock(DecoderContext& context, platform::WindowHandle window, platform::WParam end)
{
    if (window->itemText(resources::StartStopButton, CaptionBufferSize) != StopCaption
        || GetInputEnd(context) == InputGoesOn)
        return;
    if (end != static_cast<platform::WParam>(LiveInputLost))
        return Stop(context, window,
                    end == static_cast<platform::WParam>(InputLost) ? InputState::Lost : InputState::Ended);
    EndCapture(context);
    if (!TheInputReopening()->lost())
        return Stop(context, window, InputState::Lost);
    ShowInputState(InputState::Retrying);
}

// The pause after a live input's loss is over: the device chosen is tried again.
void ReopenDue(DecoderContext& context, platform::WindowHandle window)
{
    if (!TheInputReopening() || TheInputReopening()->reopen(SelectedDevice(window)) == 0)
        return; // it stays lost (the next attempt comes after a longer pause), or was stopped
    eventlog::WriteStartRecord(context);
    ShowInputState(InputState::Listening);
}

void StartStopCommand(DecoderContext& context, platform::WindowHandle window)
{
    if (window->itemText(resources::StartStopButton, CaptionBufferSize) == StartCaption)
        Start(context, window);
    else
        Stop(context, window);
}

// The limits name the parameters: new names take the watch's rules with them.
void ParametersCommand(DecoderContext& context, platform::WindowHandle window)
{
    if (settings::RunParametersDialog(window, AppInstance()) == 0)
        return;
    settings::LoadParameters(context);
    if (TheWindowWatch())
        TheWindowWatch()->reload();
}

void LimitsCommand(const DecoderContext& context, platform::WindowHandle window)
{
    if (settings::RunLimitsDialog(window, AppInstance(), context) != 0 && TheWindowWatch())
        TheWindowWatch()->takeStoredRules();
}

// The user's choice of a history entry (any of the list's notifications: reading it again is
// harmless) shows that frame's time and values.
void ShowSelectedFrame(platform::WindowHandle window)
{
    if (TheWindowWatch())
        TheWindowWatch()->showSelectedFrame(TheFrameHistory().selectedLine(window));
}

void CheckSilence()
{
    if (TheWindowWatch())
        TheWindowWatch()->checkSilence();
}

void Command(DecoderContext& context, platform::WindowHandle window, int command)
{
    switch (command) {
    case platform::IDOK:
    case platform::IDCANCEL:
    case resources::ExitCommand:
        window->endDialog(platform::IDOK);
        break;
    case resources::StartStopButton:
        StartStopCommand(context, window);
        break;
    case resources::AboutCommand:
        RunAboutBox(window);
        break;
    case resources::ParametersCommand:
        ParametersCommand(context, window);
        break;
    case resources::LimitsCommand:
        LimitsCommand(context, window);
        break;
    case resources::HistoryList:
        ShowSelectedFrame(window);
        break;
    default:
        break;
    }
}

void ThresholdStep(DecoderContext& context, platform::WindowHandle window, platform::WParam request)
{
    const std::int32_t before = GetThresholdFactor(context);
    std::int32_t factor = before;
    if (request == platform::SB_LINEUP)
        ++factor;
    else if (request == platform::SB_LINEDOWN)
        --factor;
    factor = std::clamp(factor, MinThresholdFactor, MaxThresholdFactor);
    SetThresholdFactor(context, factor);
    ShowThresholdFactor(window, factor);
    if (factor != before)
        settings::StoreThresholdChoice(factor);
}

} // namespace

void KeepLogDirectory(std::string_view directory) { KeptLogDirectory() = directory; }

void KeepTalkOffGuard(std::optional<bool> on) { KeptTalkOffGuard() = on; }

void KeepFirstReopenPause(std::chrono::milliseconds pause) { KeptFirstReopenPause() = pause; }

void KeepMainWindowListener(MainWindowListener* listener) { KeptListener() = listener; }

void KeepGivenWatch(GivenWatch given) { KeptGivenWatch() = std::move(given); }

std::intptr_t MainWindowProc(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                             platform::LParam lParam)
{
    DecoderContext& context = TheDecoderContext();
    switch (message) {
    case platform::WM_INITDIALOG:
        CreateMainWindow(context, window);
        return 0; // the focus stays where the dialog manager has it
    case platform::WM_COMMAND:
        if (platform::LoWord(wParam) == resources::DeviceList && platform::HiWord(wParam) == platform::CBN_SELCHANGE) {
            StoreSelectedDevice(window);
            if (TheStatusStrip())
                TheStatusStrip()->showGoneDevice({});
        }
        Command(context, window, platform::LoWord(wParam));
        return 1;
    case platform::WM_VSCROLL:
        ThresholdStep(context, window, wParam);
        return 0;
    case capture::RedrawMessage:
        DrawSpectrum(context, window);
        CheckSilence();
        if (TheStatusStrip())
            TheStatusStrip()->refresh();
        return 0;
    case analysis::KeyMessage: {
        WindowDisplay display(context, window);
        telemetry::DecodeKey(context, display, static_cast<char>(wParam & 0xFF), static_cast<std::uint32_t>(lParam));
        CheckSilence();
        return 0;
    }
    case capture::InputEndedMessage:
        InputEndedAfterItsLastBlock(context, window, wParam);
        return 0;
    case capture::ReopenDueMessage:
        ReopenDue(context, window);
        return 0;
    case NoticeMessage:
        ShowNotice(window);
        return 0;
    case platform::WM_TIMER:
        if (wParam == StatusStripTimer && TheStatusStrip())
            TheStatusStrip()->showTimePassed();
        return 0;
    case platform::WM_DESTROY:
        if (KeptListener() != nullptr)
            KeptListener()->windowDestroyed();
        TheInputReopening().reset();
        TheWindowWatch().reset();
        TheStatusStrip().reset();
        ShutdownContext(context);
        return 0;
    default:
        return 0;
    }
}

void ShutdownContext(DecoderContext& context)
{
    capture::ReleaseCaptureContext(context);
    platform::DeleteFont(context.FixedPitchFont);
    context.FixedPitchFont = nullptr;
    eventlog::CloseEventLog(context);
    context.MainWindowHandle = nullptr; // the window goes right after; nothing may reach it through here
}
