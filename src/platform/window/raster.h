// The pixels that drawing operations cover, shared by the device contexts of every backend so
// they agree to the pixel.
#pragma once

#include "platform/window/dialog_units.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace platform {

// The part of a rectangle inside a surface of the given size (empty when they do not meet).
inline Rect ClipRect(const Rect& rect, Size surface)
{
    Rect clipped{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, surface.width),
                 std::min(rect.bottom, surface.height)};
    if (clipped.right < clipped.left)
        clipped.right = clipped.left;
    if (clipped.bottom < clipped.top)
        clipped.bottom = clipped.top;
    return clipped;
}

// Calls plot(x, y) for every pixel of the line from (x0, y0) up to but not including (x1, y1),
// stepping one pixel at a time along the longer axis (Bresenham). Coordinates are widened so
// any int input is defined.
template <typename Plot> void RasterLine(int x0, int y0, int x1, int y1, Plot plot)
{
    const std::int64_t dx = std::abs(static_cast<std::int64_t>(x1) - x0);
    const std::int64_t dy = std::abs(static_cast<std::int64_t>(y1) - y0);
    const int stepX = x1 >= x0 ? 1 : -1;
    const int stepY = y1 >= y0 ? 1 : -1;
    const std::int64_t steps = std::max(dx, dy);
    std::int64_t x = x0;
    std::int64_t y = y0;
    std::int64_t error = (dx >= dy ? dx : dy) / 2;
    for (std::int64_t i = 0; i < steps; ++i) {
        plot(static_cast<int>(x), static_cast<int>(y));
        if (dx >= dy) {
            x += stepX;
            error -= dy;
            if (error < 0) {
                y += stepY;
                error += dx;
            }
        } else {
            y += stepY;
            error -= dx;
            if (error < 0) {
                x += stepX;
                error += dy;
            }
        }
    }
}

// The same line, only the pixels inside a surface of the given size. Horizontal and vertical
// lines are cut to the surface first, so their cost does not grow with how far they reach out.
template <typename Plot> void RasterLineClipped(int x0, int y0, int x1, int y1, Size surface, Plot plot)
{
    const auto inside = [](std::int64_t value, int limit) { return value >= 0 && value < limit; };
    const auto span = [](int from, int to, int limit, auto&& at) {
        // The pixels from `from` towards `to`, `to` excluded, that lie in 0 .. limit - 1.
        const std::int64_t step = to >= from ? 1 : -1;
        std::int64_t first = from;
        std::int64_t last = static_cast<std::int64_t>(to) - step;
        if (from == to)
            return;
        if (step > 0) {
            first = std::max<std::int64_t>(first, 0);
            last = std::min<std::int64_t>(last, limit - 1);
        } else {
            first = std::min<std::int64_t>(first, limit - 1);
            last = std::max<std::int64_t>(last, 0);
        }
        for (std::int64_t v = first; step > 0 ? v <= last : v >= last; v += step)
            at(static_cast<int>(v));
    };
    if (y0 == y1) {
        if (inside(y0, surface.height))
            span(x0, x1, surface.width, [&](int x) { plot(x, y0); });
        return;
    }
    if (x0 == x1) {
        if (inside(x0, surface.width))
            span(y0, y1, surface.height, [&](int y) { plot(x0, y); });
        return;
    }
    RasterLine(x0, y0, x1, y1, [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < surface.width && y < surface.height)
            plot(x, y);
    });
}

} // namespace platform
