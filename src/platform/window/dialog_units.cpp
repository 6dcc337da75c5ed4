#include "platform/window/dialog_units.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace platform {

int MulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(value) * numerator;
    const std::int64_t half = std::abs(static_cast<std::int64_t>(denominator)) / 2;
    const bool negative = (product < 0) != (denominator < 0);
    const std::int64_t magnitude = (std::abs(product) + half) / std::abs(static_cast<std::int64_t>(denominator));
    const std::int64_t result = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<std::int64_t>(result, INT_MIN, INT_MAX));
}

BaseUnits BaseUnitsFromAlphabet(int alphabetWidth, int fontHeight)
{
    return {(alphabetWidth / 26 + 1) / 2, fontHeight};
}

Rect DialogRectToPixels(const DialogRect& rect, BaseUnits units)
{
    const int left = MulDiv(rect.x, units.width, 4);
    const int top = MulDiv(rect.y, units.height, 8);
    return {left, top, left + MulDiv(rect.width, units.width, 4), top + MulDiv(rect.height, units.height, 8)};
}

int PointsToPixels(int points, int dotsPerInch) { return MulDiv(points, dotsPerInch, 72); }

} // namespace platform
