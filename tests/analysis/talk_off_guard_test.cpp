// The talk-off guard on constructed spectra (each check failing a candidate alone, and the edges
// of its threshold) and on analysed blocks of real pairs, speech-like combs, chords and
// instrument notes.
#include "analysis/talk_off_guard.h"

#include "analysis/spectrum_analyser.h"
#include "analysis/tone_detector.h"
#include "context/decoder_context.h"
#include "platform/window/headless_window.h"
#include "support/tone_signals.h"
#include "telemetry/line_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using namespace analysis;

namespace {

using Spectrum = std::array<std::int32_t, BinCount>;

constexpr std::int32_t Row = 0, Column = 0; // key 1: bins 16 and 28
// Check and Floor are built on these two bins, so a case that uses them must start from Pair()
// with its default arguments.
constexpr std::int32_t R = RowBins[Row], C = ColumnBins[Column];

// Silence with a pair: each tone 10000 with neighbours of 4000, as a Hamming main lobe.
Spectrum Pair(std::int32_t row = Row, std::int32_t column = Column)
{
    // The floor is 1 rather than 0. Each tone holds 10000^2 + 2 * 4000^2 = 132,000,000 of energy
    // against 1 for a floor bin, so the pair owns nearly the whole spectrum.
    Spectrum m;
    m.fill(1);
    for (const std::int32_t bin : {RowBins[row], ColumnBins[column]}) {
        m[bin] = 10000;
        m[bin - 1] = m[bin + 1] = 4000;
    }
    return m;
}

// Every bin but the tones and their neighbours set to `value`.
void Floor(Spectrum& m, std::int32_t value)
{
    // The six bins of the pair stay as they were, so only the share of the total energy moves. A
    // value up to 5000 stays within both peak limits; a higher one would bring other verdicts into
    // play.
    for (std::int32_t k = 0; k < BinCount; ++k)
        if (std::abs(k - R) > 1 && std::abs(k - C) > 1)
            m[k] = value;
}

// Value-initialised, like the history KeysHeard starts from, so these verdicts rest on the one
// spectrum given and not on blocks before it.
const TalkOffHistory SilenceBefore{};

GuardVerdict Check(const Spectrum& m) { return CheckTalkOff(m.data(), Row, Column, SilenceBefore); }

TEST(TalkOffGuard, PassesAPairOverSilenceForEveryKey)
{
    // All sixteen combinations run, because a fault in one row or column entry would not show with
    // key 1 alone. A failure prints row and column as two digits.
    for (std::int32_t row = 0; row < 4; ++row)
        for (std::int32_t column = 0; column < 4; ++column)
            EXPECT_EQ(CheckTalkOff(Pair(row, column).data(), row, column, SilenceBefore), GuardVerdict::Passed)
                << row << column;
}

// Pair() passes untouched, so the one change a case makes is what turns the verdict.
TEST(TalkOffGuard, EachCheckFailsACandidateOnItsOwn)
{
    struct Case {
        const char* what;
        std::function<void(Spectrum&)> change;
        GuardVerdict verdict;
    };
    // The levels are picked to cross one limit each. 7500 is above the group limit of about 7071
    // (10000 / sqrt(2)), and 5100 is just above the limit of 5000 for other bins. Since 5100 is
    // below 7071, the OtherPeak cases also show that their bins are held to the stricter limit.
    // For twist, scaling a tone by 0.3 leaves 0.09 of its energy, a ratio of 11.1 or 10.5 dB.
    const Case cases[] = {
        {"a broadband floor of 3000: the tones hold 20 %", [](Spectrum& m) { Floor(m, 3000); },
         GuardVerdict::EnergyShare},
        {"column tone 10.5 dB down", [](Spectrum& m) { m[C] = 3000, m[C - 1] = m[C + 1] = 1200; }, GuardVerdict::Twist},
        {"row tone 10.5 dB down", [](Spectrum& m) { m[R] = 3000, m[R - 1] = m[R + 1] = 1200; }, GuardVerdict::Twist},
        {"a bin two below the row tone at -2.5 dB", [](Spectrum& m) { m[R - 2] = 7500; }, GuardVerdict::GroupPeak},
        {"the next row bin at -2.5 dB", [](Spectrum& m) { m[RowBins[1]] = 7500; }, GuardVerdict::GroupPeak},
        {"a bin two above the column tone at -2.5 dB", [](Spectrum& m) { m[C + 2] = 7500; }, GuardVerdict::GroupPeak},
        {"the column band's last bin at -2.5 dB", [](Spectrum& m) { m[41] = 7500; }, GuardVerdict::GroupPeak},
        {"a note at bin 60, -5.8 dB", [](Spectrum& m) { m[60] = 5100; }, GuardVerdict::OtherPeak},
        {"a fundamental at bin 2", [](Spectrum& m) { m[2] = 5100; }, GuardVerdict::OtherPeak},
        {"a bin between the groups", [](Spectrum& m) { m[R + 3] = 5100; }, GuardVerdict::OtherPeak},
        {"the last bin", [](Spectrum& m) { m[BinCount - 1] = 5100; }, GuardVerdict::OtherPeak},
    };
    for (const Case& c : cases) {
        // A fresh pair for each case, since the change edits the spectrum in place and would
        // otherwise carry over into the next case.
        Spectrum m = Pair();
        c.change(m);
        EXPECT_EQ(Check(m), c.verdict) << c.what;
    }
}

TEST(TalkOffGuard, ThresholdsHoldAtTheirEdges)
{
    struct Case {
        const char* what;
        std::function<void(Spectrum&)> change;
        GuardVerdict verdict;
    };
    // Row tone energy 100 + 316^2 + 64 = 100020, column tone 1 + 100^2 + 1 = 10002: 10 dB exactly.
    const auto twistOfTen = [](Spectrum& m) {
        // 317 in place of 316 is the smallest step a whole magnitude allows: the row energy
        // becomes 100653, more than ten times 10002. The floor bins at 1 stay far below half of
        // the column tone's 100, so no peak check interferes.
        m[R - 1] = 10, m[R] = 316, m[R + 1] = 8;
        m[C - 1] = 1, m[C] = 100, m[C + 1] = 1;
    };
    // The cases come in pairs on either side of a limit, and a value exactly on it passes. 7071^2
    // = 49,999,041 is under half of 10000^2 and 7072^2 = 50,013,184 is over it. Both floors, 2200
    // and 2330, lie below the 5000 allowed to other bins, so the energy share alone decides, and
    // its limit must lie between 29 % and 31 %.
    const Case cases[] = {
        {"twist of exactly 10 dB", twistOfTen, GuardVerdict::Passed},
        {"twist just over 10 dB", [&](Spectrum& m) { twistOfTen(m), m[R] = 317; }, GuardVerdict::Twist},
        {"group bin at 1/sqrt(2) of the tone, rounded down", [](Spectrum& m) { m[R + 2] = 7071; },
         GuardVerdict::Passed},
        {"group bin at 1/sqrt(2) of the tone, rounded up", [](Spectrum& m) { m[R + 2] = 7072; },
         GuardVerdict::GroupPeak},
        {"other bin at half the weaker tone", [](Spectrum& m) { m[80] = 5000; }, GuardVerdict::Passed},
        {"other bin just over half the weaker tone", [](Spectrum& m) { m[80] = 5001; }, GuardVerdict::OtherPeak},
        {"a floor leaving the tones 31 %", [](Spectrum& m) { Floor(m, 2200); }, GuardVerdict::Passed},
        {"a floor leaving the tones 29 %", [](Spectrum& m) { Floor(m, 2330); }, GuardVerdict::EnergyShare},
    };
    for (const Case& c : cases) {
        Spectrum m = Pair();
        c.change(m);
        EXPECT_EQ(Check(m), c.verdict) << c.what;
    }
}

TEST(TalkOffGuard, IgnoresTheDcBins)
{
    Spectrum m = Pair();
    // Each of these bins holds 4.9 * 10^11 of energy against 2.64 * 10^8 for the pair, so the
    // block passes only if both are left out of the total and of the peak search. Bin 2 does
    // count, as the case of a fundamental there shows.
    m[0] = m[1] = 700000; // a steady offset near full scale
    EXPECT_EQ(Check(m), GuardVerdict::Passed);
}

TEST(TalkOffGuard, LargestMagnitudesEverywhereStayDefined)
{
    Spectrum m;
    // One square is about 5.5 * 10^11, far beyond 32 bits, so the guard has to sum energies in a
    // wider type. In a flat spectrum every neighbour also breaks the peak limits; the expected
    // EnergyShare therefore fixes that the share is judged before the peaks.
    m.fill(741456); // 16 * sqrt(2^31): above anything AnalyseBlock gives
    for (std::int32_t row = 0; row < 4; ++row)
        for (std::int32_t column = 0; column < 4; ++column)
            EXPECT_EQ(CheckTalkOff(m.data(), row, column, SilenceBefore), GuardVerdict::EnergyShare);
}

// Puts real samples through the analyser before the guard, so that leakage between bins and tones
// lying off a bin's centre take part in the verdict.
class AnalysedGuardTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but GoogleTest still calls TearDown, so
    // ReleaseAnalyser also runs after a failed start.
    void SetUp() override { ASSERT_EQ(InitAnalyser(analyser, BlockSize), 1); }
    void TearDown() override { ReleaseAnalyser(analyser); }

