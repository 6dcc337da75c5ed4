#include "ui/status_strip.h"

#include "analysis/block_level.h"
#include "capture/capture_ring.h"
#include "log/event_log.h"
#include "log/log_records.h"
#include "platform/core/crt.h"
#include "resources/resource_ids.h"
#include "ui/laid_out_units.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

DroppedAudioListener*& KeptDroppedAudioListener()
{
    static DroppedAudioListener* listener = nullptr;
    return listener;
}

constexpr std::int32_t ClippingPeak = 32767; // a sample at either end of the 16-bit range

// One decimal, whatever the locale; "-inf" for silence.
std::string Decibels(double dbfs)
{
    if (std::isinf(dbfs))
        return "-inf";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, dbfs, std::chars_format::fixed, 1).ptr;
    const std::string shown(text, end);
    return shown == "-0.0" ? "0.0" : shown;
}

std::string Ago(std::uint32_t agoMs)
{
    const std::uint32_t seconds = agoMs / 1000;
    if (seconds < 120)
        return std::to_string(seconds) + " s ago";
    if (seconds < 120 * 60)
        return std::to_string(seconds / 60) + " min ago";
    return std::to_string(seconds / 3600) + " h ago";
}

// What the meter marks about the level: "" when nothing.
std::string LevelMark(const BlockLevelReading& level)
{
    if (level.peak >= ClippingPeak)
        return "CLIPPING";
    return analysis::RmsDbfs(level.meanSquare) < LowLevelDbfs ? "TOO LOW" : "";
}

// How many characters of the dialog font the label shows on its one line, a tenth left for
// characters wider than the font's average.
std::size_t LabelRoom(platform::WindowHandle window, int id)
{
    const platform::Size size = window->itemSize(id);
    const platform::BaseUnits units = LaidOutBaseUnits(id, size);
    return units.width > 0
        ? static_cast<std::size_t>(std::max(size.width, 0)) * 9 / (10 * static_cast<std::size_t>(units.width))
        : 0;
}

bool SameDate(const platform::SystemTime& a, const platform::SystemTime& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

} // namespace

void KeepDroppedAudioListener(DroppedAudioListener* listener) { KeptDroppedAudioListener() = listener; }

StatusStrip::StatusStrip(DecoderContext& context, platform::Clock& clock)
    : context_(context), clock_(clock), today_(clock.utcNow()),
      logPath_(context.logFile ? eventlog::LogFilePath(context.logRule.directory, today_) : ""),
      framesToday_(logPath_.empty() ? 0 : eventlog::CountDataRecords(logPath_))
{
    showState(InputState::Stopped);
    showLastFrame();
    showLog();
    context_.MainWindowHandle->setItemTextColour(resources::DroppedText, platform::TextColour::Alarm);
}

void StatusStrip::showStart(const std::string& name)
{
    input_ = name;
    levelShownAt_.reset();
    overrunsTold_ = 0;
    blocksTold_ = 0;
    showDroppedCount();
    showState(InputState::Listening);
}

void StatusStrip::showState(InputState state)
{
    static constexpr const char* Words[] = {"stopped", "listening", "recording ended", "input lost",
                                            "input lost, retrying"};
    state_ = state;
    const std::string word = Words[static_cast<int>(state)];
    const std::string text = input_.empty() ? "Input " + word : input_ + ": " + word;
    const std::string gone = goneDevice_.empty() ? "" : " (the stored device \"" + goneDevice_ + "\" is gone)";
    context_.MainWindowHandle->setItemText(resources::InputStateText, text + gone);
    context_.MainWindowHandle->setItemTip(resources::InputStateText,
                                          gone.empty() ? "" : text + gone); // the field is too narrow for the note
    context_.MainWindowHandle->setItemTextColour(resources::InputStateText,
                                                 state == InputState::Lost || state == InputState::Retrying
                                                     ? platform::TextColour::Alarm
                                                     : platform::TextColour::Standard);
}

void StatusStrip::showGoneDevice(const std::string& name)
{
    goneDevice_ = name;
    showState(state_);
}

