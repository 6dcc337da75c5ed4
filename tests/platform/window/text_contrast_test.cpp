#include "platform/window/text_contrast.h"

#include <gtest/gtest.h>

namespace {

using platform::ContrastRatio;
using platform::LegibleOn;
using platform::MinimumTextContrast;
using platform::Rgb;

constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};
constexpr Rgb ClassicFace{192, 192, 192}; // Wine's dialog face
constexpr Rgb ClassicGrayText{128, 128, 128};
constexpr Rgb QtWindow{239, 239, 239};

TEST(TextContrast, RatiosAreWcagsWhicheverColourComesFirst)
{
    struct Case {
        Rgb first;
        Rgb second;
        double ratio;
    };
    const Case cases[] = {
        {Black, White, 21.0},
        {White, White, 1.0},
        {ClassicGrayText, ClassicFace, 2.17}, // grey text on the classic face: far too faint
        {Rgb{109, 109, 109}, Rgb{240, 240, 240}, 4.54},
        {Rgb{109, 109, 109}, QtWindow, 4.50},
        {Rgb{0, 0, 255}, White, 8.59},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.first, c.second), c.ratio, 0.005);
        EXPECT_DOUBLE_EQ(ContrastRatio(c.first, c.second), ContrastRatio(c.second, c.first));
    }
}

// A colour that reads well stays as it is; one that does not moves towards black on a light
// background and towards white on a dark one, no further than it must, keeping its hue.
TEST(TextContrast, LegibleOnReachesTheMinimumWithTheNearestColour)
{
    struct Case {
        Rgb background;
        Rgb wanted;
        bool kept;
    };
    const Case cases[] = {
        {White, platform::AlarmRed, true},
        {QtWindow, platform::AlarmRed, true},
        {ClassicFace, platform::AlarmRed, false},
        {ClassicFace, ClassicGrayText, false},
        {Rgb{240, 240, 240}, Rgb{109, 109, 109}, true},
        {Rgb{0, 0, 128}, Rgb{100, 100, 100}, false}, // a dark selection: lighter
        {Black, platform::AlarmRed, false},
    };
    for (const Case& c : cases) {
        const Rgb legible = LegibleOn(c.background, c.wanted);
        EXPECT_GE(ContrastRatio(legible, c.background), MinimumTextContrast);
        EXPECT_EQ(legible == c.wanted, c.kept);
        if (!c.kept) {
            // Half as far from the wanted colour would not have done.
            const auto halfway = [](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>((a + b) / 2); };
            const Rgb nearer{halfway(c.wanted.red, legible.red), halfway(c.wanted.green, legible.green),
                             halfway(c.wanted.blue, legible.blue)};
            EXPECT_LT(ContrastRatio(nearer, c.background), MinimumTextContrast);
        }
        if (c.wanted.green == 0 && c.wanted.blue == 0 && c.background == ClassicFace) {
            EXPECT_GE(legible.red, 0x90); // still red, as IsAlarmRed sees it
        }
    }
}

} // namespace
