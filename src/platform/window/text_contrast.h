// How well a text reads on its background: the contrast ratio of two colours as WCAG 2 defines
// it, from their relative luminance in sRGB, and the colour a backend draws a text in so that it
// reaches at least MinimumTextContrast on the background it lies on. The colours the backends
// choose beside the system's (the alarm's red, Win32's display fields) go through LegibleOn,
// against the background the system's palette gives the control.
#pragma once

#include "platform/core/rgb.h"

namespace platform {

// What every text of the windows reaches on its background (WCAG 2's level AA for text).
inline constexpr double MinimumTextContrast = 4.5;

// The red a value in alarm is drawn in where the background leaves it legible.
inline constexpr Rgb AlarmRed{0xD0, 0x00, 0x00};

// 0 for black to 1 for white.
double RelativeLuminance(Rgb colour);
// From 1 (the same luminance) to 21 (black on white), in either order.
double ContrastRatio(Rgb first, Rgb second);
// `wanted` itself when it reads well enough on the background, else the first colour on the way
// from it to black (or to white, on a dark background) that does.
Rgb LegibleOn(Rgb background, Rgb wanted);

} // namespace platform