void StatusStrip::takeFrame(const platform::SystemTime& utc, bool logged)
{
    lastFrame_ = utc;
    lastFrameTick_ = clock_.tickCount();
    if (!SameDate(utc, today_)) {
        today_ = utc;
        framesToday_ = 0;
    }
    framesToday_ += logged ? 1 : 0;
    showLastFrame();
    showLog();
}

void StatusStrip::refresh()
{
    const std::uint32_t now = clock_.tickCount();
    if (!levelShownAt_ || now - *levelShownAt_ >= LevelRefreshMs) { // unsigned: the tick may wrap
        levelShownAt_ = now;
        showLevel();
        showLastFrame();
    }
    showDropped();
}

void StatusStrip::showTimePassed() { showLastFrame(); }

void StatusStrip::showLevel()
{
    const BlockLevelReading level = GetBlockLevel(context_);
    const bool marked = !LevelMark(level).empty();
    context_.MainWindowHandle->setItemText(resources::LevelText, LevelMeterText(level));
    context_.MainWindowHandle->setItemTextColour(resources::LevelText,
                                                 marked ? platform::TextColour::Alarm : platform::TextColour::Standard);
}

void StatusStrip::showLastFrame()
{
    const std::string text =
        lastFrame_ ? LastFrameText(*lastFrame_, clock_.tickCount() - lastFrameTick_) : "No frame yet";
    context_.MainWindowHandle->setItemText(resources::LastFrameText, text);
}

void StatusStrip::showLog()
{
    platform::WindowHandle window = context_.MainWindowHandle;
    const std::string frames =
        std::to_string(framesToday_) + (framesToday_ == 1 ? " frame" : " frames") + " logged today";
    if (logPath_.empty()) {
        window->setItemText(resources::LogSummaryText, frames + ", no log");
        return;
    }
    const std::string before = frames + " in ";
    const std::size_t room = LabelRoom(window, resources::LogSummaryText);
    const std::string path = PathEndWithin(logPath_, room > before.size() ? room - before.size() : 0);
    window->setItemText(resources::LogSummaryText, before + path);
    window->setItemTip(resources::LogSummaryText, path == logPath_ ? "" : logPath_);
}

// Each overrun is told once, with the blocks it lost: those dropped since the last one told.
void StatusStrip::showDropped()
{
    const capture::DroppedAudio dropped = capture::ReadDroppedAudio(context_.ring);
    if (dropped.overruns <= overrunsTold_)
        return;
    if (KeptDroppedAudioListener() != nullptr)
        KeptDroppedAudioListener()->audioDropped(dropped.blocks - blocksTold_, dropped.blocks);
    overrunsTold_ = dropped.overruns;
    blocksTold_ = dropped.blocks;
    showDroppedCount();
}

void StatusStrip::showDroppedCount()
{
    const std::string text =
        blocksTold_ == 0 ? "" : "Dropped " + std::to_string(blocksTold_) + (blocksTold_ == 1 ? " block" : " blocks");
    context_.MainWindowHandle->setItemText(resources::DroppedText, text);
}

std::string LevelMeterText(const BlockLevelReading& level)
{
    const std::string text = "Peak " + Decibels(analysis::PeakDbfs(level.peak)) + " dBFS  RMS "
        + Decibels(analysis::RmsDbfs(level.meanSquare)) + " dBFS";
    const std::string mark = LevelMark(level);
    return mark.empty() ? text : text + "  " + mark;
}

std::string PathEndWithin(const std::string& path, std::size_t maxChars)
{
    constexpr char Ellipsis = '\x85';
    if (path.size() <= maxChars)
        return path;
    if (maxChars <= 1)
        return std::string(1, Ellipsis);
    std::string end = path.substr(path.size() - (maxChars - 1));
    if (const std::size_t separator = end.find_first_of("/\\"); separator != std::string::npos)
        end.erase(0, separator);
    return Ellipsis + end;
}

std::string LastFrameText(const platform::SystemTime& utc, std::uint32_t agoMs)
{
    return "Last frame " + platform::FormatZeroFilled(utc.hour, 2) + ":" + platform::FormatZeroFilled(utc.minute, 2)
        + ":" + platform::FormatZeroFilled(utc.second, 2) + " UTC, " + Ago(agoMs);
}
