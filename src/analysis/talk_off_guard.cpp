#include "analysis/talk_off_guard.h"

#include "analysis/tone_detector.h"
#include "context/spectrum_analyser_data.h"
#include "platform/core/vector_clones.h"

#include <algorithm>
#include <array>
#include <cmath>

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
// - Each tone, placed by its two neighbours, within 2.5 % of its nominal frequency: halfway
//   between the 1.5 % a key may be off and the 3.5 % at which it must be rejected. Pairs sent
//   1.5 % off read at most 1.6 % off; noise at 3 dB SNR moves the reading, but not past 2.5 %.
//   The notes of the scale beside a tone's bin (E5 at 697 Hz is 5.4 % low) fail it; six of the
//   eight tones have a note within 1.8 % (F5, G5, A#5, E6, F#6, G#6), which no check of one
//   block tells from a key.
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

constexpr double MaxDeviation = 0.025;
constexpr double HertzPerBin = 11025.0 / BlockSize;
constexpr double RowHertz[4] = {697, 770, 852, 941}, ColumnHertz[4] = {1209, 1336, 1477, 1633};

// The magnitude a tone `x` bins from a bin's centre gives there, relative to its peak: the
// Hamming window's main lobe, 0.54 D(x) + 0.23 (D(x - 1) + D(x + 1)) with D(x) = sin(pi x) / (pi x).
double MainLobe(double x)
{
    constexpr double Pi = 3.141592653589793;
    const auto d = [](double y) { return std::fabs(y) < 1e-9 ? 1.0 : std::sin(Pi * y) / (Pi * y); };
    return std::fabs(0.54 * d(x) + 0.23 * (d(x - 1) + d(x + 1)));
}

// How far each neighbour of a tone's bin may come up, in 1/1024 of the bin and of the other
// neighbour, for the tone to be within MaxDeviation of its nominal frequency: a tone higher in its
// bin lights the upper neighbour more, and the bin and the lower neighbour less. A neighbour is
// too high only when it is above both bounds: noise moves the far neighbour of a tone (small)
// and a block that holds only part of a tone widens its peak (both neighbours up), but neither
// raises one neighbour against the bin and against the other neighbour at once. A bound a bin or
// more from the centre no longer says where the tone is, and that side is left open.
struct NeighbourBound {
    Energy overBin = 0; // 0: open
    Energy overOther = 0;
};
struct NeighbourBounds {
    NeighbourBound below, above;
};
constexpr Energy RatioScale = 1024;

// x: the limit's distance from the bin's centre, in bins, towards the neighbour.
NeighbourBound BoundAt(double x)
{
    if (x >= 0.95)
        return {};
    const auto scaled = [](double ratio) { return static_cast<Energy>(std::lround(RatioScale * ratio)); };
    return {scaled(MainLobe(1 - x) / MainLobe(x)), scaled(MainLobe(1 - x) / MainLobe(1 + x))};
}

NeighbourBounds BoundsFor(double hertz, std::int32_t bin)
{
    return {BoundAt(bin - hertz * (1 - MaxDeviation) / HertzPerBin),
            BoundAt(hertz * (1 + MaxDeviation) / HertzPerBin - bin)};
}

struct ToneBounds {
    std::array<NeighbourBounds, 4> rows, columns;
};

ToneBounds MakeToneBounds()
{
    ToneBounds bounds;
    for (std::size_t j = 0; j < 4; ++j) {
        bounds.rows[j] = BoundsFor(RowHertz[j], RowBins[j]);
        bounds.columns[j] = BoundsFor(ColumnHertz[j], ColumnBins[j]);
    }
    return bounds;
}

const ToneBounds TheToneBounds = MakeToneBounds();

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

// Magnitudes below 2^20 times bounds below 2^24 stay inside 64 bits.
bool NearItsFrequency(const std::int32_t* magnitudes, std::int32_t bin, NeighbourBounds bounds)
{
    const auto at = [magnitudes](std::int32_t k) { return Energy{static_cast<std::uint32_t>(magnitudes[k])}; };
    const auto tooHigh = [&](std::int32_t neighbour, std::int32_t other, NeighbourBound bound) {
        const Energy scaled = RatioScale * at(neighbour);
        return bound.overBin != 0 && scaled > bound.overBin * at(bin) && scaled > bound.overOther * at(other);
    };
    return !tooHigh(bin - 1, bin + 1, bounds.below) && !tooHigh(bin + 1, bin - 1, bounds.above);
}

// A sender starts both tones of a key at once, so in every block before the key either both are
// there in the same part of the level they have now, or neither is. A note held while another
// begins shows one of them near its level now (at least half its energy) while no tone of the
// other group reaches a quarter of the candidate's one in magnitude (1/16 of its energy). At
// 3 dB SNR the block a key begins in can show its tones a quarter and 1/25 of their energy, so a
// quarter instead of half lost keys there. A key following another that shares a tone does not
// trip it: the earlier key's tone of the other group is as loud as this one's.
bool BeganTogether(const TalkOffHistory& before, Energy row, std::int32_t rowIndex, Energy column,
                   std::int32_t columnIndex)
{
    const auto heldAlone = [](const TalkOffHistory::ToneEnergies& block, std::size_t held, Energy heldNow,
                              std::size_t otherGroup, Energy otherNow) {
        if (2 * block[held] < heldNow)
            return false;
        for (std::size_t j = otherGroup; j < otherGroup + 4; ++j)
            if (16 * block[j] > otherNow)
                return false;
        return true;
    };
    const bool sameRun = before.runKey == columnIndex + 4 * rowIndex;
    for (const TalkOffHistory::ToneEnergies& block : sameRun ? before.beforeRun : before.latest)
        if (heldAlone(block, static_cast<std::size_t>(rowIndex), row, 4, column)
            || heldAlone(block, 4 + static_cast<std::size_t>(columnIndex), column, 0, row))
            return false;
    return true;
}

} // namespace

void TalkOffHistory::remember(const std::int32_t* magnitudes, std::int32_t key)
{
    if (key != runKey)
        beforeRun = latest;
    runKey = key;
    for (std::size_t b = Blocks - 1; b > 0; --b)
        latest[b] = latest[b - 1];
    for (std::size_t j = 0; j < 4; ++j) {
        latest[0][j] = ToneEnergy(magnitudes, RowBins[j]);
        latest[0][4 + j] = ToneEnergy(magnitudes, ColumnBins[j]);
    }
}

GuardVerdict CheckTalkOff(const std::int32_t* magnitudes, std::int32_t rowIndex, std::int32_t columnIndex,
                          const TalkOffHistory& before)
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
    if (!NearItsFrequency(magnitudes, row, TheToneBounds.rows[static_cast<std::size_t>(rowIndex)])
        || !NearItsFrequency(magnitudes, column, TheToneBounds.columns[static_cast<std::size_t>(columnIndex)]))
        return GuardVerdict::Frequency;
    if (!BeganTogether(before, ToneEnergy(magnitudes, row), rowIndex, ToneEnergy(magnitudes, column), columnIndex))
        return GuardVerdict::HeldBefore;
    return GuardVerdict::Passed;
}

} // namespace analysis
