// Writing 16-bit PCM without libsndfile, each sample on every channel: raw little-endian samples, or a WAV file (RIFF,
// WAVE_FORMAT_PCM). A file's WAV sizes are filled in when it is finished; a stream, which
// cannot go back, gets them first, from the number of samples announced. The Windows build's
// writer, and every build's for WAV on standard output.
#pragma once

#include "platform/audio/recording/sound_file_writer.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

enum class PcmContainer { Raw, Wav };

class PcmFileWriter final : public SoundFileWriter {
public:
    // nullptr with `error` set when the file cannot be created.
    static std::unique_ptr<PcmFileWriter> create(const std::string& path, PcmContainer container, std::int32_t rate,
                                                 std::uint32_t channels, std::string& error);
    // Writes to `stream`, which stays open (standard output: its binary mode is the caller's);
    // `name` names it in messages. finish() fails unless `samples` were written. nullptr with
    // `error` set when the header cannot be written.
    static std::unique_ptr<PcmFileWriter> createOnStream(std::FILE* stream, const std::string& name,
                                                         PcmContainer container, std::int32_t rate,
                                                         std::uint32_t channels, std::int64_t samples,
                                                         std::string& error);
    ~PcmFileWriter() override;
    PcmFileWriter(const PcmFileWriter&) = delete;
    PcmFileWriter& operator=(const PcmFileWriter&) = delete;

    bool write(const std::int16_t* samples, std::int64_t count) override;
    bool finish() override;
    const std::string& error() const override { return error_; }

private:
    PcmFileWriter(std::FILE* file, bool ownsFile, std::string shownName, PcmContainer container,
                  std::uint32_t channels);
    bool fail(const char* what);
    bool writeHeader(std::int32_t rate, std::uint64_t dataBytes);
    bool writeSizes();
    bool finishStream();

    std::FILE* file_;
    bool ownsFile_;
    std::string shownName_; // the output as messages name it
    PcmContainer container_;
    std::uint32_t channels_;
    std::int64_t announced_ = -1; // samples a stream's header announced; -1 for a file
    std::uint64_t dataBytes_ = 0;
    std::string error_;
};

} // namespace platform
