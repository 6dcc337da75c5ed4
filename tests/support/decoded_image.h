// A PNG as the tests read it back: its size and the colour of each pixel, from whichever
// reader the test has (Qt's on Linux, GDI+ on Windows).
#pragma once

#include "platform/image/image_canvas.h"

#include <cstddef>
#include <vector>

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<platform::Rgb> pixels; // row by row from the top left

    bool empty() const { return width <= 0 || height <= 0; }
    platform::Rgb at(int x, int y) const
    {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};