    // The verdict on the block's magnitudes for the candidate of `key`.
    GuardVerdict CheckBlock(const std::int16_t* samples, char key)
    {
        // The analyser gets a copy, which leaves the caller's samples untouched. `samples` must
        // hold at least BlockSize values.
        std::int16_t block[BlockSize];
        std::copy_n(samples, BlockSize, block);
        Spectrum m{};
        AnalyseBlock(analyser, block, m.data());
        // The layout is stored row by row, four keys to a row: '5' is at index 5, giving row 1 and
        // column 1. `key` must occur in the layout, or the index means nothing.
        const std::int32_t at = static_cast<std::int32_t>(std::string_view(KeypadLayout).find(key));
        return CheckTalkOff(m.data(), at / 4, at % 4, SilenceBefore);
    }

    // A block of the sum of sines, each (hertz, amplitude).
    GuardVerdict CheckSines(const std::vector<std::pair<double, double>>& sines, char key)
    {
        std::int16_t block[BlockSize];
        for (std::int32_t i = 0; i < BlockSize; ++i) {
            double value = 0;
            for (const auto& [hz, amplitude] : sines)
                value += amplitude * std::sin(2 * 3.141592653589793 * hz * i / 11025.0 + 0.3);
            // Nothing clamps the sum, so the amplitudes of a case must add up to no more than
            // 32767. The voice below comes closest, with at most about 21,600.
            block[i] = static_cast<std::int16_t>(std::lround(value));
        }
        return CheckBlock(block, key);
    }

