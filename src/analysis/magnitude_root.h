// The integer square root that turns a squared modulus v into a magnitude of about 16 * sqrt(v).
#pragma once

#include <cstdint>

namespace analysis {

// The defining iteration. Above 4194304: y = 32, then q = v / y, y = (y + q) >> 1 until
// |y - q| <= 1, giving 16 * y. Otherwise the same on u = 256 * v from y = 512, giving y.
std::int32_t MagnitudeRootByIteration(std::int32_t v);

// The same results for count squares (0 <= v < 2^31), computed mostly without the iteration's
// divisions (see the .cpp for why they agree). The two arrays must not overlap.
void MagnitudeRoots(const std::int32_t* squares, std::int32_t* magnitudes, std::int32_t count);

} // namespace analysis
