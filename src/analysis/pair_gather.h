// Moves pairs of 16-bit values (a complex point, a twiddle pair) into the order of an offset
// table, as the analyser needs to bring its points and twiddles from bit-reversed into bin order.
#pragma once

#include <cstdint>

namespace analysis {

// out[2k] and out[2k + 1] become pairs[offsets[k]] and pairs[offsets[k] + 1] for k < count.
// Every offset is even and at least 0; out must not overlap pairs.
void GatherPairs(const std::int16_t* pairs, const std::int16_t* offsets, std::int32_t count, std::int16_t* out);

// The ways GatherPairs has of doing it, each usable where it is available, for the tests to
// hold against one another.
enum class GatherWay { Portable, Avx2 };
bool HasGatherWay(GatherWay way);
void GatherPairsBy(GatherWay way, const std::int16_t* pairs, const std::int16_t* offsets, std::int32_t count,
                   std::int16_t* out);

} // namespace analysis
