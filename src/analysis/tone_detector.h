// The DTMF decision: for every analysed block, the detection level from the noise bins, the
// row and column tones above it, and a key confirmed over two consecutive blocks, reported
// once to the main window as a KeyMessage.
#pragma once

#include "analysis/talk_off_guard.h"
#include "platform/window/window.h"

#include <cstdint>

struct DecoderContext;

namespace analysis {

inline constexpr std::uint32_t KeyMessage = platform::WM_USER + 1; // wParam key, lParam arrival tick

inline constexpr std::int32_t RowBins[4] = {16, 18, 20, 22};    // 697, 770, 852, 941 Hz
inline constexpr std::int32_t ColumnBins[4] = {28, 31, 34, 38}; // 1209, 1336, 1477, 1633 Hz
inline constexpr char KeypadLayout[] = "123A456B789C*0#D";      // column + 4 * row

// The detector's memory between blocks: it outlives every capture. Each receiver of a run has
// its own (DecoderContext::toneDetector); the process's one serves a context that has none.
struct ToneDetectorState {
    char LastKey = 0;         // the previous block's single key, else 0
    char LastReportedKey = 0; // the key reported since the last block without a single key
    TalkOffHistory talkOff;   // the latest blocks, kept while the talk-off guard is on
};

ToneDetectorState& TheToneDetectorState();

// Decides on one block's magnitudes (bin k at index k), stores DetectionLevel and posts at most
// one KeyMessage, carrying the block's arrival tick, to the context's main window; the context's
// keyObserver, when set, is told of the key first, with its figures (analysis/key_figures.h). It
// remembers the block in the context's detector memory, else in the process's one. With the
// context's TalkOffGuard set, a block's key candidate must also pass CheckTalkOff.
void DetectKey(DecoderContext& context, const std::int32_t* magnitudes, std::uint32_t arrivalTick);

} // namespace analysis
