// The Kaiser window that the converter's filters are designed with: windowed sincs whose
// stopband lies 80 dB down, far below the noise of any recording; where what is left folds
// back, the analyser's own window leaks more than that from the tones themselves.
#pragma once

#include <cstddef>

namespace platform {

inline constexpr double StopbandDb = 80.0;

// Kaiser's estimate of the taps a filter needs for this transition band (its width over the
// rate the filter runs at).
double KaiserLength(double transition);

// The window at `offset` from the centre of a window that reaches to `edge` (zero there).
double KaiserWindow(double offset, double edge);

} // namespace platform
