// The input is a recording file: libsndfile opens it by its path, as the programs open theirs,
// and the converter takes it to the capture format (mono, 11025 Hz, 16-bit blocks). The same
// bytes then arrive on a pipe, as korvale-decode - reads them: a recording known by its header,
// or else raw PCM.
#include "converter_run.h"
#include "fuzz_check.h"
#include "input_file.h"

#include "platform/audio/recording/frame_source.h"
#include "platform/audio/recording/sndfile_source.h"
#include "platform/audio/recording/stream_source.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// About 24 s of audio at 11025 Hz: far more than any uncompressed input of the fuzzer's sizes
// holds.
constexpr std::uint64_t MaxFrames = std::uint64_t{1} << 18;
// A pipe holds 64 KiB: the stream is written whole before it is read.
constexpr std::size_t MaxStreamInput = 60000;

void CheckOpened(const platform::FrameSource& source)
{
    Require(source.channels() >= 1, "an opened recording has a channel");
    Require(source.rate() >= platform::MinSourceRate && source.rate() <= platform::MaxSourceRate,
            "an opened recording has a rate that can be decoded");
}

void ReadAsStream(const std::uint8_t* data, std::size_t size)
{
    int ends[2];
    Require(pipe(ends) == 0, "a pipe can be made");
    Require(write(ends[1], data, size) == static_cast<ssize_t>(size), "the pipe takes the input");
    close(ends[1]);
    std::string error;
    std::unique_ptr<platform::FrameSource> source = platform::OpenStreamSource(ends[0], true, "stream", 11025, error);
    if (!source) {
        Require(error.find("\"stream\"") != std::string::npos, "a refused stream is named in the message");
        return;
    }
    CheckOpened(*source);
    RunConverter(std::move(source), MaxFrames);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static InputFile file("recording");
    const std::string& path = file.hold(data, size);
    std::string error;
    std::unique_ptr<platform::FrameSource> source = platform::OpenSndfileSource(path, error);
    if (source) {
        CheckOpened(*source);
        RunConverter(std::move(source), MaxFrames);
    } else {
        Require(error.find("\"" + path + "\"") != std::string::npos, "a refused recording is named in the message");
    }
    if (size <= MaxStreamInput)
        ReadAsStream(data, size);
    return 0;
}
