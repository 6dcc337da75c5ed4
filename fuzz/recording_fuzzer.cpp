// The input is a recording file: libsndfile opens it by its path, as the programs open theirs,
// and the converter takes it to the capture format (mono, 11025 Hz, 16-bit blocks).
#include "converter_run.h"
#include "fuzz_check.h"

#include "platform/audio/recording/frame_source.h"
#include "platform/audio/recording/sndfile_source.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// About 24 s of audio: far more than any uncompressed input of the fuzzer's sizes holds.
constexpr std::uint64_t MaxSamples = std::uint64_t{1} << 18;

// A file in memory, reached through its /proc path; rewritten for every input.
class InputFile {
public:
    InputFile() : fd_(memfd_create("recording", MFD_CLOEXEC))
    {
        Require(fd_ >= 0, "memfd_create works");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const std::string& hold(const std::uint8_t* data, std::size_t size)
    {
        Require(ftruncate(fd_, 0) == 0, "the input file can be emptied");
        Require(pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size), "the input file can be written");
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InputFile file;
    const std::string& path = file.hold(data, size);
    std::string error;
    std::unique_ptr<platform::FrameSource> source = platform::OpenSndfileSource(path, error);
    if (!source) {
        Require(error.find("\"" + path + "\"") != std::string::npos, "a refused recording is named in the message");
        return 0;
    }
    Require(source->channels() >= 1, "an opened recording has a channel");
    Require(source->rate() >= platform::MinSourceRate && source->rate() <= platform::MaxSourceRate,
            "an opened recording has a rate that can be decoded");
    RunConverter(std::move(source), MaxSamples);
    return 0;
}
