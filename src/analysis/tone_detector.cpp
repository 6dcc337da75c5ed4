#include "analysis/tone_detector.h"

#include "analysis/key_figures.h"
#include "analysis/talk_off_guard.h"
#include "context/decoder_context.h"

namespace analysis {

namespace {

struct ToneGroup {
    std::int32_t mask = 0;
    std::int32_t count = 0;
    std::int32_t index = 0; // the highest tone present; meaningful when count is 1
};

void AddIfPresent(ToneGroup& group, std::int32_t magnitude, std::int32_t level, std::int32_t j)
{
    if (magnitude <= level)
        return;
    group.mask |= 1 << j;
    ++group.count;
    group.index = j;
}

// Sum of bins 15 to 39 without the eight tone bins: the 17 noise bins.
std::int32_t NoiseSum(const std::int32_t* magnitudes)
{
    std::int32_t sum = 0;
    for (std::int32_t k = 15; k <= 39; ++k)
        sum += magnitudes[k];
    for (std::int32_t j = 0; j < 4; ++j)
        sum -= magnitudes[RowBins[j]] + magnitudes[ColumnBins[j]];
    return sum;
}

// Tells the key's observer, when there is one, of the key and its figures, and then posts it.
void ReportKey(DecoderContext& context, char key, std::uint32_t arrivalTick, const std::int32_t* magnitudes,
               const ToneGroup& rows, const ToneGroup& columns)
{
    if (context.keyObserver != nullptr)
        context.keyObserver->keyConfirmed(key, arrivalTick, MeasureKeyFigures(magnitudes, rows.index, columns.index));
    platform::PostMessage(context.MainWindowHandle, KeyMessage, static_cast<platform::WParam>(key),
                          static_cast<platform::LParam>(arrivalTick));
}

ToneDetectorState detectorState;

} // namespace

ToneDetectorState& TheToneDetectorState() { return detectorState; }

void DetectKey(DecoderContext& context, const std::int32_t* magnitudes, std::uint32_t arrivalTick)
{
    const std::int32_t factor = GetThresholdFactor(context);
    const std::int32_t level = ((NoiseSum(magnitudes) / 17) * factor) / 2;
    SetDetectionLevel(context, level);

    ToneGroup columns, rows;
    for (std::int32_t j = 0; j < 4; ++j) {
        AddIfPresent(columns, magnitudes[ColumnBins[j]], level, j);
        AddIfPresent(rows, magnitudes[RowBins[j]], level, j);
    }

    ToneDetectorState& state = context.toneDetector != nullptr ? *context.toneDetector : detectorState;
    if (columns.count == 1 && rows.count == 1 && context.TalkOffGuard != 0
        && CheckTalkOff(magnitudes, rows.index, columns.index, state.talkOff) != GuardVerdict::Passed) {
        // A rejected candidate neither confirms a key nor can be confirmed. It does not re-arm a
        // held key either, so a tone that fails in one block is still reported once.
        state.LastKey = 0;
    } else if (columns.count == 1 && rows.count == 1) {
        const char key = KeypadLayout[columns.index + 4 * rows.index];
        if (columns.mask == context.PrevColumnMask && rows.mask == context.PrevRowMask && key == state.LastKey
            && key != state.LastReportedKey) {
            ReportKey(context, key, arrivalTick, magnitudes, rows, columns);
            state.LastReportedKey = key;
        }
        state.LastKey = key;
    } else {
        state.LastKey = 0;
        state.LastReportedKey = 0;
    }
    context.PrevColumnMask = columns.mask;
    context.PrevRowMask = rows.mask;
    if (context.TalkOffGuard != 0)
        state.talkOff.remember(magnitudes, columns.count == 1 && rows.count == 1 ? columns.index + 4 * rows.index : -1);
}

} // namespace analysis