    SpectrumAnalyser analyser;
};

TEST_F(AnalysedGuardTest, PassesEveryKeySentWithinTolerance)
{
    // 1.5 % either way is the deviation a sender's tones must be allowed, which keeps the guard's
    // frequency check from being made too tight.
    for (const double deviation : {0.0, 1.5, -1.5})
        for (const char key : std::string_view(KeypadLayout)) {
            tonegen::ToneOptions options;
            options.frameGapMs = 0;
            options.toneMs = 200;
            options.deviationPercent = deviation;
            // MakeTones takes hex digits and not keys, so the key is first turned into its nibble.
            // The optional is read unchecked, which relies on every key of the layout having one.
            const char digit = telemetry::HexDigits[*telemetry::KeyToNibble(key)];
            const std::vector<std::int16_t> samples = MakeTones(options, std::string(2, digit).c_str());
            // The block starts 512 samples in, about 46 ms at 11025 Hz, while a tone lasts 200 ms.
            EXPECT_EQ(CheckBlock(samples.data() + 512, key), GuardVerdict::Passed) << key << " " << deviation;
        }
}

TEST_F(AnalysedGuardTest, RejectsAVoiceAndAChordThatLightAKeysBins)
{
    // A voiced sound at 174 Hz: its 4th and 7th harmonics are near 697 and 1209 Hz (key 1), but
    // its other harmonics hold most of the energy.
    std::vector<std::pair<double, double>> voice;
    // Amplitudes fall as 1/h, so the 4th and 7th harmonics hold (1/16 + 1/49) / 1.596, about 5 %
    // of the energy, far below the share a key needs.
    for (int h = 1; h <= 20; ++h)
        voice.push_back({174.25 * h, 6000.0 / h});
    EXPECT_EQ(CheckSines(voice, '1'), GuardVerdict::EnergyShare);
    // F5 and F#6 make key 3 to within 0.2 %; a C4 as loud gives the chord away.
    EXPECT_EQ(CheckSines({{698.46, 5000}, {1479.98, 5000}}, '3'), GuardVerdict::Passed);
    EXPECT_EQ(CheckSines({{698.46, 5000}, {1479.98, 5000}, {261.63, 5000}}, '3'), GuardVerdict::OtherPeak);
    // One harmonic-rich F5: its second harmonic, at 1397 Hz, sits beside the 1336 Hz bin (key 2).
    std::vector<std::pair<double, double>> note;
    // 5512 is half the sample rate; a harmonic above it would fold back to a lower frequency. The
    // loop therefore stops after the 7th harmonic, at 4889 Hz.
    for (int h = 1; h * 698.46 < 5512; ++h)
        note.push_back({698.46 * h, 5000.0 / h});
    EXPECT_EQ(CheckSines(note, '2'), GuardVerdict::GroupPeak);
}

