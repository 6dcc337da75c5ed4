// A colour of 8 bits a channel in sRGB, as the windows' texts and the charts draw them.
#pragma once

#include <cstdint>

namespace platform {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

} // namespace platform
