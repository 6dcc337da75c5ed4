#include "analysis/magnitude_root.h"

#include "analysis/vector_clones.h"

#include <algorithm>

namespace analysis {

namespace {

constexpr std::int32_t RootBranchLimit = 4194304;
constexpr std::int32_t Chunk = 128;

std::int32_t Iterate(std::int32_t value, std::int32_t y)
{
    std::int32_t q = 0;
    do {
        q = value / y;
        y = (y + q) >> 1;
    } while (y - q > 1 || q - y > 1);
    return y;
}

// floor(sqrt(x)) for every x, digit by digit, without branches so that it vectorises.
KORVALE_VECTOR_CLONES void IntegerSqrts(const std::uint32_t* x, std::uint32_t* roots, std::int32_t count)
{
    std::uint32_t rest[Chunk];
    for (std::int32_t k = 0; k < count; ++k) {
        rest[k] = x[k];
        roots[k] = 0;
    }
    for (std::uint32_t bit = 1u << 30; bit != 0; bit >>= 2)
        for (std::int32_t k = 0; k < count; ++k) {
            const std::uint32_t trial = roots[k] + bit;
            const std::uint32_t take = rest[k] >= trial ? ~0u : 0u;
            rest[k] -= trial & take;
            roots[k] = (roots[k] >> 1) + (bit & take);
        }
}

// The iteration ends on floor(sqrt(x)) except for some x one below a perfect square m * m,
// where it stops on m instead. So floor(sqrt(x)) is the answer unless x + 1 is a square, and
// for those rare x the iteration itself is run. Checked against the iteration for every v.
void RootsOfChunk(const std::int32_t* squares, std::int32_t* magnitudes, std::int32_t count)
{
    std::uint32_t radicands[Chunk] = {}, roots[Chunk] = {};
    for (std::int32_t k = 0; k < count; ++k) {
        const auto v = static_cast<std::uint32_t>(squares[k]);
        radicands[k] = squares[k] > RootBranchLimit ? v : v * 256u;
    }
    IntegerSqrts(radicands, roots, count);
    for (std::int32_t k = 0; k < count; ++k)
        if ((roots[k] + 1) * (roots[k] + 1) == radicands[k] + 1) // roots < 46341: no wrap
            roots[k] = static_cast<std::uint32_t>(
                Iterate(static_cast<std::int32_t>(radicands[k]), squares[k] > RootBranchLimit ? 32 : 512));
    for (std::int32_t k = 0; k < count; ++k)
        magnitudes[k] = static_cast<std::int32_t>(squares[k] > RootBranchLimit ? 16 * roots[k] : roots[k]);
}

} // namespace

std::int32_t MagnitudeRootByIteration(std::int32_t v)
{
    if (v > RootBranchLimit)
        return 16 * Iterate(v, 32);
    return Iterate(256 * v, 512);
}

void MagnitudeRoots(const std::int32_t* squares, std::int32_t* magnitudes, std::int32_t count)
{
    for (std::int32_t start = 0; start < count; start += Chunk)
        RootsOfChunk(squares + start, magnitudes + start, std::min(Chunk, count - start));
}

} // namespace analysis
