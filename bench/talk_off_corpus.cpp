#include "talk_off_corpus.h"

#include "platform/audio/recording/block_converter.h"
#include "platform/audio/recording/sndfile_source.h"
#include "telemetry/line_code.h"
#include "tonegen/tone_generator.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <random>

namespace talkoff {

namespace {

constexpr double FullScale = 32767.0;
constexpr double Pi = 3.141592653589793;

std::int16_t ToSample(double value)
{
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

// Every key ten times, shuffled: one frame of 160 digits, each digit one key.
std::string ShuffledDigits()
{
    std::string digits;
    for (int round = 0; round < 10; ++round)
        digits += "0123456789ABCDEF";
    std::mt19937 random(14);
    std::shuffle(digits.begin(), digits.end(), random);
    return digits;
}

std::string KeysOf(const std::string& digits)
{
    std::string keys;
    for (const char digit : digits)
        keys += telemetry::NibbleToKey(digit <= '9' ? digit - '0' : digit - 'A' + 10);
    return keys;
}

DtmfCondition Condition(std::string name, const std::function<void(tonegen::ToneOptions&)>& change,
                        double dcOffset = 0.0)
{
    tonegen::ToneOptions options;
    options.frameGapMs = 500;
    change(options);
    const std::string digits = ShuffledDigits();
    tonegen::ToneGenerator generator;
    tonegen::InitToneGenerator(generator, options, digits.c_str());
    Samples samples(static_cast<std::size_t>(tonegen::ToneSampleCount(options, digits.c_str())));
    tonegen::GenerateTones(generator, samples.data(), static_cast<std::int32_t>(samples.size()));
    if (dcOffset != 0.0)
        for (auto& s : samples)
            s = ToSample(s + dcOffset * FullScale);
    return {std::move(name), std::move(samples), KeysOf(digits)};
}

// tonegen's level is the peak of the pair together: twice one tone's amplitude.
double PairLevel(double perToneDbfs) { return perToneDbfs + 20.0 * std::log10(2.0); }

} // namespace

std::vector<DtmfCondition> DtmfConditions()
{
    using O = tonegen::ToneOptions;
    std::vector<DtmfCondition> conditions;
    conditions.push_back(Condition("clean", [](O&) {}));
    for (const double snr : {20.0, 10.0, 6.0, 3.0})
        conditions.push_back(Condition("SNR " + std::to_string(static_cast<int>(snr)) + " dB", [snr](O& o) {
            o.addNoise = 1;
            o.snrDb = snr;
        }));
    for (const int twist : {4, -4, 6, -6, 8, -8})
        conditions.push_back(Condition("twist " + std::string(twist > 0 ? "+" : "") + std::to_string(twist) + " dB",
                                       [twist](O& o) { o.twistDb = twist; }));
    for (const double deviation : {1.5, -1.5, 3.5, -3.5}) {
        char name[32];
        std::snprintf(name, sizeof name, "frequency %+.1f %%", deviation);
        conditions.push_back(Condition(name, [deviation](O& o) { o.deviationPercent = deviation; }));
        conditions.back().mustBeRejected = std::fabs(deviation) > 3.0;
    }
    for (const int level : {-30, -45})
        conditions.push_back(Condition("level " + std::to_string(level) + " dBFS per tone",
                                       [level](O& o) { o.levelDbfs = PairLevel(level); }));
    conditions.push_back(Condition("clipped: each tone at 0 dBFS", [](O& o) { o.levelDbfs = PairLevel(0.0); }));
    conditions.push_back(Condition(
        "DC offset 10 % of full scale", [](O&) {}, 0.1));
    for (const int ms : {40, 50, 70})
        conditions.push_back(Condition("tone " + std::to_string(ms) + " ms", [ms](O& o) { o.toneMs = ms; }));
    return conditions;
}

Samples Music(std::int64_t sampleCount, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noteNumber(48, 96); // MIDI: C3 (131 Hz) to C7 (2093 Hz)
    std::uniform_int_distribution<int> noteCount(3, 4);
    std::uniform_real_distribution<double> seconds(0.2, 2.0), gain(0.5, 1.0), phase(0.0, 2 * Pi);
    std::bernoulli_distribution harmonicRich(0.5);
    constexpr double AttackSamples = 0.01 * Rate, ReleaseSamples = 0.02 * Rate;

    Samples samples;
    samples.reserve(static_cast<std::size_t>(sampleCount));
    while (static_cast<std::int64_t>(samples.size()) < sampleCount) {
        const int count = noteCount(random);
        const bool rich = harmonicRich(random);
        const auto length = static_cast<std::int64_t>(seconds(random) * Rate);
        std::vector<int> notes;
        while (static_cast<int>(notes.size()) < count)
            if (const int n = noteNumber(random); std::find(notes.begin(), notes.end(), n) == notes.end())
                notes.push_back(n);
        // One rotating phasor per partial: its amplitude, its turn per sample, its position.
        std::vector<std::complex<double>> turn, position;
        for (const int n : notes) {
            const double hz = 440.0 * std::pow(2.0, (n - 69) / 12.0);
            const double amplitude = 0.7 * FullScale / count * gain(random) * (rich ? 0.55 : 1.0);
            for (int h = 1; h == 1 || (rich && h * hz < Rate / 2.0); ++h) {
                turn.push_back(std::polar(1.0, 2 * Pi * h * hz / Rate));
                position.push_back(std::polar(amplitude / h, phase(random)));
            }
        }
        for (std::int64_t i = 0; i < length && static_cast<std::int64_t>(samples.size()) < sampleCount; ++i) {
            double value = 0.0;
            for (std::size_t p = 0; p < turn.size(); ++p) {
                value += position[p].imag();
                position[p] *= turn[p];
            }
            const double envelope = std::min(
                {1.0, static_cast<double>(i) / AttackSamples, static_cast<double>(length - i) / ReleaseSamples});
            samples.push_back(ToSample(value * envelope));
        }
    }
    return samples;
}

Samples WhiteNoise(std::int64_t sampleCount, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 0.1 * FullScale);
    Samples samples(static_cast<std::size_t>(sampleCount));
    for (auto& s : samples)
        s = ToSample(noise(random));
    return samples;
}

Samples Recordings(const std::vector<std::string>& paths, std::int64_t sampleCount, std::string& error)
{
    Samples samples;
    for (const std::string& path : paths) {
        auto source = platform::OpenSndfileSource(path, error);
        auto converter = source ? platform::BlockConverter::create(std::move(source), std::nullopt, error) : nullptr;
        if (!converter)
            return {};
        const std::int16_t* block = nullptr;
        std::size_t count = 0;
        platform::BlockConverter::Status status;
        while ((status = converter->next(block, count)) == platform::BlockConverter::Status::Block
               && static_cast<std::int64_t>(samples.size()) < sampleCount)
            samples.insert(samples.end(), block,
                           block
                               + std::min<std::int64_t>(static_cast<std::int64_t>(count),
                                                        sampleCount - static_cast<std::int64_t>(samples.size())));
        if (status == platform::BlockConverter::Status::Failed) {
            error = converter->error();
            return {};
        }
    }
    return samples;
}

} // namespace talkoff
