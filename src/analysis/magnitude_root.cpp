#include "analysis/magnitude_root.h"

#include "analysis/vector_clones.h"

#include <algorithm>
#include <bit>

namespace analysis {

namespace {

constexpr std::int32_t RootBranchLimit = 4194304;
constexpr std::int32_t Chunk = 128;
constexpr std::int32_t Lanes = 16; // roots worked out together; Chunk is a multiple

std::int32_t Iterate(std::int32_t value, std::int32_t y)
{
    std::int32_t q = 0;
    do {
        q = value / y;
        y = (y + q) >> 1;
    } while (y - q > 1 || q - y > 1);
    return y;
}

std::uint32_t Radicand(std::int32_t v)
{
    const auto square = static_cast<std::uint32_t>(v);
    return v > RootBranchLimit ? square : square * 256u;
}

std::int32_t Magnitude(std::int32_t v, std::uint32_t root)
{
    return static_cast<std::int32_t>(v > RootBranchLimit ? 16 * root : root);
}

// floor(sqrt(x)) of Lanes radicands at once, digit by digit and without branches so that it
// vectorises. The digits start at the highest power of four that any of them reaches: above
// it every trial exceeds every remainder and leaves the roots at 0, so quiet bins take fewer
// steps and the roots are those of a start at 2^30.
inline void FloorRootsOfLanes(std::uint32_t* rest, std::uint32_t* roots)
{
    std::uint32_t reached = 0;
    for (std::int32_t k = 0; k < Lanes; ++k)
        reached |= rest[k];
    if (reached == 0)
        return;
    for (std::uint32_t bit = 1u << ((std::bit_width(reached) - 1) & ~1); bit != 0; bit >>= 2)
#pragma GCC unroll 1 // kept a loop, which vectorises, rather than sixteen statements, which do not
        for (std::int32_t k = 0; k < Lanes; ++k) {
            const std::uint32_t trial = roots[k] + bit;
            // Remainders and trials stay below 2^31, where the signed comparison (one vector
            // instruction, where the unsigned one takes two) gives the same.
            const std::uint32_t take = static_cast<std::int32_t>(trial) > static_cast<std::int32_t>(rest[k]) ? 0u : ~0u;
            rest[k] -= trial & take;
            roots[k] = (roots[k] >> 1) + (bit & take);
        }
}

// Magnitudes from floor(sqrt(x)). The iteration ends on floor(sqrt(x)) except for some x one
// below a perfect square (r + 1)^2, where it stops on r + 1 instead; that is where the
// remainder x - r^2 equals 2r. Returns whether any square is such a case. Checked against the
// iteration for every v.
KORVALE_VECTOR_CLONES bool FloorRoots(const std::int32_t* squares, std::int32_t* magnitudes, std::int32_t count)
{
    alignas(32) std::uint32_t rest[Chunk], roots[Chunk];
    const std::int32_t padded = (count + Lanes - 1) / Lanes * Lanes;
    for (std::int32_t k = 0; k < padded; ++k) {
        rest[k] = k < count ? Radicand(squares[k]) : 0;
        roots[k] = 0;
    }
    for (std::int32_t start = 0; start < padded; start += Lanes)
        FloorRootsOfLanes(rest + start, roots + start);
    std::uint32_t nextToSquare = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        nextToSquare |= rest[k] == 2 * roots[k] ? 1u : 0u;
        magnitudes[k] = Magnitude(squares[k], roots[k]);
    }
    return nextToSquare != 0;
}

// The rare squares just below a perfect square take the iteration's own answer.
void IterateNextToSquares(const std::int32_t* squares, std::int32_t* magnitudes, std::int32_t count)
{
    for (std::int32_t k = 0; k < count; ++k) {
        const std::uint32_t radicand = Radicand(squares[k]);
        const std::uint32_t root = squares[k] > RootBranchLimit ? static_cast<std::uint32_t>(magnitudes[k]) / 16
                                                                : static_cast<std::uint32_t>(magnitudes[k]);
        if ((root + 1) * (root + 1) == radicand + 1) // root < 46341: no wrap
            magnitudes[k] = Magnitude(squares[k], static_cast<std::uint32_t>(Iterate(
                                                      static_cast<std::int32_t>(radicand), squares[k] > RootBranchLimit ? 32 : 512)));
    }
}

void RootsOfChunk(const std::int32_t* squares, std::int32_t* magnitudes, std::int32_t count)
{
    if (FloorRoots(squares, magnitudes, count))
        IterateNextToSquares(squares, magnitudes, count);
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
