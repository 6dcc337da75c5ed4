// soak_telemetry: hours of known telemetry for the soak run (bench/soak.sh), streamed rather
// than stored. Writes as many whole frames as fit in SECONDS of audio to standard output as raw
// PCM (signed 16-bit little-endian mono, 11025 Hz), with the default tone, pause and gap
// lengths and white noise throughout; each frame carries the default number of parameters'
// bytes, drawn from a generator seeded with SEED. The text of every frame, as the receiver
// shows it, goes to FRAMES_FILE, one a line, and a last line on standard error gives the count
// and length of the frames. The same arguments give the same output.
#include "cli/tone/value_encoding.h"
#include "context/telemetry_parameter.h"
#include "platform/core/number_text.h"
#include "tonegen/tone_generator.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double SnrDb = 20.0;
constexpr std::int32_t ChunkSamples = 16384;
constexpr std::int32_t FrameBytes = settings::DefaultNumParameters;
constexpr char Usage[] = "usage: soak_telemetry SECONDS SEED FRAMES_FILE > audio.raw\n";

std::string NextFrame(std::mt19937& random)
{
    std::array<std::int32_t, FrameBytes> bytes{};
    for (std::int32_t& byte : bytes)
        byte = static_cast<std::int32_t>(random() & 0xFF);
    return cli::FrameText(bytes.data(), FrameBytes);
}

bool WriteLittleEndian(const std::int16_t* samples, std::int32_t count, std::vector<unsigned char>& bytes)
{
    const auto size = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < size; ++i) {
        const auto value = static_cast<std::uint16_t>(samples[i]);
        bytes[2 * i] = static_cast<unsigned char>(value & 0xFF);
        bytes[2 * i + 1] = static_cast<unsigned char>(value >> 8);
    }
    return std::fwrite(bytes.data(), 1, 2 * size, stdout) == 2 * size;
}

// One frame, its gap first, with noise seeded for this frame alone.
bool StreamFrame(const std::string& frame, tonegen::ToneOptions options)
{
    tonegen::ToneGenerator generator;
    if (!tonegen::InitToneGenerator(generator, options, frame.c_str()))
        return false;
    std::vector<std::int16_t> chunk(ChunkSamples);
    std::vector<unsigned char> bytes(2 * ChunkSamples);
    while (const std::int32_t count = tonegen::GenerateTones(generator, chunk.data(), ChunkSamples))
        if (!WriteLittleEndian(chunk.data(), count, bytes))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const auto seconds = platform::ParseWholeInteger(argv[1], 1, 10LL * 24 * 3600);
    const auto seed = platform::ParseWholeInteger(argv[2], 0, std::numeric_limits<std::uint32_t>::max());
    if (!seconds || !seed) {
        std::fputs(Usage, stderr);
        return 2;
    }
    std::FILE* list = std::fopen(argv[3], "w");
    if (!list) {
        std::fprintf(stderr, "soak_telemetry: cannot write %s\n", argv[3]);
        return 1;
    }
    tonegen::ToneOptions options;
    options.addNoise = 1;
    options.snrDb = SnrDb;
    std::mt19937 random(static_cast<std::uint32_t>(*seed));
    const std::int64_t frameSamples = tonegen::ToneSampleCount(options, std::string(2 * FrameBytes, '0').c_str());
    const std::int64_t frames = *seconds * options.sampleRate / frameSamples;
    bool written = true;
    for (std::int64_t i = 0; i < frames && written; ++i) {
        const std::string frame = NextFrame(random);
        options.seed = static_cast<std::uint32_t>(random());
        written = std::fprintf(list, "%s\n", frame.c_str()) > 0 && StreamFrame(frame, options);
    }
    written = std::fclose(list) == 0 && written;
    written = std::fflush(stdout) == 0 && written;
    if (!written) {
        std::fputs("soak_telemetry: could not write all of the telemetry\n", stderr);
        return 1;
    }
    std::fprintf(stderr, "soak_telemetry: %lld frames of %lld samples at %d Hz\n", static_cast<long long>(frames),
                 static_cast<long long>(frameSamples), options.sampleRate);
    return 0;
}