// A flute-like note: the fundamental and two weak harmonics (-30 and -40 dB), as FluidR3's flutes,
// whistles and organs hold them.
void AddNote(std::vector<std::pair<double, double>>& sines, double hz, double amplitude)
{
    // Only the first element names std::pair, and the list takes its element type from it. Without
    // that the braces of the others would not compile.
    for (const auto& [harmonic, gain] : {std::pair{1, 1.0}, {2, 0.03}, {3, 0.01}})
        sines.push_back({hz * harmonic, amplitude * gain});
}

// The equal-tempered note `semitones` from A4.
double Note(int semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); }

TEST_F(AnalysedGuardTest, TellsHeldNotesFromKeysByTheirPitch)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> notes; // (hertz, amplitude), each played as a flute-like note
        std::vector<std::pair<double, double>> tones; // pure sines: a sender's pair
        char key;
        GuardVerdict verdict;
    };
    // In the E5, A#5 and F#5 cases only one note is out of tune; its partner lies within 1.5 % of
    // its tone, so a single wrong pitch must be enough to reject. With the pair that passes 1.5 %
    // low, they place the limit for a column tone between 1.5 % and 2.9 %. For the melody note,
    // 1500 is a quarter of the tones' 6000 and under the half allowed, while 6000 is over it.
    const Case cases[] = {
        {"F5 and F#6, 0.2 % from 697 and 1477 Hz: a pair no single block tells from key 3",
         {{Note(8), 6000}, {Note(21), 6000}},
         {},
         '3',
         GuardVerdict::Passed},
        {"E5 and E6: E5 lights the 697 Hz bin but lies 5.4 % below it",
         {{Note(7), 6000}, {Note(19), 6000}},
         {},
         '2',
         GuardVerdict::Frequency},
        {"A5 and D6, 3.3 % above 852 Hz and 2.8 % below 1209 Hz",
         {{Note(12), 6000}, {Note(17), 6000}},
         {},
         '7',
         GuardVerdict::Frequency},
        {"A#5 and D#6: the column note 2.9 % above 1209 Hz",
         {{Note(13), 6000}, {Note(18), 6000}},
         {},
         '*',
         GuardVerdict::Frequency},
        {"F#5 and E6: the row note 3.9 % below 770 Hz",
         {{Note(9), 6000}, {Note(19), 6000}},
         {},
         '5',
         GuardVerdict::Frequency},
        {"the pair of key 5 1.5 % low under a quiet melody note (B6, 12 dB down)",
         {{Note(26), 1500}},
         {{770 * 0.985, 6000}, {1336 * 0.985, 6000}},
         '5',
         GuardVerdict::Passed},
        {"the pair of key 5 under a melody note as loud (B6)",
         {{Note(26), 6000}},
         {{770.0, 6000}, {1336.0, 6000}},
         '5',
         GuardVerdict::OtherPeak},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<double, double>> sines = c.tones;
        for (const auto& [hz, amplitude] : c.notes)
            AddNote(sines, hz, amplitude);
        EXPECT_EQ(CheckSines(sines, c.key), c.verdict) << c.what;
    }
}

// A sound of a recording: a pure tone switched on and off, as a sender's, or a flute-like note
// (AddNote's harmonics) that swells over its first 30 ms and fades over its last 30.
struct Sound {
    double hz;
    double amplitude;
    int startMs;
    int endMs;
    // Chooses both the spectrum and the envelope: true adds harmonics and ramps, false gives one
    // sine that starts and stops at full amplitude.
    bool note;
};

std::vector<std::int16_t> Render(const std::vector<Sound>& sounds, int totalMs)
{
    constexpr double Rate = 11025, Pi = 3.141592653589793, RampMs = 30;
    // Mixed in double and rounded once at the end, so overlapping sounds add without accumulating
    // rounding errors. The length is cut to whole samples: 1300 ms gives 14332.
    std::vector<double> mixed(static_cast<std::size_t>(totalMs * Rate / 1000));
    for (const Sound& sound : sounds) {
        std::vector<std::pair<double, double>> partials = {{sound.hz, sound.amplitude}};
        if (sound.note) {
            partials.clear();
            AddNote(partials, sound.hz, sound.amplitude);
        }
        // The end is clipped to the recording, so a sound that runs past it is cut short, and one
        // that starts beyond it adds nothing.
        const auto first = static_cast<std::size_t>(sound.startMs * Rate / 1000),
                   last = std::min(mixed.size(), static_cast<std::size_t>(sound.endMs * Rate / 1000));
        for (std::size_t i = first; i < last; ++i) {
            const double ms = static_cast<double>(i - first) * 1000 / Rate,
                         left = static_cast<double>(last - i) * 1000 / Rate;
            // The smallest of the three wins: 15 ms after the start, or 15 ms before the end, a
            // note is at half its amplitude. A note of 100 ms is at full level for its middle 40
            // ms only.
            const double envelope = sound.note ? std::min({1.0, ms / RampMs, left / RampMs}) : 1.0;
            // The phase counts from the sound's own start, so even a tone without a ramp begins at
            // zero.
            for (const auto& [hz, amplitude] : partials)
                mixed[i] += envelope * amplitude * std::sin(2 * Pi * hz * static_cast<double>(i - first) / Rate);
        }
    }
    std::vector<std::int16_t> samples(mixed.size());
    // There is no clamp here either, so the amplitudes sounding together must stay within 16 bits.
    // The loudest mix below reaches at most 13,560.
    std::transform(mixed.begin(), mixed.end(), samples.begin(),
                   [](double value) { return static_cast<std::int16_t>(std::lround(value)); });
    return samples;
}

