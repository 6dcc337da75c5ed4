// The talk-off guard: checks on one block's magnitudes that a key candidate (the one row tone
// and the one column tone above the detection level) looks like a DTMF pair rather than speech
// or music, which put energy into the tone bins too, and on the blocks just before it that its
// two tones began together, as a sender's do. Integer arithmetic only; the magnitudes are
// AnalyseBlock's, each from 1 to below 2^20.
#pragma once

#include <array>
#include <cstdint>

namespace analysis {

// The energies of the eight tones (each bin with its two neighbours) in the latest blocks and in
// those before the latest run of one key candidate, the newest first: what the guard compares a
// candidate's onset against, for as long as the candidate lasts.
struct TalkOffHistory {
    static constexpr std::size_t Blocks = 3;
    using ToneEnergies = std::array<std::uint64_t, 8>; // the four row tones, then the four columns
    std::array<ToneEnergies, Blocks> latest{};
    std::array<ToneEnergies, Blocks> beforeRun{};
    std::int32_t runKey = -1; // column + 4 * row of the latest block's single candidate, else -1

    // After each block's decision; `key` as runKey.
    void remember(const std::int32_t* magnitudes, std::int32_t key);
};

// The first check a candidate fails, or Passed.
enum class GuardVerdict : std::int32_t {
    Passed,
    EnergyShare, // the two tones and their neighbours hold too little of the block's energy
    Twist,       // one tone is more than 10 dB above the other
    GroupPeak,   // a bin of a tone's own group, other than its neighbours, comes near it
    OtherPeak,   // a bin away from both tones comes near the weaker one: another voice or note
    Frequency,   // a tone's neighbours place it more than 2.5 % from its nominal frequency: a note beside it
    HeldBefore,  // one of the two tones sounded without the other group just before: a held note
};

// rowIndex and columnIndex (0 to 3) name the candidate's bins in RowBins and ColumnBins.
// `before` holds the blocks before this one (all zero: silence).
GuardVerdict CheckTalkOff(const std::int32_t* magnitudes, std::int32_t rowIndex, std::int32_t columnIndex,
                          const TalkOffHistory& before);

} // namespace analysis
