#include "tonegen/tone_generator.h"

#include "analysis/tone_detector.h"
#include "telemetry/line_code.h"

#include <algorithm>
#include <cmath>

namespace tonegen {

namespace {

enum Segment : std::int32_t { Gap, Tone, Pause, End };

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

std::int32_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

const char* SkipSeparators(const char* p)
{
    while (*p != '\0' && IsSeparator(*p))
        ++p;
    return p;
}

std::int64_t MsToSamples(std::int32_t ms, std::int32_t rate) { return static_cast<std::int64_t>(ms) * rate / 1000; }

char CurrentKey(const ToneGenerator& generator)
{
    const char digit = generator.highNibble ? generator.cursor[1] : generator.cursor[0];
    return telemetry::NibbleToKey(HexValue(digit));
}

double SentFrequency(const ToneOptions& options, double nominalHz)
{
    return nominalHz * (1.0 + options.deviationPercent / 100.0) + options.frequencyOffsetHz;
}

void Enter(ToneGenerator& generator, std::int32_t segment, std::int32_t ms)
{
    generator.segment = segment;
    generator.segmentLeft = MsToSamples(ms, generator.options.sampleRate);
    generator.segmentPos = 0;
    if (segment == Tone) {
        double rowHz = 0.0, columnHz = 0.0;
        KeyFrequencies(CurrentKey(generator), &rowHz, &columnHz);
        generator.rowHz = SentFrequency(generator.options, rowHz);
        generator.columnHz = SentFrequency(generator.options, columnHz);
    }
}

// Moves on from a finished segment to the next one.
void Advance(ToneGenerator& generator)
{
    const ToneOptions& options = generator.options;
    switch (generator.segment) {
    case Gap:
        Enter(generator, Tone, options.toneMs);
        return;
    case Tone:
        Enter(generator, Pause, options.pauseMs);
        return;
    case Pause:
        if (!generator.highNibble) {
            generator.highNibble = 1;
            Enter(generator, Tone, options.toneMs);
            return;
        }
        generator.highNibble = 0;
        generator.cursor += 2;
        if (*generator.cursor != '\0' && !IsSeparator(*generator.cursor)) {
            Enter(generator, Tone, options.toneMs);
            return;
        }
        generator.cursor = SkipSeparators(generator.cursor);
        if (*generator.cursor == '\0') {
            generator.segment = End;
            generator.segmentLeft = 0;
            return;
        }
        Enter(generator, Gap, options.frameGapMs);
        return;
    default:
        return;
    }
}

double Sample(ToneGenerator& generator)
{
    double value = 0.0;
    if (generator.segment == Tone) {
        const double pi = std::acos(-1.0);
        const double t = static_cast<double>(generator.segmentPos) / generator.options.sampleRate;
        value = generator.rowAmplitude * std::sin(2.0 * pi * generator.rowHz * t)
            + generator.columnAmplitude * std::sin(2.0 * pi * generator.columnHz * t);
    }
    if (generator.options.addNoise)
        value += generator.noiseSigma * generator.noise(generator.random);
    return value;
}

std::int16_t ToSample(double value)
{
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

} // namespace

std::int32_t ValidateToneOptions(const ToneOptions& options)
{
    if (options.sampleRate < 4000 || options.sampleRate > 768000)
        return 0;
    if (options.toneMs <= 0 || options.pauseMs < 0 || options.frameGapMs < 0)
        return 0;
    if (!std::isfinite(options.levelDbfs) || !std::isfinite(options.snrDb) || !std::isfinite(options.twistDb)
        || !std::isfinite(options.frequencyOffsetHz) || !std::isfinite(options.deviationPercent))
        return 0;
    const double nyquist = options.sampleRate / 2.0;
    const double lowest = SentFrequency(options, RowFrequencies[0]);
    const double highest = SentFrequency(options, ColumnFrequencies[3]);
    return lowest > 0.0 && highest < nyquist ? 1 : 0;
}

std::int32_t CountFrames(const char* text, std::int32_t* frameCount)
{
    if (text == nullptr)
        return 0;
    std::int32_t frames = 0;
    const char* p = SkipSeparators(text);
    while (*p != '\0') {
        std::int32_t digits = 0;
        for (; *p != '\0' && !IsSeparator(*p); ++p, ++digits)
            if (HexValue(*p) < 0)
                return 0;
        if (digits % 2 != 0)
            return 0;
        ++frames;
        p = SkipSeparators(p);
    }
    if (frames == 0)
        return 0;
    *frameCount = frames;
    return 1;
}

std::int32_t KeyFrequencies(char key, double* rowHz, double* columnHz)
{
    for (std::int32_t i = 0; i < 16; ++i)
        if (analysis::KeypadLayout[i] == key) {
            *rowHz = RowFrequencies[i / 4];
            *columnHz = ColumnFrequencies[i % 4];
            return 1;
        }
    return 0;
}

std::int32_t InitToneGenerator(ToneGenerator& generator, const ToneOptions& options, const char* frames)
{
    std::int32_t frameCount = 0;
    if (!ValidateToneOptions(options) || !CountFrames(frames, &frameCount))
        return 0;
    generator.options = options;
    generator.text = frames;
    generator.cursor = SkipSeparators(frames);
    generator.highNibble = 0;
    const double peak = 32767.0 * std::pow(10.0, options.levelDbfs / 20.0);
    const double columnGain = std::pow(10.0, options.twistDb / 20.0);
    generator.rowAmplitude = peak / (1.0 + columnGain);
    generator.columnAmplitude = generator.rowAmplitude * columnGain;
    const double tonePower =
        (generator.rowAmplitude * generator.rowAmplitude + generator.columnAmplitude * generator.columnAmplitude) / 2.0;
    generator.noiseSigma = std::sqrt(tonePower / std::pow(10.0, options.snrDb / 10.0));
    generator.random.seed(options.seed);
    generator.noise = std::normal_distribution<double>(0.0, 1.0);
    Enter(generator, Gap, options.frameGapMs);
    return 1;
}

std::int32_t GenerateTones(ToneGenerator& generator, std::int16_t* out, std::int32_t maxCount)
{
    std::int32_t written = 0;
    while (written < maxCount && generator.segment != End) {
        if (generator.segmentLeft == 0) {
            Advance(generator);
            continue;
        }
        out[written++] = ToSample(Sample(generator));
        ++generator.segmentPos;
        --generator.segmentLeft;
    }
    return written;
}

std::int64_t ToneSampleCount(const ToneOptions& options, const char* frames)
{
    std::int32_t frameCount = 0;
    if (!ValidateToneOptions(options) || !CountFrames(frames, &frameCount))
        return -1;
    std::int64_t bytes = 0;
    for (const char* p = frames; *p != '\0'; ++p)
        bytes += IsSeparator(*p) ? 0 : 1;
    bytes /= 2;
    const std::int32_t rate = options.sampleRate;
    return frameCount * MsToSamples(options.frameGapMs, rate)
        + 2 * bytes * (MsToSamples(options.toneMs, rate) + MsToSamples(options.pauseMs, rate));
}

} // namespace tonegen
