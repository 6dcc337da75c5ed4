// The audio that the talk-off evaluation runs the detector over, all at 11025 Hz and made
// afresh from fixed seeds: DTMF keys under the conditions a receiver meets, and ten minutes
// each of music and of white noise with no DTMF in them. Speech comes from recordings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace talkoff {

using Samples = std::vector<std::int16_t>;

inline constexpr std::int32_t Rate = 11025;
inline constexpr std::int64_t CorpusSamples = std::int64_t{10} * 60 * Rate; // ten minutes

struct DtmfCondition {
    std::string name;
    Samples samples;
    std::string sent;            // the keys, in the order sent
    bool mustBeRejected = false; // so far off that no key may be heard
};

// Each condition sends every key ten times in a shuffled order, 100 ms tone and 100 ms pause
// unless the condition changes that.
std::vector<DtmfCondition> DtmfConditions();

// Chords of three or four notes of the equal-tempered scale, C3 to C7, each chord 0.2 to 2 s
// long and all sine or all harmonic-rich (every harmonic below half the rate, at 1/n).
Samples Music(std::int64_t sampleCount, std::uint32_t seed);

// White Gaussian noise at -20 dBFS RMS.
Samples WhiteNoise(std::int64_t sampleCount, std::uint32_t seed);

// The recordings one after another, converted to the capture format, cut at sampleCount.
// Empty with `error` set when one cannot be read.
Samples Recordings(const std::vector<std::string>& paths, std::int64_t sampleCount, std::string& error);

} // namespace talkoff
