#include "analysis/magnitude_root.h"

namespace analysis {

namespace {

constexpr std::int32_t RootBranchLimit = 4194304;

std::int32_t Iterate(std::int32_t value, std::int32_t y)
{
    std::int32_t q = 0;
    do {
        q = value / y;
        y = (y + q) >> 1;
    } while (y - q > 1 || q - y > 1);
    return y;
}

// The iteration ends on floor(sqrt(x)) except for some x one below a perfect square m * m,
// where it stops on m instead. So floor(sqrt(x)) is the answer unless x + 1 is a square, and
// for those rare x the iteration itself is run. Checked against the iteration for every v.
std::int32_t RootOrIterate(std::uint32_t x, std::int32_t start)
{
    const std::uint32_t root = IntegerSqrt(x);
    const std::uint64_t next = root + 1u;
    if (next * next == static_cast<std::uint64_t>(x) + 1u)
        return Iterate(static_cast<std::int32_t>(x), start);
    return static_cast<std::int32_t>(root);
}

} // namespace

std::uint32_t IntegerSqrt(std::uint32_t x)
{
    std::uint32_t root = 0;
    for (std::uint32_t bit = 1u << 30; bit != 0; bit >>= 2) {
        const std::uint32_t trial = root + bit;
        const std::uint32_t take = x >= trial ? ~0u : 0u;
        x -= trial & take;
        root = (root >> 1) + (bit & take);
    }
    return root;
}

std::int32_t MagnitudeRootByIteration(std::int32_t v)
{
    if (v > RootBranchLimit)
        return 16 * Iterate(v, 32);
    return Iterate(256 * v, 512);
}

std::int32_t MagnitudeRoot(std::int32_t v)
{
    if (v > RootBranchLimit)
        return 16 * RootOrIterate(static_cast<std::uint32_t>(v), 32);
    return RootOrIterate(static_cast<std::uint32_t>(v) * 256u, 512);
}

} // namespace analysis
