// The polyphase resampler: how many samples come out, that neither how the input is cut nor
// how little room each call has changes them, that the band it keeps comes out unchanged and
// undelayed at the new rate, with no images of it, and that what would fold onto it is taken out.
#include "platform/audio/recording/polyphase_resampler.h"

#include "support/sine_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using platform::PolyphaseResampler;

namespace {

constexpr double KeptHz = 4800.0;

// All of `input` through a fresh resampler, `piece` samples at a time into `room` at a time,
// and then what it still holds.
std::vector<float> Resample(std::uint32_t from, std::uint32_t to, const std::vector<float>& input, std::size_t piece,
                            std::size_t room, double keptHz = KeptHz)
{
    const std::unique_ptr<PolyphaseResampler> resampler = PolyphaseResampler::create(from, to, keptHz);
    std::vector<float> out, chunk(room);
    std::size_t used = 0, made = 0;
    std::string error;
    for (std::size_t at = 0; at < input.size(); at += used) {
        const std::size_t count = std::min(piece, input.size() - at);
        EXPECT_TRUE(resampler->process(input.data() + at, count, used, chunk.data(), room, made, error));
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(made));
    }
    do {
        EXPECT_TRUE(resampler->process(nullptr, 0, used, chunk.data(), room, made, error));
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(made));
    } while (made > 0);
    return out;
}

TEST(PolyphaseResampler, ConvertsRatesInRatiosOfSmallTermsOnly)
{
    for (const std::uint32_t rate : {8000u, 12000u, 16000u, 22000u, 33075u})
        EXPECT_TRUE(PolyphaseResampler::converts(rate, 11025)) << rate;
    for (const std::uint32_t rate : {7999u, 22028u, 0u}) {
        EXPECT_FALSE(PolyphaseResampler::converts(rate, 11025)) << rate;
        EXPECT_EQ(PolyphaseResampler::create(rate, 11025, KeptHz), nullptr) << rate;
    }
}

TEST(PolyphaseResampler, GivesTheOutputsOfTheInputsTimeHoweverItIsCut)
{
    // 33075 Hz is a cycle of one output for three inputs: shorter than the eight outputs added
    // up side by side.
    for (const std::uint32_t from : {8000u, 12000u, 33075u}) {
        for (const std::size_t length : {0u, 1u, 2u, 3u, 319u, 320u, 1001u, 4096u}) {
            std::vector<float> input(length);
            for (std::size_t n = 0; n < length; ++n)
                input[n] = static_cast<float>((n * 7919) % 200) / 100.0f - 1.0f;
            const std::vector<float> whole = Resample(from, 11025, input, std::max<std::size_t>(length, 1), 8192);
            EXPECT_EQ(whole.size(), (length * 11025 + from - 1) / from) << from << " Hz, " << length;
            for (const std::size_t piece : {1u, 7u, 500u})
                for (const std::size_t room : {1u, 13u, 8192u})
                    EXPECT_EQ(Resample(from, 11025, input, piece, room), whole)
                        << from << " Hz, " << length << " in pieces of " << piece << " into " << room;
        }
    }
}

struct Conversion {
    std::uint32_t from;
    std::vector<double> passed;  // Hz
    std::vector<double> stopped; // would fold onto the kept band
    double kept = KeptHz;
};

void PrintTo(const Conversion& conversion, std::ostream* out)
{
    *out << conversion.from << " Hz, kept to " << conversion.kept << " Hz";
}

class PolyphaseBands : public testing::TestWithParam<Conversion> {};

TEST_P(PolyphaseBands, KeepTheirBandUndelayedWithoutImagesAndTakeOutWhatWouldFoldIntoIt)
{
    const Conversion conversion = GetParam();
    const std::size_t length = 20000, edge = 500; // outputs this far from either end are settled
    for (const double hz : conversion.passed) {
        const std::vector<float> out =
            Resample(conversion.from, 11025, Sine(hz, conversion.from, length), 1024, 4096, conversion.kept);
        // Within 0.01 dB, in phase, and images at least 60 dB down.
        EXPECT_LT(WorstDeviationFromSine(out, hz, 11025, edge), 0.5 * 1e-3) << hz << " Hz";
    }
    for (const double hz : conversion.stopped) {
        const std::vector<float> out =
            Resample(conversion.from, 11025, Sine(hz, conversion.from, length), 1024, 4096, conversion.kept);
        EXPECT_LT(PeakDb(out, edge), -75.0) << hz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PolyphaseBands,
    testing::Values(
        // Up: the tones and most of what 8000 Hz carries, whose images above 4800 Hz are taken out.
        Conversion{8000, {697, 941, 1209, 1633, 2500, 3150}, {}},
        // Down by a little, after the halvings of 48000 Hz: nothing at 12000 Hz folds onto 0 to 4410 Hz.
        Conversion{12000, {697, 1633, 3000, 4400}, {}},
        // Down by more: 6615 Hz and up fold onto the kept band.
        Conversion{16000, {697, 1633, 4400}, {6700, 7200, 7900}},
        // The short kernels of the DTMF band alone, as the block converter takes them: every tone,
        // and the band's edge, flat and without images, at each rate that reaches them.
        Conversion{8000, {697, 770, 852, 941, 1209, 1336, 1477, 1633, 3000}, {}, 3000},
        Conversion{12000, {697, 941, 1209, 1633, 3000}, {}, 3000},
        // Down from 33075 Hz (by 1/3) the band's fold-backs from 8025 Hz on are taken out.
        Conversion{33075, {697, 1633, 3000}, {8100, 9100, 10000, 12000}, 3000}),
    [](const testing::TestParamInfo<Conversion>& rate) {
        const std::string name = std::to_string(rate.param.from) + "Hz";
        return rate.param.kept == KeptHz ? name
                                         : name + "_kept" + std::to_string(static_cast<int>(rate.param.kept)) + "Hz";
    });

} // namespace
