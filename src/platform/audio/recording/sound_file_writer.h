// Writing a 16-bit recording, to a file or to standard output, its format named or chosen
// by the file name's extension: every format libsndfile writes on Linux (sound_file_writer.cpp),
// raw and WAV on Windows (pcm_sound_files.cpp). Samples are written piece by piece, so
// recordings of any length need no more memory than one piece. No header's sizes wrap: a WAV
// past the 4 GiB a RIFF header counts is RF64, an AIFF or AU file that long is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The format names, which are also the extensions that choose them, for messages: "wav, flac, ...".
extern const char SoundFileExtensions[];
// The lines of a usage text that describe OUTPUT: the formats and the extensions choosing them.
extern const char SoundFileOutputHelp[];

// The output name that stands for standard output.
inline constexpr char StandardOutputName[] = "-";

struct SoundFileTarget {
    std::string path;   // StandardOutputName: standard output
    std::string format; // one of SoundFileExtensions (any case); empty: the path's extension, raw for standard output
    std::int32_t rate = 11025;
    std::uint32_t channels = 1; // each sample written goes to every channel
    std::int64_t samples = 0;   // how many will be written: a WAV header on standard output holds it first, and
                                // past the 4 GiB a RIFF header counts a WAV is written as RF64
};

// Empty when `format`, or without one the path's extension, names a format; otherwise what is
// wrong with them.
std::string SoundFileFormatError(const std::string& path, const std::string& format);

class SoundFileWriter {
public:
    virtual ~SoundFileWriter() = default;
    // Writes each sample to every channel; false with error() set when not all were written.
    virtual bool write(const std::int16_t* samples, std::int64_t count) = 0;
    // Completes the file; false with error() set when that failed. Called once, last.
    virtual bool finish() = 0;
    virtual const std::string& error() const = 0;
};

// nullptr with `error` set when the format is unknown or the output cannot be created.
std::unique_ptr<SoundFileWriter> CreateSoundFile(const SoundFileTarget& target, std::string& error);

} // namespace platform
