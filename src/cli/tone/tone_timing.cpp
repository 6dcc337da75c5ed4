#include "cli/tone/tone_timing.h"

#include "platform/core/crt.h"
#include "telemetry/telemetry_decoder.h"

#include <algorithm>
#include <cmath>

namespace cli {

namespace {

constexpr double BlockMs = 1000.0 * analysis::BlockSize / platform::CaptureRate;

std::string Ms(double ms) { return platform::FormatG(std::round(ms * 10.0) / 10.0) + " ms"; }
std::string Seconds(double ms) { return platform::FormatG(std::round(ms * 10.0) / 10000.0, 5) + " s"; }

// The keys on either side of a gap can arrive one block less apart than their tones begin.
std::string GapWarning(const tonegen::ToneOptions& tone)
{
    const double closest = tone.toneMs + tone.pauseMs + tone.frameGapMs - BlockMs;
    if (closest > telemetry::SilenceMs)
        return {};
    const auto needed =
        static_cast<std::int64_t>(std::floor(telemetry::SilenceMs + BlockMs - tone.toneMs - tone.pauseMs)) + 1;
    return "with a gap of " + platform::FormatInt(tone.frameGapMs)
        + " ms the last key of one frame and the first of the next can arrive " + Seconds(closest)
        + " apart, and the receiver begins a frame only after more than 5 s without a key: it may run "
        + "the frames together (a gap of at least " + std::to_string(needed)
        + " ms keeps them apart with these tones and pauses)";
}

std::string ToneWarning(const tonegen::ToneOptions& tone)
{
    if (tone.toneMs >= ConfirmedToneMs)
        return {};
    return "a tone of " + platform::FormatInt(tone.toneMs) + " ms may be missed: the receiver confirms a key on two "
        + "consecutive whole blocks of 256 samples (" + Ms(BlockMs) + " each at 11025 Hz), which a tone covers "
        + "however it falls on them only from " + platform::FormatInt(ConfirmedToneMs) + " ms";
}

// Two equal digits in a row are one key sent twice: the receiver counts it again only after a
// block without it.
std::string RepeatWarning(const tonegen::ToneOptions& tone, const std::vector<std::string>& frames)
{
    if (tone.pauseMs >= WholeBlockPauseMs)
        return {};
    for (const std::string& frame : frames) {
        const auto same = [](char a, char b) { return (a | 0x20) == (b | 0x20); };
        if (std::adjacent_find(frame.begin(), frame.end(), same) != frame.end())
            return "with a pause of " + platform::FormatInt(tone.pauseMs) + " ms a key sent twice in a row (in " + frame
                + ") may be heard once: the receiver counts a key again only after a whole block without it, which a "
                + "pause holds however it falls only from " + platform::FormatInt(WholeBlockPauseMs) + " ms";
    }
    return {};
}

// A frame's first and last keys can arrive one block further apart than their tones begin.
std::string SpanWarning(const tonegen::ToneOptions& tone, const std::vector<std::string>& frames)
{
    const auto longest = std::max_element(
        frames.begin(), frames.end(), [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    if (longest == frames.end() || longest->size() < 2)
        return {};
    const double widest = static_cast<double>(longest->size() - 1) * (tone.toneMs + tone.pauseMs) + BlockMs;
    if (widest < telemetry::FrameSpanMs)
        return {};
    return "the first and last keys of the frame " + *longest + " can arrive " + Seconds(widest)
        + " apart, and the receiver takes a frame only when its keys arrive within 5 s: shorten --tone or --pause";
}

} // namespace

std::vector<std::string> ToneTimingWarnings(const tonegen::ToneOptions& tone, const std::vector<std::string>& frames)
{
    std::vector<std::string> warnings;
    for (std::string warning :
         {GapWarning(tone), ToneWarning(tone), RepeatWarning(tone, frames), SpanWarning(tone, frames)})
        if (!warning.empty())
            warnings.push_back(std::move(warning));
    return warnings;
}

} // namespace cli
