// Small WAV recordings of DTMF telemetry in every sample format a WAV reader meets (8-bit
// unsigned, 16, 24 and 32-bit PCM, 32 and 64-bit float, plain or WAVE_FORMAT_EXTENSIBLE),
// mono and multi-channel, at several rates, some with chunks to pass over before the format
// and after the audio. Written byte by byte here, with no sound-file library, so that the Linux
// build's reader (libsndfile) and the Windows build's (winmm's mmio) are each given the same
// bytes; what korvale-decode makes of each is kept in tests/apps/wav_results/NAME.txt, which
// both builds' tests compare against.
#pragma once

#include "support/tone_signals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

enum class WavEncoding { Pcm8, Pcm16, Pcm24, Pcm32, Float32, Float64 };

struct WavCase {
    const char* name;
    WavEncoding encoding;
    bool extensible;
    int rate;
    int channels;
    bool chunksAround; // a JUNK chunk of odd size before the format, a LIST chunk after the audio
    bool spectrumKept; // at the capture rate the blocks are the samples: the spectrum must match too
};

inline void PrintTo(const WavCase& recording, std::ostream* out) { *out << recording.name; }

inline constexpr const char* WavFrames = "0A2D96 112233";

inline constexpr std::array<WavCase, 12> WavCases = {{
    {"pcm16_11025", WavEncoding::Pcm16, false, 11025, 1, false, true},
    {"pcm8_11025", WavEncoding::Pcm8, false, 11025, 1, false, true},
    {"pcm24_11025", WavEncoding::Pcm24, false, 11025, 1, true, true},
    {"pcm32_11025", WavEncoding::Pcm32, false, 11025, 1, false, true},
    {"float32_11025", WavEncoding::Float32, false, 11025, 1, false, true},
    {"float64_11025", WavEncoding::Float64, false, 11025, 1, false, true},
    {"stereo_pcm16_44100", WavEncoding::Pcm16, false, 44100, 2, true, false},
    {"pcm16_8000", WavEncoding::Pcm16, false, 8000, 1, false, false},
    {"three_pcm16_16000", WavEncoding::Pcm16, false, 16000, 3, false, false},
    {"extensible_pcm24_22050", WavEncoding::Pcm24, true, 22050, 2, false, false},
    {"extensible_float32_48000", WavEncoding::Float32, true, 48000, 1, true, false},
    {"pcm32_96000", WavEncoding::Pcm32, false, 96000, 1, false, false},
}};

namespace wav_fixtures {

inline int BitsOf(WavEncoding encoding)
{
    constexpr int bits[] = {8, 16, 24, 32, 32, 64};
    return bits[static_cast<int>(encoding)];
}

inline void PutLe(std::string& bytes, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

inline void PutChunk(std::string& bytes, const char* id, const std::string& data)
{
    bytes.append(id, 4);
    PutLe(bytes, data.size(), 4);
    bytes += data;
    if (data.size() % 2 != 0)
        bytes.push_back('\0');
}

// One sample, from the tone generator's 16-bit one. Other widths are scaled so that their
// samples fall between the 16-bit steps.
inline void PutSample(std::string& bytes, WavEncoding encoding, std::int16_t sample)
{
    const double x = sample / 32768.0 * 0.8137;
    const auto scaled = [&](double fullScale, double low, double high) {
        return static_cast<std::int64_t>(std::clamp(std::round(x * fullScale), low, high));
    };
    switch (encoding) {
    case WavEncoding::Pcm8:
        PutLe(bytes, static_cast<std::uint64_t>(scaled(128, -128, 127) + 128), 1);
        return;
    case WavEncoding::Pcm16:
        PutLe(bytes, static_cast<std::uint16_t>(sample), 2);
        return;
    case WavEncoding::Pcm24:
        PutLe(bytes, static_cast<std::uint64_t>(scaled(8388608, -8388608, 8388607)), 3);
        return;
    case WavEncoding::Pcm32:
        PutLe(bytes, static_cast<std::uint64_t>(scaled(2147483648.0, -2147483648.0, 2147483647.0)), 4);
        return;
    case WavEncoding::Float32: {
        const auto value = static_cast<float>(x);
        std::uint32_t word = 0;
        std::memcpy(&word, &value, sizeof word);
        PutLe(bytes, word, 4);
        return;
    }
    case WavEncoding::Float64: {
        std::uint64_t word = 0;
        std::memcpy(&word, &x, sizeof word);
        PutLe(bytes, word, 8);
        return;
    }
    }
}

inline std::string FormatChunk(const WavCase& recording)
{
    const int bits = BitsOf(recording.encoding);
    const bool isFloat = recording.encoding == WavEncoding::Float32 || recording.encoding == WavEncoding::Float64;
    const int tag = isFloat ? 3 : 1;
    const int frameBytes = recording.channels * bits / 8;
    std::string fmt;
    PutLe(fmt, recording.extensible ? 0xFFFE : tag, 2);
    PutLe(fmt, static_cast<std::uint64_t>(recording.channels), 2);
    PutLe(fmt, static_cast<std::uint64_t>(recording.rate), 4);
    PutLe(fmt, static_cast<std::uint64_t>(recording.rate * frameBytes), 4);
    PutLe(fmt, static_cast<std::uint64_t>(frameBytes), 2);
    PutLe(fmt, static_cast<std::uint64_t>(bits), 2);
    if (recording.extensible) {
        PutLe(fmt, 22, 2);                                                          // the extension's size
        PutLe(fmt, static_cast<std::uint64_t>(bits), 2);                            // valid bits
        PutLe(fmt, recording.channels == 2 ? 3 : 4, 4);                             // front left and right, or centre
        PutLe(fmt, static_cast<std::uint64_t>(tag), 2);                             // the subformat GUID: the tag…
        fmt.append("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14); // …and the rest
    }
    return fmt;
}

} // namespace wav_fixtures

// The whole file. Channel c carries the same keys in noise of its own, so that a mix of the
// channels is not any one of them.
inline std::string WavFileBytes(const WavCase& recording)
{
    using namespace wav_fixtures;
    std::vector<std::vector<std::int16_t>> channels;
    for (int c = 0; c < recording.channels; ++c) {
        tonegen::ToneOptions options;
        options.sampleRate = recording.rate;
        options.frameGapMs = 5600;
        options.addNoise = 1;
        options.snrDb = 10;
        options.seed = 1 + static_cast<std::uint32_t>(c);
        channels.push_back(MakeTones(options, WavFrames));
    }
    std::string audio;
    for (std::size_t i = 0; i < channels[0].size(); ++i)
        for (const std::vector<std::int16_t>& channel : channels)
            PutSample(audio, recording.encoding, channel[i]);
    std::string body = "WAVE";
    if (recording.chunksAround)
        PutChunk(body, "JUNK", "padding");
    PutChunk(body, "fmt ", FormatChunk(recording));
    PutChunk(body, "data", audio);
    if (recording.chunksAround)
        PutChunk(body, "LIST", std::string("INFOISFT\x06\x00\x00\x00tests\x00", 18));
    std::string file = "RIFF";
    PutLe(file, body.size(), 4);
    return file + body;
}
