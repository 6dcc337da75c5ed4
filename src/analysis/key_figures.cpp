#include "analysis/key_figures.h"

#include "analysis/block_level.h"
#include "analysis/tone_detector.h"

#include <algorithm>
#include <cmath>

namespace analysis {

namespace {

constexpr std::int32_t BandFirst = 15, BandLast = 39; // the detector's band
constexpr std::int32_t LobeReach = 2;                 // bins each side of a tone's own
constexpr std::int32_t LobeBins = 2 * LobeReach + 1;
constexpr double WindowMeanSquare = 0.54 * 0.54 + 0.46 * 0.46 / 2;
constexpr double FullScaleSineEnergy = 16.0 * 16.0 * FullScale * FullScale * WindowMeanSquare;

double EnergyAt(const std::int32_t* magnitudes, std::int32_t k)
{
    const double magnitude = magnitudes[k];
    return magnitude * magnitude;
}

bool InLobe(std::int32_t k, std::int32_t bin) { return k >= bin - LobeReach && k <= bin + LobeReach; }

double LobeEnergy(const std::int32_t* magnitudes, std::int32_t bin)
{
    double energy = 0;
    for (std::int32_t k = bin - LobeReach; k <= bin + LobeReach; ++k)
        energy += EnergyAt(magnitudes, k);
    return energy;
}

// The mean energy of the band's bins that neither tone's lobe reaches: at least 15 bins, as
// the lobes lie within the band but for a bin or two.
double NoiseEnergyPerBin(const std::int32_t* magnitudes, std::int32_t row, std::int32_t column)
{
    double energy = 0;
    std::int32_t bins = 0;
    for (std::int32_t k = BandFirst; k <= BandLast; ++k) {
        if (InLobe(k, row) || InLobe(k, column))
            continue;
        energy += EnergyAt(magnitudes, k);
        ++bins;
    }
    return energy / bins;
}

double ToneEnergy(const std::int32_t* magnitudes, std::int32_t bin, double noisePerBin)
{
    return std::max(LobeEnergy(magnitudes, bin) - LobeBins * noisePerBin, EnergyAt(magnitudes, bin));
}

double Decibels(double ratio) { return 10.0 * std::log10(ratio); }

} // namespace

KeyFigures MeasureKeyFigures(const std::int32_t* magnitudes, std::int32_t rowIndex, std::int32_t columnIndex)
{
    const std::int32_t row = RowBins[rowIndex], column = ColumnBins[columnIndex];
    const double noise = NoiseEnergyPerBin(magnitudes, row, column);
    const double low = ToneEnergy(magnitudes, row, noise), high = ToneEnergy(magnitudes, column, noise);
    KeyFigures figures;
    figures.lowDbfs = Decibels(low / FullScaleSineEnergy);
    figures.highDbfs = Decibels(high / FullScaleSineEnergy);
    figures.twistDb = figures.highDbfs - figures.lowDbfs;
    figures.snrDb = Decibels((low + high) / (noise * (BandLast - BandFirst + 1)));
    return figures;
}

} // namespace analysis
