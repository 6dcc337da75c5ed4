#include "platform/audio/recording/pcm_file_writer.h"

#include "platform/core/stdio_file.h"
#include "platform/core/system_error.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace platform {

namespace {

constexpr std::uint32_t SizeInDs64 = 0xFFFFFFFFu; // an RF64 file's 32-bit sizes: "see the ds64 chunk"
constexpr std::size_t ChunkSamples = 4096;

void PutLittleEndian(unsigned char* at, std::uint64_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFFu);
}

// A WAV header for `dataBytes` of audio: RIFF (44 bytes) or RF64 (80 bytes, a ds64 chunk with the RIFF and data
// sizes and the frame count in 64 bits before the format chunk, an empty table of other chunks' sizes).
std::vector<unsigned char> WavHeader(bool rf64, std::int32_t rate, std::uint32_t channels, std::uint64_t dataBytes)
{
    std::vector<unsigned char> header;
    const auto put = [&](std::uint64_t value, std::size_t bytes) {
        for (std::size_t i = 0; i < bytes; ++i)
            header.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFFu));
    };
    const auto tag = [&](const char* text) { header.insert(header.end(), text, text + 4); };
    const std::uint32_t frameBytes = 2 * channels;
    const std::uint64_t headerBytes = rf64 ? 80 : 44;
    tag(rf64 ? "RF64" : "RIFF");
    put(rf64 ? SizeInDs64 : dataBytes + headerBytes - 8, 4);
    tag("WAVE");
    if (rf64) {
        tag("ds64");
        put(28, 4);
        put(dataBytes + headerBytes - 8, 8);
        put(dataBytes, 8);
        put(dataBytes / frameBytes, 8);
        put(0, 4);
    }
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(channels, 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint64_t>(static_cast<std::uint32_t>(rate)) * frameBytes, 4); // bytes per second
    put(frameBytes, 2);
    put(16, 2); // bits per sample
    tag("data");
    put(rf64 ? SizeInDs64 : dataBytes, 4);
    return header;
}

std::uint64_t DataBytes(std::uint32_t channels, std::int64_t samples)
{
    return std::uint64_t{2} * channels * static_cast<std::uint64_t>(std::max<std::int64_t>(samples, 0));
}

} // namespace

std::unique_ptr<PcmFileWriter> PcmFileWriter::create(const std::string& path, PcmContainer container, std::int32_t rate,
                                                     std::uint32_t channels, std::int64_t samples, std::string& error,
                                                     std::uint64_t dataLimit)
{
    std::FILE* file = OpenStdioFile(path, "wb");
    if (!file) {
        error = "cannot write \"" + path + "\": " + SystemErrorText(errno);
        return nullptr;
    }
    std::unique_ptr<PcmFileWriter> writer(
        new PcmFileWriter(file, true, "\"" + path + "\"", container, rate, channels, samples, dataLimit));
    if (container == PcmContainer::Wav && !writer->writeHeader(0)) { // the sizes come at the end
        error = writer->error();
        return nullptr;
    }
    return writer;
}

std::unique_ptr<PcmFileWriter> PcmFileWriter::createOnStream(std::FILE* stream, const std::string& name,
                                                             PcmContainer container, std::int32_t rate,
                                                             std::uint32_t channels, std::int64_t samples,
                                                             std::string& error, std::uint64_t dataLimit)
{
    std::unique_ptr<PcmFileWriter> writer(
        new PcmFileWriter(stream, false, name, container, rate, channels, samples, dataLimit));
    if (container == PcmContainer::Wav && !writer->writeHeader(DataBytes(channels, samples))) {
        error = writer->error();
        return nullptr;
    }
    return writer;
}

PcmFileWriter::PcmFileWriter(std::FILE* file, bool ownsFile, std::string shownName, PcmContainer container,
                             std::int32_t rate, std::uint32_t channels, std::int64_t samples, std::uint64_t dataLimit)
    : file_(file), ownsFile_(ownsFile), shownName_(std::move(shownName)), container_(container), rate_(rate),
      channels_(channels), announced_(samples), rf64_(DataBytes(channels, samples) > dataLimit), dataLimit_(dataLimit)
{
}

PcmFileWriter::~PcmFileWriter()
{
    if (file_ && ownsFile_)
        std::fclose(file_);
}

bool PcmFileWriter::fail(const char* what)
{
    error_ = std::string(what) + " " + shownName_ + ": " + SystemErrorText(errno != 0 ? errno : EIO);
    return false;
}

bool PcmFileWriter::writeHeader(std::uint64_t dataBytes)
{
    const std::vector<unsigned char> header = WavHeader(rf64_, rate_, channels_, dataBytes);
    errno = 0;
    return std::fwrite(header.data(), 1, header.size(), file_) == header.size() || fail("cannot write");
}

bool PcmFileWriter::write(const std::int16_t* samples, std::int64_t count)
{
    const std::size_t frameBytes = 2 * std::size_t{channels_};
    if (container_ == PcmContainer::Wav && !rf64_
        && dataBytes_ + frameBytes * static_cast<std::uint64_t>(count) > dataLimit_) {
        error_ = "cannot write " + shownName_ + ": more samples than the " + std::to_string(announced_)
            + " announced, past what a RIFF WAV header counts";
        return false;
    }
    std::vector<unsigned char> bytes(frameBytes * ChunkSamples);
    errno = 0;
    for (std::int64_t left = count; left > 0;) {
        const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(left, ChunkSamples));
        for (std::size_t i = 0; i < piece; ++i)
            for (std::size_t c = 0; c < channels_; ++c)
                PutLittleEndian(&bytes[frameBytes * i + 2 * c], static_cast<std::uint16_t>(samples[i]), 2);
        if (std::fwrite(bytes.data(), 1, frameBytes * piece, file_) != frameBytes * piece)
            return fail("cannot write");
        samples += piece;
        left -= static_cast<std::int64_t>(piece);
        dataBytes_ += frameBytes * piece;
    }
    return true;
}

bool PcmFileWriter::finishStream()
{
    errno = 0;
    if (std::fflush(file_) != 0)
        return fail("cannot write");
    const std::int64_t written = static_cast<std::int64_t>(dataBytes_ / (2 * std::uint64_t{channels_}));
    if (container_ == PcmContainer::Raw || written == announced_)
        return true;
    error_ = "cannot complete " + shownName_ + ": " + std::to_string(written) + " samples written, "
        + std::to_string(announced_) + " announced in the WAV header";
    return false;
}

bool PcmFileWriter::finish()
{
    if (!ownsFile_) {
        const bool finished = finishStream();
        file_ = nullptr;
        return finished;
    }
    errno = 0;
    const bool sized = container_ == PcmContainer::Raw
        || ((std::fseek(file_, 0, SEEK_SET) == 0 || fail("cannot complete")) && writeHeader(dataBytes_));
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return sized && (closed || fail("cannot complete"));
}

} // namespace platform
