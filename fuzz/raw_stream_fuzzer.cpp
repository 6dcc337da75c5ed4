// The input is a raw stream and the way it arrives:
//
//   rate (4 bytes, little-endian), then pieces of [length][read size][length bytes of PCM]
//
// (the last piece may be cut short). Each piece is written to a pipe and read at once with at
// most `read size` frames (0 meaning the converter's 1024), so samples split across pieces,
// odd bytes and short reads all occur. The samples read must be exactly the stream's signed
// 16-bit little-endian values. The whole stream is then read again through the converter.
#include "converter_run.h"
#include "fuzz_check.h"

#include "platform/audio/recording/frame_source.h"
#include "platform/audio/recording/raw_stream_source.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A pipe holds 64 KiB; the converter run writes the whole stream before reading it.
constexpr std::size_t MaxInput = 60000;
constexpr std::uint64_t MaxFrames = std::uint64_t{1} << 18;
constexpr std::int64_t ConverterReadFrames = 1024;

struct Piece {
    std::int64_t readFrames;
    const std::uint8_t* bytes;
    std::size_t size;
};

struct Stream {
    std::uint32_t rate = 0;
    std::vector<Piece> pieces;
    std::vector<std::uint8_t> bytes; // all pieces in order
};

Stream Split(const std::uint8_t* data, std::size_t size)
{
    Stream stream;
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        stream.rate |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    for (std::size_t at = 4; at + 2 <= size;) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 2);
        const std::int64_t readFrames = data[at + 1] == 0 ? ConverterReadFrames : data[at + 1];
        stream.pieces.push_back({readFrames, data + at + 2, length});
        stream.bytes.insert(stream.bytes.end(), data + at + 2, data + at + 2 + length);
        at += 2 + length;
    }
    return stream;
}

class Pipe {
public:
    Pipe() { Require(pipe(ends_) == 0, "a pipe can be made"); }
    ~Pipe()
    {
        close(ends_[0]);
        closeWriter();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int reader() const { return ends_[0]; }
    void write(const std::uint8_t* bytes, std::size_t size)
    {
        Require(::write(ends_[1], bytes, size) == static_cast<ssize_t>(size), "the pipe takes the piece");
    }
    void closeWriter()
    {
        if (ends_[1] >= 0)
            close(ends_[1]);
        ends_[1] = -1;
    }
    std::size_t held() const
    {
        int bytes = 0;
        Require(ioctl(ends_[0], FIONREAD, &bytes) == 0, "a pipe tells what it holds");
        return static_cast<std::size_t>(bytes);
    }

private:
    int ends_[2] = {-1, -1};
};

float SampleAt(const std::vector<std::uint8_t>& bytes, std::size_t index)
{
    const auto value = static_cast<std::int16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
    return static_cast<float>(value) / 32768.0f;
}

// Reads while the pipe holds anything, never waiting on an empty one; `next` is the index of
// the next sample the stream must deliver.
void ReadWhatIsThere(platform::FrameSource& source, Pipe& pipe, std::int64_t readFrames, std::size_t& next,
                     const std::vector<std::uint8_t>& bytes)
{
    std::vector<float> frames(static_cast<std::size_t>(readFrames));
    while (pipe.held() > 0) {
        const std::int64_t got = source.read(frames.data(), readFrames);
        if (got == platform::FrameSource::NotYet)
            continue;
        Require(got > 0 && got <= readFrames, "a stream with bytes waiting delivers frames, at most those asked for");
        for (std::int64_t i = 0; i < got; ++i, ++next)
            Require(2 * next + 1 < bytes.size() && frames[static_cast<std::size_t>(i)] == SampleAt(bytes, next),
                    "each frame is the stream's next little-endian sample");
    }
}

void ReadPieceByPiece(const Stream& stream)
{
    Pipe pipe;
    std::string error;
    std::unique_ptr<platform::FrameSource> source =
        platform::OpenRawStreamSource(pipe.reader(), false, "pieces", stream.rate, error);
    Require(source != nullptr, "a stream at a usable rate opens");
    Require(source->channels() == 1 && source->rate() == stream.rate, "a raw stream is mono at its given rate");
    std::size_t next = 0;
    for (const Piece& piece : stream.pieces) {
        pipe.write(piece.bytes, piece.size);
        ReadWhatIsThere(*source, pipe, piece.readFrames, next, stream.bytes);
    }
    pipe.closeWriter();
    float frame = 0.0f;
    Require(source->read(&frame, 1) == 0, "a stream whose writer closed ends");
    Require(next == stream.bytes.size() / 2, "every whole sample is delivered, a last odd byte is not");
}

void ReadThroughTheConverter(const Stream& stream)
{
    Pipe pipe;
    pipe.write(stream.bytes.data(), stream.bytes.size());
    pipe.closeWriter();
    std::string error;
    std::unique_ptr<platform::FrameSource> source =
        platform::OpenRawStreamSource(pipe.reader(), false, "whole", stream.rate, error);
    const ConverterRun run = RunConverter(std::move(source), MaxFrames);
    if (run.status == platform::BlockConverter::Status::Block)
        return; // stopped early
    Require(run.framesIn == stream.bytes.size() / 2, "the converter reads the whole stream");
    Require((run.status == platform::BlockConverter::Status::End) == (run.framesIn > 0),
            "a stream ends well unless it holds no whole sample");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > MaxInput)
        return 0;
    const Stream stream = Split(data, size);
    const bool usable = stream.rate >= platform::MinSourceRate && stream.rate <= platform::MaxSourceRate;
    if (!usable) {
        std::string error;
        Require(platform::OpenRawStreamSource(-1, false, "refused", stream.rate, error) == nullptr,
                "a stream at a rate that cannot be decoded is refused");
        Require(error.find("\"refused\"") != std::string::npos, "a refused stream is named in the message");
        return 0;
    }
    ReadPieceByPiece(stream);
    ReadThroughTheConverter(stream);
    return 0;
}
