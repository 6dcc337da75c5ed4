#include "platform/audio/recording/pcm_file_writer.h"

#include "platform/core/system_error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>
#include <vector>

namespace platform {

namespace {

constexpr std::size_t HeaderBytes = 44;
constexpr std::uint64_t MostDataBytes = 0xFFFFFFFFu - (HeaderBytes - 8); // the RIFF size is 32-bit
constexpr std::uint32_t UnknownSize = 0xFFFFFFFFu; // "up to the end of the stream", as streaming writers mark it
constexpr std::size_t ChunkSamples = 4096;

void PutLittleEndian(unsigned char* at, std::uint32_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFFu);
}

// The RIFF chunk's size and the data chunk's: both unknown past what 32 bits can count.
void PutSizes(unsigned char* header, std::uint64_t dataBytes)
{
    const bool fits = dataBytes <= MostDataBytes;
    PutLittleEndian(header + 4, fits ? static_cast<std::uint32_t>(dataBytes + HeaderBytes - 8) : UnknownSize, 4);
    PutLittleEndian(header + 40, fits ? static_cast<std::uint32_t>(dataBytes) : UnknownSize, 4);
}

} // namespace

std::unique_ptr<PcmFileWriter> PcmFileWriter::create(const std::string& path, PcmContainer container,
                                                     std::int32_t rate, std::uint32_t channels, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write \"" + path + "\": " + SystemErrorText(errno);
        return nullptr;
    }
    std::unique_ptr<PcmFileWriter> writer(new PcmFileWriter(file, true, "\"" + path + "\"", container, channels));
    if (container == PcmContainer::Wav && !writer->writeHeader(rate, 0)) { // the sizes come at the end
        error = writer->error();
        return nullptr;
    }
    return writer;
}

std::unique_ptr<PcmFileWriter> PcmFileWriter::createOnStream(std::FILE* stream, const std::string& name,
                                                             PcmContainer container, std::int32_t rate,
                                                             std::uint32_t channels, std::int64_t samples,
                                                             std::string& error)
{
    std::unique_ptr<PcmFileWriter> writer(new PcmFileWriter(stream, false, name, container, channels));
    writer->announced_ = samples;
    if (container == PcmContainer::Wav
        && !writer->writeHeader(rate, std::uint64_t{2} * channels * static_cast<std::uint64_t>(samples))) {
        error = writer->error();
        return nullptr;
    }
    return writer;
}

PcmFileWriter::PcmFileWriter(std::FILE* file, bool ownsFile, std::string shownName, PcmContainer container,
                             std::uint32_t channels)
    : file_(file), ownsFile_(ownsFile), shownName_(std::move(shownName)), container_(container), channels_(channels)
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

bool PcmFileWriter::writeHeader(std::int32_t rate, std::uint64_t dataBytes)
{
    std::array<unsigned char, HeaderBytes> header{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                                  'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0};
    const auto samplesPerSecond = static_cast<std::uint32_t>(rate);
    PutLittleEndian(&header[22], channels_, 2);
    PutLittleEndian(&header[24], samplesPerSecond, 4);
    PutLittleEndian(&header[28], samplesPerSecond * 2 * channels_, 4); // bytes per second
    PutLittleEndian(&header[32], 2 * channels_, 2);                    // bytes per frame
    PutLittleEndian(&header[34], 16, 2);                   // bits per sample
    const unsigned char data[] = {'d', 'a', 't', 'a'};
    std::copy(std::begin(data), std::end(data), &header[36]);
    PutSizes(header.data(), dataBytes);
    errno = 0;
    return std::fwrite(header.data(), 1, header.size(), file_) == header.size() || fail("cannot write");
}

bool PcmFileWriter::write(const std::int16_t* samples, std::int64_t count)
{
    // A stream's header said how long it is before the samples came.
    const std::size_t frameBytes = 2 * std::size_t{channels_};
    if (container_ == PcmContainer::Wav && ownsFile_ && dataBytes_ + frameBytes * static_cast<std::uint64_t>(count) > MostDataBytes) {
        error_ = "cannot write " + shownName_ + ": a WAV file holds at most 4 GiB of samples (write .raw instead)";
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

bool PcmFileWriter::writeSizes()
{
    std::array<unsigned char, HeaderBytes> header{};
    PutSizes(header.data(), dataBytes_);
    errno = 0;
    if (std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(&header[4], 1, 4, file_) != 4)
        return fail("cannot complete");
    if (std::fseek(file_, 40, SEEK_SET) != 0 || std::fwrite(&header[40], 1, 4, file_) != 4)
        return fail("cannot complete");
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
    const bool sized = container_ == PcmContainer::Raw || writeSizes();
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return sized && (closed || fail("cannot complete"));
}

} // namespace platform
