// The talk-off guard: checks on one block's magnitudes that a key candidate (the one row tone
// and the one column tone above the detection level) looks like a DTMF pair rather than speech
// or music, which put energy into the tone bins too. Integer arithmetic only; the magnitudes
// are AnalyseBlock's, each from 1 to below 2^20.
#pragma once

#include <cstdint>

namespace analysis {

// The first check a candidate fails, or Passed.
enum class GuardVerdict : std::int32_t {
    Passed,
    EnergyShare, // the two tones and their neighbours hold too little of the block's energy
    Twist,       // one tone is more than 10 dB above the other
    GroupPeak,   // a bin of a tone's own group, other than its neighbours, comes near it
    OtherPeak,   // a bin away from both tones comes near the weaker one: another voice or note
    Frequency,   // a tone's neighbours place it more than 2.5 % from its nominal frequency: a note beside it
};

// rowIndex and columnIndex (0 to 3) name the candidate's bins in RowBins and ColumnBins.
GuardVerdict CheckTalkOff(const std::int32_t* magnitudes, std::int32_t rowIndex, std::int32_t columnIndex);

} // namespace analysis
