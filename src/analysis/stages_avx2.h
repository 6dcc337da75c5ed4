// The stages of the analyser's transform with AVX2, sixteen butterflies at a time, for
// processors that have it; the same integers as the portable stages.
#pragma once

#include <cstdint>

namespace analysis {

// Whether this build has the AVX2 stages and the processor can run them. The functions below
// are for such processors only.
bool HaveStagesAvx2();

// One stage of half-width `half` over `points` points, real and imaginary parts apart: groups
// of 2 * half points, group g turning with twiddle pair g. `half` is 8 with points a multiple
// of 32, or a multiple of 16.
void WideStageAvx2(const std::int16_t* twiddles, std::int32_t half, std::int32_t points, std::int16_t* re,
                   std::int16_t* im);

// The stages of half-width 4, 2 and 1 over `points` points, a multiple of 32.
void LastThreeStagesAvx2(const std::int16_t* twiddles, std::int32_t points, std::int16_t* re, std::int16_t* im);

} // namespace analysis