// The keys the detector reports, with the guard, block by block as the capture worker runs it.
std::string KeysHeard(const std::vector<std::int16_t>& samples)
{
    DecoderContext context;
    platform::HeadlessWindow window;
    context.ContextLock.create();
    context.MainWindowHandle = &window;
    context.TalkOffGuard = 1;
    SetThresholdFactor(context, InitialThresholdFactor);
    // The detector's state is shared by the whole process. Without this reset, the last reported
    // key and the guard's history of one recording would reach into the next.
    TheToneDetectorState() = {};
    SpectrumAnalyser analyser;
    InitAnalyser(analyser, BlockSize);
    std::int16_t block[BlockSize];
    std::int32_t magnitudes[BinCount];
    // Only whole blocks are analysed and a shorter remainder is dropped, so a recording should end
    // in silence.
    for (std::size_t at = 0; at + BlockSize <= samples.size(); at += BlockSize) {
        std::copy_n(samples.data() + at, BlockSize, block);
        AnalyseBlock(analyser, block, magnitudes);
        // The tick can stay 0 because only the wParam of each message, the key, is read below.
        DetectKey(context, magnitudes, 0);
    }
    std::string keys;
    // The messages are collected after the last block, in the order they were posted, until the
    // window has none left.
    while (const auto message = window.takeMessage())
        keys += static_cast<char>(message->wParam);
    ReleaseAnalyser(analyser);
    context.ContextLock.destroy();
    return keys;
}

TEST(TalkOffGuardOnset, TellsANoteJoiningAHeldOneFromAPairBegunTogether)
{
    const double F5 = Note(8), FSharp6 = Note(21), B6 = Note(26);
    struct Case {
        const char* what;
        std::vector<Sound> sounds;
        const char* keys;
    };
    // Where one note joins another, the two together look like the accepted chord of the first
    // case; what gives them away is that one was already sounding in earlier blocks. The last two
    // cases bound that rule. A note held away from the key's tones must not count against it, and
    // a row tone that returns after a 40 ms gap, 441 samples, must be taken as new.
    const Case cases[] = {
        {"F5 and F#6 held for a second, begun together: a pair no check tells from key 3",
         {{F5, 6000, 100, 1100, true}, {FSharp6, 6000, 100, 1100, true}},
         "3"},
        {"F#6 held, F5 joining it 300 ms later", {{FSharp6, 6000, 100, 1100, true}, {F5, 6000, 400, 1100, true}}, ""},
        {"F5 held, F#6 joining it 300 ms later", {{F5, 6000, 100, 1100, true}, {FSharp6, 6000, 400, 1100, true}}, ""},
        {"the same two notes for 100 ms, twice, 100 ms apart",
         {{F5, 6000, 100, 200, true},
          {FSharp6, 6000, 100, 200, true},
          {F5, 6000, 300, 400, true},
          {FSharp6, 6000, 300, 400, true}},
         "33"},
        {"key 3 under a held melody note away from its tones (B6, 12 dB down, begun 300 ms before)",
         {{B6, 1500, 100, 1100, true}, {697, 6000, 400, 500, false}, {1477, 6000, 400, 500, false}},
         "3"},
        {"key 1, then 40 ms later key 2: the same row tone",
         {{697, 6000, 100, 200, false},
          {1209, 6000, 100, 200, false},
          {697, 6000, 240, 340, false},
          {1336, 6000, 240, 340, false}},
         "12"},
    };
    // The last sound ends at 1100 ms at the latest, so 1300 ms leaves at least 200 ms of silence
    // to close every recording.
    for (const Case& c : cases)
        EXPECT_EQ(KeysHeard(Render(c.sounds, 1300)), c.keys) << c.what;
}

} // namespace
