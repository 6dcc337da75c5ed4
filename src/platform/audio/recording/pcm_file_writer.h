// Writing 16-bit mono PCM without libsndfile: raw little-endian samples, or a WAV file (RIFF,
// WAVE_FORMAT_PCM) whose sizes are filled in when it is finished. The Windows build's writer.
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
                                                 std::string& error);
    ~PcmFileWriter() override;
    PcmFileWriter(const PcmFileWriter&) = delete;
    PcmFileWriter& operator=(const PcmFileWriter&) = delete;

    bool write(const std::int16_t* samples, std::int64_t count) override;
    bool finish() override;
    const std::string& error() const override { return error_; }

private:
    PcmFileWriter(std::FILE* file, std::string path, PcmContainer container);
    bool fail(const char* what);
    bool writeHeader(std::int32_t rate);
    bool writeSizes();

    std::FILE* file_;
    std::string path_;
    PcmContainer container_;
    std::uint64_t dataBytes_ = 0;
    std::string error_;
};

} // namespace platform
