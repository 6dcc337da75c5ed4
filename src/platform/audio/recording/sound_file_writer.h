// Writing a mono 16-bit recording with libsndfile, its format chosen by the file name's
// extension. Samples are written piece by piece, so recordings of any length need no more
// memory than one piece.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The extensions that name a format, lower case, for messages: "wav, flac, ...".
extern const char SoundFileExtensions[];
// The lines of a usage text that describe OUTPUT: the formats and the extensions choosing them.
extern const char SoundFileOutputHelp[];

// Empty when the name's extension (in any case) is one of SoundFileExtensions; otherwise
// what is wrong with it.
std::string SoundFileFormatError(const std::string& path);

class SoundFileWriter {
public:
    virtual ~SoundFileWriter() = default;
    // False with error() set when not all samples were written.
    virtual bool write(const std::int16_t* samples, std::int64_t count) = 0;
    // Completes the file; false with error() set when that failed. Called once, last.
    virtual bool finish() = 0;
    virtual const std::string& error() const = 0;
};

// nullptr with `error` set when the format is unknown or the file cannot be created.
std::unique_ptr<SoundFileWriter> CreateSoundFile(const std::string& path, std::int32_t rate, std::string& error);

} // namespace platform
