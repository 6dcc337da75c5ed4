// The tone detector's memory between blocks, a part of a receiver's state: what works on it is
// in analysis/tone_detector.h.
#pragma once

namespace analysis {

// It outlives every capture.
struct ToneDetectorState {
    char LastKey = 0;         // the previous block's single key, else 0
    char LastReportedKey = 0; // the key reported since the last block without a single key
};

} // namespace analysis
