// The wider stages of the analyser's transform (half-width 8 or more) with AVX2, sixteen
// butterflies at a time, for processors that have it; the same integers as the portable stage.
#pragma once

#include <cstdint>

namespace analysis {

// Whether this build has the AVX2 stage and the processor can run it.
bool HaveWideStageAvx2();

// One stage of half-width `half` over `points` points, real and imaginary parts apart: groups
// of 2 * half points, group g turning with twiddle pair g. `half` is 8 with points a multiple
// of 32, or a multiple of 16. Only where HaveWideStageAvx2().
void WideStageAvx2(const std::int16_t* twiddles, std::int32_t half, std::int32_t points, std::int16_t* re,
                   std::int16_t* im);

} // namespace analysis
