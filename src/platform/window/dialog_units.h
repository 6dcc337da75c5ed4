// Dialog units to pixels, as dialogs are laid out from the base units of their font.
#pragma once

#include "platform/window/dialog_template.h"

#include <cstdint>

namespace platform {

// A rectangle in pixels; right and bottom lie just outside it.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// The dialog font's average character width and its height, in pixels.
struct BaseUnits {
    int width = 0;
    int height = 0;
    bool operator==(const BaseUnits&) const = default;
};

// The base units of the font the headless window lays out with (and that WenQuanYi Micro Hei at
// 8 points gives at 96 dpi).
inline constexpr BaseUnits DefaultBaseUnits{6, 13};

// value * numerator / denominator rounded half away from zero, with a 64-bit intermediate;
// the result saturates at the int range, and a zero denominator gives -1.
int MulDiv(int value, int numerator, int denominator);

// From the width in pixels of the 52 letters "A".."Z" "a".."z" and the font's height:
// base width = (width / 26 + 1) / 2.
BaseUnits BaseUnitsFromAlphabet(int alphabetWidth, int fontHeight);

// x and width scale by base width / 4, y and height by base height / 8, each rounded on its own.
Rect DialogRectToPixels(const DialogRect& rect, BaseUnits units);

// A point size as a pixel height at the given resolution, rounded as fonts are requested.
int PointsToPixels(int points, int dotsPerInch);

} // namespace platform
