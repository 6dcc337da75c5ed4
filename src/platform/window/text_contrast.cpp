#include "platform/window/text_contrast.h"

#include <cmath>

namespace platform {

namespace {

double LinearChannel(std::uint8_t value)
{
    const double encoded = value / 255.0;
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// The luminance at which black and white read equally well: sqrt(1.05 * 0.05) - 0.05.
constexpr double EvenLuminance = 0.1791;

constexpr int MixSteps = 64;

std::uint8_t MixChannel(std::uint8_t from, std::uint8_t to, int step)
{
    return static_cast<std::uint8_t>((from * (MixSteps - step) + to * step) / MixSteps);
}

} // namespace

double RelativeLuminance(Rgb colour)
{
    return 0.2126 * LinearChannel(colour.red) + 0.7152 * LinearChannel(colour.green)
        + 0.0722 * LinearChannel(colour.blue);
}

double ContrastRatio(Rgb first, Rgb second)
{
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    return (std::fmax(a, b) + 0.05) / (std::fmin(a, b) + 0.05);
}

Rgb LegibleOn(Rgb background, Rgb wanted)
{
    const Rgb end = RelativeLuminance(background) >= EvenLuminance ? Rgb{} : Rgb{0xFF, 0xFF, 0xFF};
    for (int step = 0; step < MixSteps; ++step) {
        const Rgb mixed{MixChannel(wanted.red, end.red, step), MixChannel(wanted.green, end.green, step),
                        MixChannel(wanted.blue, end.blue, step)};
        if (ContrastRatio(mixed, background) >= MinimumTextContrast)
            return mixed;
    }
    return end;
}

} // namespace platform
