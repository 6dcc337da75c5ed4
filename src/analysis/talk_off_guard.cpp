#include "analysis/talk_off_guard.h"

#include "analysis/tone_detector.h"
#include "context/spectrum_analyser_data.h"
#include "platform/core/vector_clones.h"

#include <algorithm>

namespace analysis {

namespace {

// Energies are squared magnitudes: below 2^40 each, below 2^47 summed over the block, so every
// product with a margin below stays far inside 64 bits. Unsigned, as magnitudes are positive:
// the sum of squares then vectorises on every x86-64.
using Energy = std::uint64_t;

constexpr std::int32_t FirstBin = 2; // bins 0 and 1 hold a DC offset; the window leaves none in bin 2

// The thresholds, each with room on both sides (bench/talk_off.sh measures them):
// - The tones and their neighbours hold at least 30 % of the energy. A pair in white noise at
//   3 dB SNR holds about 60 %; 30 % is near -3 dB, where the detector alone has lost most keys.
// - Twist within 10 dB: 8 dB passes with the tones' scalloping to spare.
// - Each tone 3 dB above every other bin of its group band: a tone 1.5 % off still leads by
//   6 dB; a note between the tone bins does not, nor does a pair 3 % off.
// - Every bin away from both tones 6 dB below the weaker tone: at 3 dB SNR the noise stays
//   10 dB below it, while speech and chords bring another harmonic or note within 4 dB.
constexpr Energy ShareNumerator = 3, ShareDenominator = 10;
constexpr Energy MaxTwist = 10;
constexpr Energy GroupMargin = 2;
constexpr Energy OtherPeakMargin = 4;

// The bins that belong to each group: from three bins outside its outer tones to halfway
// between the groups.
struct Band {
    std::int32_t first;
    std::int32_t last;
};
constexpr Band RowBand{13, 24};
constexpr Band ColumnBand{25, 41};

Energy Square(std::int32_t magnitude)
{
    const auto m = static_cast<std::uint32_t>(magnitude);
    return Energy{m} * m;
}

Energy EnergyAt(const std::int32_t* magnitudes, std::int32_t k) { return Square(magnitudes[k]); }

// A tone's energy: its bin and both neighbours, which a tone between bin centres shares.
Energy ToneEnergy(const std::int32_t* magnitudes, std::int32_t bin)
{
    return EnergyAt(magnitudes, bin - 1) + EnergyAt(magnitudes, bin) + EnergyAt(magnitudes, bin + 1);
}

KORVALE_VECTOR_CLONES Energy TotalEnergy(const std::int32_t* magnitudes)
{
    Energy total = 0;
    for (std::int32_t k = FirstBin; k < BinCount; ++k)
        total += EnergyAt(magnitudes, k);
    return total;
}

// The largest energy of bins first to last (the square of the largest magnitude); 0 for an
// empty range.
KORVALE_VECTOR_CLONES Energy MaxEnergy(const std::int32_t* magnitudes, std::int32_t first, std::int32_t last)
{
    std::int32_t largest = 0;
    for (std::int32_t k = first; k <= last; ++k)
        largest = std::max(largest, magnitudes[k]);
    return Square(largest);
}

bool HoldsTheEnergy(const std::int32_t* magnitudes, std::int32_t row, std::int32_t column)
{
    const Energy tones = ToneEnergy(magnitudes, row) + ToneEnergy(magnitudes, column);
    return ShareDenominator * tones >= ShareNumerator * TotalEnergy(magnitudes);
}

bool TwistWithinLimit(const std::int32_t* magnitudes, std::int32_t row, std::int32_t column)
{
    const Energy low = ToneEnergy(magnitudes, row), high = ToneEnergy(magnitudes, column);
    return MaxTwist * low >= high && MaxTwist * high >= low;
}

// Also a frequency check: a tone 3 % off its nominal frequency lights the bin beyond its
// neighbour nearly as much as its own.
bool StandsOutOfItsGroup(const std::int32_t* magnitudes, std::int32_t bin, Band band)
{
    const Energy rest = std::max(MaxEnergy(magnitudes, band.first, bin - 2), MaxEnergy(magnitudes, bin + 2, band.last));
    return GroupMargin * rest <= EnergyAt(magnitudes, bin);
}

// Every bin more than two bins from both tones (a row bin is always well below a column bin).
bool NoOtherPeak(const std::int32_t* magnitudes, std::int32_t row, std::int32_t column)
{
    const Energy other = std::max({MaxEnergy(magnitudes, FirstBin, row - 3), MaxEnergy(magnitudes, row + 3, column - 3),
                                   MaxEnergy(magnitudes, column + 3, BinCount - 1)});
    return OtherPeakMargin * other <= std::min(EnergyAt(magnitudes, row), EnergyAt(magnitudes, column));
}

} // namespace

GuardVerdict CheckTalkOff(const std::int32_t* magnitudes, std::int32_t rowIndex, std::int32_t columnIndex)
{
    const std::int32_t row = RowBins[rowIndex], column = ColumnBins[columnIndex];
    if (!HoldsTheEnergy(magnitudes, row, column))
        return GuardVerdict::EnergyShare;
    if (!TwistWithinLimit(magnitudes, row, column))
        return GuardVerdict::Twist;
    if (!StandsOutOfItsGroup(magnitudes, row, RowBand) || !StandsOutOfItsGroup(magnitudes, column, ColumnBand))
        return GuardVerdict::GroupPeak;
    if (!NoOtherPeak(magnitudes, row, column))
        return GuardVerdict::OtherPeak;
    return GuardVerdict::Passed;
}

} // namespace analysis
