// The DTMF telemetry synthesizer: frames, written as the receiver shows them (each byte as its
// low digit, then its high digit: "0A" is the byte A0), become DTMF keys through the line code,
// one key per digit in the order written, and then samples. Each frame
// is preceded by a silence long enough for a receiver to see a new frame begin; every key is a
// tone pair followed by a pause. Output is produced piecewise, so recordings of any length need
// no more memory than the caller's buffer.
#pragma once

#include <cstdint>
#include <random>

namespace tonegen {

inline constexpr double RowFrequencies[4] = {697.0, 770.0, 852.0, 941.0};
inline constexpr double ColumnFrequencies[4] = {1209.0, 1336.0, 1477.0, 1633.0};

struct ToneOptions {
    std::int32_t sampleRate = 11025;
    std::int32_t toneMs = 100;      // length of each key's tone pair
    std::int32_t pauseMs = 100;     // silence after each key
    std::int32_t frameGapMs = 6000; // silence before each frame
    double levelDbfs = -6.0;        // peak of the two tones together, in dB below full scale
    std::int32_t addNoise = 0;      // 1: white Gaussian noise throughout, at snrDb
    double snrDb = 20.0;            // tone power over the noise power in the whole band
    double twistDb = 0.0;           // level of the high (column) tone over the low (row) tone
    double frequencyOffsetHz = 0.0; // added to every tone frequency
    double deviationPercent = 0.0;  // every tone frequency this many percent off, before the offset
    std::uint32_t seed = 1;         // of the noise
};

// 1 when the options can be synthesized: rate 4000 to 768000 Hz, tone length above 0, pause
// and gap lengths not negative, every tone (with its deviation and offset) above 0 and below
// half the rate.
std::int32_t ValidateToneOptions(const ToneOptions& options);

// Frames are separated by spaces, tabs, line ends or commas; each holds an even number of
// hexadecimal digits (either case), at least two. 1 and *frameCount set when the text is valid.
std::int32_t CountFrames(const char* text, std::int32_t* frameCount);

// The row and column frequencies of a keypad character ("123A456B789C*0#D"); 1 when it is one.
std::int32_t KeyFrequencies(char key, double* rowHz, double* columnHz);

struct ToneGenerator {
    ToneOptions options;
    const char* text = nullptr;   // the caller's frame text, kept alive while generating
    const char* cursor = nullptr; // first digit of the byte being sent, or the text's end
    std::int32_t highNibble = 0;  // 0 while the byte's low nibble is being sent
    std::int32_t segment = 0;     // what the current stretch of samples is (see the .cpp)
    std::int64_t segmentLeft = 0; // samples left in it
    std::int64_t segmentPos = 0;  // samples of it already produced
    double rowAmplitude = 0.0;
    double columnAmplitude = 0.0;
    double rowHz = 0.0;
    double columnHz = 0.0;
    double noiseSigma = 0.0;
    std::mt19937 random;
    std::normal_distribution<double> noise;
};

// 1 when options and text are valid; the generator then starts at the first frame's gap.
std::int32_t InitToneGenerator(ToneGenerator& generator, const ToneOptions& options, const char* frames);

// Writes up to maxCount samples; returns how many (0 once everything has been produced).
std::int32_t GenerateTones(ToneGenerator& generator, std::int16_t* out, std::int32_t maxCount);

// Samples the whole text makes with these options, or -1 when either is invalid.
std::int64_t ToneSampleCount(const ToneOptions& options, const char* frames);

} // namespace tonegen
