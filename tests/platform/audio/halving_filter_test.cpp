// The half-band decimator: how many samples come out, that it does not care how the input is
// cut into pieces, that the band it keeps passes unchanged and undelayed, and that what would
// fold back into it is taken out.
#include "platform/audio/recording/halving_filter.h"

#include "support/sine_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

using platform::HalvingFilter;

namespace {

// All of `input` through a fresh filter, `piece` samples at a time.
std::vector<float> Halve(std::uint32_t rate, double passband, const std::vector<float>& input, std::size_t piece)
{
    HalvingFilter filter(rate, passband);
    std::vector<float> out;
    for (std::size_t at = 0;; at += piece) {
        const std::size_t count = std::min(piece, input.size() - at);
        const bool last = at + count == input.size();
        const std::span<const float> halved = filter.halve(input.data() + at, count, last);
        out.insert(out.end(), halved.begin(), halved.end());
        if (last)
            return out;
    }
}

TEST(HalvingFilter, HalfAsManyRoundedUpHoweverTheInputIsCut)
{
    for (const std::size_t length : {0u, 1u, 2u, 3u, 64u, 1001u, 4096u}) {
        std::vector<float> input(length);
        for (std::size_t n = 0; n < length; ++n)
            input[n] = static_cast<float>((n * 7919) % 200) / 100.0f - 1.0f;
        const std::vector<float> whole = Halve(44100, 6025, input, std::max<std::size_t>(length, 1));
        EXPECT_EQ(whole.size(), (length + 1) / 2) << length;
        for (const std::size_t piece : {1u, 2u, 7u, 500u})
            EXPECT_EQ(Halve(44100, 6025, input, piece), whole) << length << " in pieces of " << piece;
    }
}

struct Band {
    std::uint32_t rate;
    double passband;
    std::vector<double> passed; // Hz
    std::vector<double> stopped;
};

void PrintTo(const Band& band, std::ostream* out) { *out << band.rate << " Hz, flat to " << band.passband << " Hz"; }

class HalvingBands : public testing::TestWithParam<Band> {};

TEST_P(HalvingBands, KeepTheirBandUndelayedAndTakeOutWhatWouldFoldIntoIt)
{
    const Band band = GetParam();
    const std::size_t length = 20000, edge = 500; // outputs this far from either end are settled
    for (const double hz : band.passed) {
        const std::vector<float> out = Halve(band.rate, band.passband, Sine(hz, band.rate, length), 1024);
        // Within 0.01 dB, in phase.
        EXPECT_LT(WorstDeviationFromSine(out, hz, band.rate / 2.0, edge), 0.5 * 1e-3) << hz << " Hz";
    }
    for (const double hz : band.stopped) {
        const std::vector<float> out = Halve(band.rate, band.passband, Sine(hz, band.rate, length), 1024);
        EXPECT_LT(PeakDb(out, edge), -75.0) << hz << " Hz";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stages, HalvingBands,
    testing::Values(
        // The last halving to the capture rate keeps the tones and what the analyser shows above them.
        Band{22050, 4800, {697, 941, 1209, 1633, 3000, 4700}, {6300, 8000, 9400, 10400, 11000}},
        // An earlier one keeps more, and stops what would fold onto what the next one keeps.
        Band{44100, 6025, {697, 1633, 4800, 5900}, {16100, 18000, 21000}}),
    [](const testing::TestParamInfo<Band>& stage) { return std::to_string(stage.param.rate) + "Hz"; });

} // namespace
