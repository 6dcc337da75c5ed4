#include "platform/audio/recording/pcm_file_writer.h"

#include "platform/core/system_error.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iterator>

namespace platform {

namespace {

constexpr std::size_t HeaderBytes = 44;
constexpr std::uint64_t MostDataBytes = 0xFFFFFFFFu - (HeaderBytes - 8); // the RIFF size is 32-bit
constexpr std::size_t ChunkSamples = 4096;

void PutLittleEndian(unsigned char* at, std::uint32_t value, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>((value >> (8 * i)) & 0xFFu);
}

} // namespace

std::unique_ptr<PcmFileWriter> PcmFileWriter::create(const std::string& path, PcmContainer container,
                                                     std::int32_t rate, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write \"" + path + "\": " + SystemErrorText(errno);
        return nullptr;
    }
    std::unique_ptr<PcmFileWriter> writer(new PcmFileWriter(file, path, container));
    if (container == PcmContainer::Wav && !writer->writeHeader(rate)) {
        error = writer->error();
        return nullptr;
    }
    return writer;
}

PcmFileWriter::PcmFileWriter(std::FILE* file, std::string path, PcmContainer container)
    : file_(file), path_(std::move(path)), container_(container)
{
}

PcmFileWriter::~PcmFileWriter()
{
    if (file_)
        std::fclose(file_);
}

bool PcmFileWriter::fail(const char* what)
{
    error_ = std::string(what) + " \"" + path_ + "\": " + SystemErrorText(errno != 0 ? errno : EIO);
    return false;
}

// The sizes stay 0 until finish() knows them.
bool PcmFileWriter::writeHeader(std::int32_t rate)
{
    std::array<unsigned char, HeaderBytes> header{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                                  'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0};
    const auto samplesPerSecond = static_cast<std::uint32_t>(rate);
    PutLittleEndian(&header[24], samplesPerSecond, 4);
    PutLittleEndian(&header[28], samplesPerSecond * 2, 4); // bytes per second
    PutLittleEndian(&header[32], 2, 2);                    // bytes per frame
    PutLittleEndian(&header[34], 16, 2);                   // bits per sample
    const unsigned char data[] = {'d', 'a', 't', 'a'};
    std::copy(std::begin(data), std::end(data), &header[36]);
    errno = 0;
    return std::fwrite(header.data(), 1, header.size(), file_) == header.size() || fail("cannot write");
}

bool PcmFileWriter::write(const std::int16_t* samples, std::int64_t count)
{
    if (container_ == PcmContainer::Wav && dataBytes_ + 2 * static_cast<std::uint64_t>(count) > MostDataBytes) {
        error_ = "cannot write \"" + path_ + "\": a WAV file holds at most 4 GiB of samples (write .raw instead)";
        return false;
    }
    std::array<unsigned char, 2 * ChunkSamples> bytes{};
    errno = 0;
    for (std::int64_t left = count; left > 0;) {
        const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(left, ChunkSamples));
        for (std::size_t i = 0; i < piece; ++i)
            PutLittleEndian(&bytes[2 * i], static_cast<std::uint16_t>(samples[i]), 2);
        if (std::fwrite(bytes.data(), 1, 2 * piece, file_) != 2 * piece)
            return fail("cannot write");
        samples += piece;
        left -= static_cast<std::int64_t>(piece);
        dataBytes_ += 2 * piece;
    }
    return true;
}

bool PcmFileWriter::writeSizes()
{
    std::array<unsigned char, 4> size{};
    errno = 0;
    PutLittleEndian(size.data(), static_cast<std::uint32_t>(dataBytes_ + HeaderBytes - 8), 4);
    if (std::fseek(file_, 4, SEEK_SET) != 0 || std::fwrite(size.data(), 1, 4, file_) != 4)
        return fail("cannot complete");
    PutLittleEndian(size.data(), static_cast<std::uint32_t>(dataBytes_), 4);
    if (std::fseek(file_, 40, SEEK_SET) != 0 || std::fwrite(size.data(), 1, 4, file_) != 4)
        return fail("cannot complete");
    return true;
}

bool PcmFileWriter::finish()
{
    const bool sized = container_ == PcmContainer::Raw || writeSizes();
    errno = 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return sized && (closed || fail("cannot complete"));
}

} // namespace platform
