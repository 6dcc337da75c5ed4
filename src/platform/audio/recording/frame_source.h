// Audio in its own format: interleaved float frames (full scale is 1.0) at the source's rate,
// or, from 16-bit PCM, the samples themselves.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

inline constexpr std::uint32_t MinSourceRate = 4000; // below this no DTMF tone survives
inline constexpr std::uint32_t MaxSourceRate = 768000;

class FrameSource {
public:
    // read() results besides a frame count.
    static constexpr std::int64_t Failed = -1;
    static constexpr std::int64_t NotYet = -2; // nothing arrived within the wait; ask again

    virtual ~FrameSource() = default;
    virtual const std::string& name() const = 0;
    virtual std::uint32_t channels() const = 0;
    virtual std::uint32_t rate() const = 0;
    // Up to maxFrames frames; 0 at the end; Failed with error() set; NotYet from a stream that
    // has nothing yet (so the reader can look at whether it should stop), or when maxFrames
    // leaves no room for a frame.
    virtual std::int64_t read(float* frames, std::int64_t maxFrames) = 0;
    // Whether the audio is 16-bit PCM: readShorts() then gives the samples as they are stored,
    // read() the same samples divided by 32768.
    virtual bool holdsShorts() const = 0;
    // As read(), for a source that holdsShorts(); Failed from any other.
    virtual std::int64_t readShorts(std::int16_t* frames, std::int64_t maxFrames) = 0;
    virtual const std::string& error() const = 0;
    // Whether a read may wait for audio still to arrive (a pipe, standard input), so that a
    // reader should hand on each block as soon as it has it rather than gather several.
    virtual bool waitsForInput() const = 0;
    // From another thread, while the device closes: a read() waiting for the input returns
    // soon with what it has. Only a source whose reads can block for long needs it.
    virtual void interrupt() {}
    // Whether no header told the audio's format: raw PCM, taken to run at the rate it was
    // opened with (a recording knows its own).
    virtual bool isRawPcm() const { return false; }
};

// "<what> \"<name>\"<detail>", the form of every message about an input.
std::string InputMessage(const char* what, const std::string& name, const std::string& detail);

// Why a recording of `frames` frames of `channels` channels at `rate` cannot be decoded; empty
// when it can. Every build's recording reader asks it, so that each refuses alike.
std::string UnusableRecordingError(const std::string& name, std::int64_t frames, std::int64_t channels,
                                   std::int64_t rate);

} // namespace platform
