#include "analysis/block_level.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace analysis {

BlockLevelReading MeasureBlockLevel(const std::int16_t* samples, std::size_t count)
{
    std::int32_t peak = 0;
    std::int64_t sumOfSquares = 0; // at most 2^30 per sample: no overflow below 2^33 samples
    for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t sample = samples[i];
        peak = std::max(peak, std::abs(sample));
        sumOfSquares += static_cast<std::int64_t>(sample) * sample;
    }
    const double meanSquare = count == 0 ? 0.0 : static_cast<double>(sumOfSquares) / static_cast<double>(count);
    return {peak, meanSquare};
}

double PeakDbfs(std::int32_t peak)
{
    if (peak <= 0)
        return -std::numeric_limits<double>::infinity();
    return 20.0 * std::log10(static_cast<double>(peak) / FullScale);
}

double RmsDbfs(double meanSquare)
{
    if (meanSquare <= 0)
        return -std::numeric_limits<double>::infinity();
    return 10.0 * std::log10(meanSquare / (FullScale * FullScale));
}

} // namespace analysis
