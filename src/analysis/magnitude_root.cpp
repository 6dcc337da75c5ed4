#include "analysis/magnitude_root.h"

#include "platform/core/vector_clones.h"

#include <algorithm>
#include <bit>
#include <cmath>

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

std::uint32_t Radicand(std::int32_t v)
{
    const auto square = static_cast<std::uint32_t>(v);
    return v > RootBranchLimit ? square : square * 256u;
}

std::int32_t Magnitude(std::int32_t v, std::uint32_t root)
{
    return static_cast<std::int32_t>(v > RootBranchLimit ? 16 * root : root);
}

// Magnitudes from floor(sqrt(x)). Every radicand is below 2^31, so its root is below 46341:
// the single-precision root of the radicand, truncated, is within one of floor(sqrt(x)) (its
// error is under 0.01), and one step down where it squares to more than x, one up where the
// next root still squares to at most x, give it exactly; branch-free, so that it vectorises.
// The iteration ends on floor(sqrt(x)) except for some x one below a perfect square (r + 1)^2,
// where it stops on r + 1 instead; that is where x - r^2 equals 2r. Marks such squares in
// nextToSquare and returns whether there is any. Zero is one of them, and the commonest (the
// silent bins above a band that was resampled): the iteration ends on 1 there, which is set
// here instead. Checked against the iteration for every v.
KORVALE_VECTOR_CLONES bool FloorRoots(const std::int32_t* squares, std::int32_t* magnitudes, std::uint8_t* nextToSquare,
                                      std::int32_t count)
{
    alignas(32) std::uint32_t radicands[Chunk], roots[Chunk];
    for (std::int32_t k = 0; k < count; ++k) {
        radicands[k] = Radicand(squares[k]);
        const float estimate = std::sqrt(static_cast<float>(static_cast<std::int32_t>(radicands[k])));
        std::uint32_t root = static_cast<std::uint32_t>(static_cast<std::int32_t>(estimate));
        root -= root * root > radicands[k] ? 1u : 0u;
        root += radicands[k] - root * root > 2 * root ? 1u : 0u;
        roots[k] = root;
    }
    std::uint8_t any = 0;
    for (std::int32_t k = 0; k < count; ++k) {
        // Zero's root is the iteration's 1; 0 - 1 (wrapping) is not 2, so it is not marked.
        const std::uint32_t root = roots[k] | (radicands[k] == 0 ? 1u : 0u);
        nextToSquare[k] = radicands[k] - root * root == 2 * root ? 1 : 0;
        any |= nextToSquare[k];
        magnitudes[k] = Magnitude(squares[k], root);
    }
    return any != 0;
}

// The squares just below a perfect square take the iteration's own answer.
void RootsOfChunk(const std::int32_t* squares, std::int32_t* magnitudes, std::int32_t count)
{
    std::uint8_t nextToSquare[Chunk];
    if (!FloorRoots(squares, magnitudes, nextToSquare, count))
        return;
    for (std::int32_t k = 0; k < count; ++k)
        if (nextToSquare[k] != 0)
            magnitudes[k] = MagnitudeRootByIteration(squares[k]);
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
