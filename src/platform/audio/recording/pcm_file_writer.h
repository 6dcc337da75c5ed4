// Writing 16-bit PCM without libsndfile, each sample on every channel: raw little-endian samples, or a WAV file
// (WAVE_FORMAT_PCM). A WAV header's form follows the length announced: RIFF while its 32-bit sizes can count the
// audio, RF64 (EBU Tech 3306: the sizes in 64 bits, in a ds64 chunk) past that. A file's sizes are filled in when
// it is finished; a stream, which cannot go back, gets them first, from the number of samples announced. The
// Windows build's writer, and every build's for WAV on standard output.
#pragma once

#include "platform/audio/recording/sound_file_writer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

enum class PcmContainer { Raw, Wav };

// The most audio, in bytes, that a RIFF WAV's 32-bit sizes can count.
inline constexpr std::uint64_t RiffDataLimit = 0xFFFFFFFFu - 36;

class PcmFileWriter final : public SoundFileWriter {
public:
    // `samples`: how many will be written. `dataLimit`: the most bytes of audio a RIFF header
    // may count (lower only in tests). nullptr with `error` set when the file cannot be created.
    static std::unique_ptr<PcmFileWriter> create(const std::string& path, PcmContainer container, std::int32_t rate,
                                                 std::uint32_t channels, std::int64_t samples, std::string& error,
                                                 std::uint64_t dataLimit = RiffDataLimit);
    // Writes to `stream`, which stays open (standard output: its binary mode is the caller's);
    // `name` names it in messages. finish() fails unless `samples` were written. nullptr with
    // `error` set when the header cannot be written.
    static std::unique_ptr<PcmFileWriter> createOnStream(std::FILE* stream, const std::string& name,
                                                         PcmContainer container, std::int32_t rate,
                                                         std::uint32_t channels, std::int64_t samples,
                                                         std::string& error, std::uint64_t dataLimit = RiffDataLimit);
    ~PcmFileWriter() override;
    PcmFileWriter(const PcmFileWriter&) = delete;
    PcmFileWriter& operator=(const PcmFileWriter&) = delete;

    // Past what a RIFF header counts, false (nothing written) unless the header is RF64.
    bool write(const std::int16_t* samples, std::int64_t count) override;
    bool finish() override;
    const std::string& error() const override { return error_; }

private:
    PcmFileWriter(std::FILE* file, bool ownsFile, std::string shownName, PcmContainer container, std::int32_t rate,
                  std::uint32_t channels, std::int64_t samples, std::uint64_t dataLimit);
    bool fail(const char* what);
    bool writeHeader(std::uint64_t dataBytes);
    bool finishStream();

    std::FILE* file_;
    bool ownsFile_;
    std::string shownName_; // the output as messages name it
    PcmContainer container_;
    std::int32_t rate_;
    std::uint32_t channels_;
    std::int64_t announced_; // the samples to be written
    bool rf64_;              // the WAV header is RF64
    std::uint64_t dataLimit_;
    std::uint64_t dataBytes_ = 0;
    std::string error_;
};

} // namespace platform
