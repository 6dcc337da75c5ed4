// The Windows build's recordings: WAV files and WAV streams through winmm's mmio functions,
// and the time a WAV file tells of its making (its bext chunk). The samples are scaled to
// floats as libsndfile scales them (by the power of two of their width; 8-bit PCM is
// unsigned), so both builds hand the block converter the same frames.
#include "platform/audio/recording/mmio_wav_source.h"

#include "platform/audio/audio_duration.h"
#include "platform/audio/recording/recording_dating.h"
#include "platform/audio/recording/recording_source.h"
#include "platform/audio/recording/stream_source.h"
#include "platform/core/win32/wide_text.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

// The system's headers last: their macros would rename our code.
#include <windows.h>
#include <mmsystem.h>

namespace platform {

namespace {

static_assert(std::endian::native == std::endian::little, "16-bit samples are read into place");
static_assert(sizeof(void*) <= sizeof(DWORD), "the stream's I/O procedure finds its stream in adwInfo[0]");

// The format tags of a fmt chunk that are read; an extensible format names one of them in the
// first two bytes of its subformat, a GUID whose other bytes are these.
constexpr std::uint32_t TagPcm = 0x0001;
constexpr std::uint32_t TagFloat = 0x0003;
constexpr std::uint32_t TagExtensible = 0xFFFE;
constexpr unsigned char SubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                             0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::size_t PlainFormatBytes = 16;
constexpr std::size_t ExtensibleFormatBytes = 40;

// A bext chunk: the origination date (10 bytes) and time (8) after the description (256), the
// originator (32) and its reference (32). A shorter chunk than its fixed part is none, as
// libsndfile has it.
constexpr std::size_t BextDateAt = 320;
constexpr std::size_t BextTimeAt = 330;
constexpr std::size_t BextFieldsEnd = 338;
constexpr DWORD BextMinBytes = 602;

constexpr std::int64_t MaxBytesPerRead = 1 << 20;

enum class Encoding { Unsigned8, Signed16, Signed24, Signed32, Float32, Float64 };

struct WavFormat {
    Encoding encoding = Encoding::Signed16;
    std::uint32_t channels = 0;
    std::uint32_t rate = 0;
    std::uint32_t frameBytes = 0;
};

struct WavHeader {
    WavFormat format;
    DWORD dataBytes = 0;  // as the data chunk says
    DWORD dataOffset = 0; // where the audio begins
    std::optional<BroadcastOrigination> origination;
};

struct MmioCloser {
    void operator()(HMMIO mmio) const { ::mmioClose(mmio, 0); }
};
using MmioHandle = std::unique_ptr<std::remove_pointer_t<HMMIO>, MmioCloser>;

std::uint32_t Le16(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8;
}

std::uint32_t Le32(const unsigned char* bytes) { return Le16(bytes) | Le16(bytes + 2) << 16; }

// A fixed-size text field, up to its first NUL.
std::string FieldText(const unsigned char* field, std::size_t size)
{
    const auto* text = reinterpret_cast<const char*>(field);
    return std::string(text, std::find(text, text + size, '\0'));
}

std::string TagName(std::uint32_t tag)
{
    switch (tag) {
    case 0x0002:
        return "Microsoft ADPCM";
    case 0x0006:
        return "A-law";
    case 0x0007:
        return "u-law";
    case 0x0011:
        return "IMA ADPCM";
    case 0x0031:
        return "GSM 6.10";
    case 0x0055:
        return "MPEG layer 3";
    default:
        return "of format tag " + std::to_string(tag);
    }
}

// How the samples are stored, from the format tag and the bits per sample.
std::optional<Encoding> EncodingOf(std::uint32_t tag, std::uint32_t bits)
{
    if (tag == TagPcm && bits == 8)
        return Encoding::Unsigned8;
    if (tag == TagPcm && bits == 16)
        return Encoding::Signed16;
    if (tag == TagPcm && bits == 24)
        return Encoding::Signed24;
    if (tag == TagPcm && bits == 32)
        return Encoding::Signed32;
    if (tag == TagFloat && bits == 32)
        return Encoding::Float32;
    if (tag == TagFloat && bits == 64)
        return Encoding::Float64;
    return std::nullopt;
}

// The fmt chunk's `size` bytes (at most ExtensibleFormatBytes of it); `why` says what is wrong
// with it.
std::optional<WavFormat> ParseFormat(const unsigned char* fmt, std::size_t size, std::string& why)
{
    if (size < PlainFormatBytes) {
        why = "its fmt chunk is cut short";
        return std::nullopt;
    }
    std::uint32_t tag = Le16(fmt);
    const std::uint32_t bits = Le16(fmt + 14);
    if (tag == TagExtensible) {
        if (size < ExtensibleFormatBytes) {
            why = "its extensible fmt chunk is cut short";
            return std::nullopt;
        }
        tag = std::memcmp(fmt + 26, SubformatTail, sizeof SubformatTail) == 0 ? Le16(fmt + 24) : 0;
        if (tag == 0) {
            why = "its audio is in an extensible subformat that is neither PCM nor float";
            return std::nullopt;
        }
    }
    const std::optional<Encoding> encoding = EncodingOf(tag, bits);
    if (!encoding) {
        why = "its audio is " + (tag == TagPcm || tag == TagFloat ? std::to_string(bits) + "-bit " : std::string())
            + (tag == TagPcm         ? "PCM"
                   : tag == TagFloat ? "float"
                                     : TagName(tag))
            + "; the Windows build reads WAV of 8, 16, 24 or 32-bit PCM and 32 or 64-bit float";
        return std::nullopt;
    }
    WavFormat format{*encoding, Le16(fmt + 2), Le32(fmt + 4), Le16(fmt + 12)};
    if (format.channels > 0 && format.frameBytes != format.channels * (bits / 8)) {
        why = "its fmt chunk gives " + std::to_string(format.frameBytes) + " bytes a frame for "
            + std::to_string(format.channels) + " channels of " + std::to_string(bits) + " bits";
        return std::nullopt;
    }
    return format;
}

// Exactly `bytes.size()` bytes from where `mmio` stands.
bool ReadAll(HMMIO mmio, std::vector<unsigned char>& bytes)
{
    const LONG size = static_cast<LONG>(bytes.size());
    return ::mmioRead(mmio, reinterpret_cast<HPSTR>(bytes.data()), size) == size;
}

// The chunk's first `count` bytes (it must hold them); `mmio` stands at its data.
std::optional<std::vector<unsigned char>> ChunkStart(HMMIO mmio, std::size_t count)
{
    std::vector<unsigned char> bytes(count);
    if (!ReadAll(mmio, bytes))
        return std::nullopt;
    return bytes;
}

// The header of the RIFF WAVE file `mmio` reads, chunk by chunk from its start: the format,
// where the audio is and, when `toTheEnd`, the origination in a bext chunk anywhere after it
// (else only one before the audio). Stops at the audio's start unless `toTheEnd`.
std::optional<WavHeader> ReadHeader(HMMIO mmio, bool toTheEnd, std::string& why)
{
    MMCKINFO riff{};
    if (::mmioDescend(mmio, &riff, nullptr, 0) != MMSYSERR_NOERROR || riff.ckid != FOURCC_RIFF
        || riff.fccType != mmioFOURCC('W', 'A', 'V', 'E')) {
        why = "it is not a WAV file (its header is not RIFF WAVE); the Windows build reads no other recordings";
        return std::nullopt;
    }
    std::optional<WavFormat> format;
    std::optional<WavHeader> header;
    std::optional<BroadcastOrigination> origination;
    // No parent chunk is given: a stream's RIFF size may be a placeholder that a parent's end
    // computed from it would wrap past.
    for (MMCKINFO chunk{}; ::mmioDescend(mmio, &chunk, nullptr, 0) == MMSYSERR_NOERROR; chunk = MMCKINFO{}) {
        if (chunk.ckid == mmioFOURCC('f', 'm', 't', ' ') && !format) {
            const auto bytes = ChunkStart(mmio, std::min<std::size_t>(chunk.cksize, ExtensibleFormatBytes));
            if (!bytes) {
                why = "its fmt chunk is cut short";
                return std::nullopt;
            }
            if (!(format = ParseFormat(bytes->data(), bytes->size(), why)))
                return std::nullopt;
        } else if (chunk.ckid == mmioFOURCC('d', 'a', 't', 'a') && !header) {
            if (!format) {
                why = "its audio comes before its fmt chunk";
                return std::nullopt;
            }
            header = WavHeader{*format, chunk.cksize, chunk.dwDataOffset, std::nullopt};
            if (!toTheEnd)
                break;
        } else if (chunk.ckid == mmioFOURCC('b', 'e', 'x', 't') && chunk.cksize >= BextMinBytes && !origination) {
            if (const auto bytes = ChunkStart(mmio, BextFieldsEnd))
                origination = BroadcastOrigination{FieldText(bytes->data() + BextDateAt, BextTimeAt - BextDateAt),
                                                   FieldText(bytes->data() + BextTimeAt, BextFieldsEnd - BextTimeAt)};
        }
        if (::mmioAscend(mmio, &chunk, 0) != MMSYSERR_NOERROR)
            break;
    }
    if (!header) {
        why = format ? "its header is cut short: it has no data chunk" : "its header is cut short: it has no fmt chunk";
        return std::nullopt;
    }
    header->origination = origination;
    return header;
}

// Why mmioOpen could not open a file, from the error it gives.
std::string OpenFailure(UINT error)
{
    switch (error) {
    case MMIOERR_FILENOTFOUND:
        return "No such file";
    case MMIOERR_PATHNOTFOUND:
        return "No such folder";
    case MMIOERR_ACCESSDENIED:
        return "Access is denied";
    case MMIOERR_SHARINGVIOLATION:
        return "Another program has it open";
    case MMIOERR_TOOMANYOPENFILES:
        return "Too many files are open";
    case MMIOERR_OUTOFMEMORY:
        return "Out of memory";
    default:
        return "mmioOpen failed (error " + std::to_string(error) + ")";
    }
}

// The file at `path` (UTF-8), read with the system's own file procedure, named so that a "+"
// in the path is not taken for a compound file's element.
MmioHandle OpenFile(const std::string& path, std::string& error)
{
    std::wstring wide = WideFromUtf8(path);
    MMIOINFO info{};
    info.fccIOProc = FOURCC_DOS;
    MmioHandle mmio(::mmioOpenW(wide.data(), &info, MMIO_READ | MMIO_DENYNONE));
    if (!mmio)
        error = InputMessage("Cannot open recording", path, ": " + OpenFailure(info.wErrorRet));
    return mmio;
}

RewindableStream& StreamOf(const MMIOINFO& info)
{
    return *reinterpret_cast<RewindableStream*>(static_cast<std::uintptr_t>(info.adwInfo[0]));
}

// mmio's I/O procedure for a RewindableStream, read only; adwInfo[0] holds the stream.
LRESULT CALLBACK StreamIoProcedure(LPSTR state, UINT message, LPARAM first, LPARAM second)
{
    MMIOINFO& info = *reinterpret_cast<MMIOINFO*>(state);
    switch (message) {
    case MMIOM_READ: {
        RewindableStream& stream = StreamOf(info);
        const std::int64_t got = stream.read(reinterpret_cast<void*>(first), second);
        if (!stream.failure().empty())
            return -1;
        info.lDiskOffset = static_cast<LONG>(stream.tell());
        return static_cast<LRESULT>(got);
    }
    case MMIOM_SEEK: {
        // The whences are the C library's, which the stream takes.
        const std::int64_t at = StreamOf(info).seek(static_cast<LONG>(first), static_cast<int>(second));
        if (at < 0)
            return -1;
        info.lDiskOffset = static_cast<LONG>(at);
        return static_cast<LRESULT>(at);
    }
    default: // opening and closing: the stream's owner does both
        return 0;
    }
}

MmioHandle OpenStreamMmio(RewindableStream& stream, const std::string& name, std::string& error)
{
    MMIOINFO info{};
    info.pIOProc = StreamIoProcedure;
    info.adwInfo[0] = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(&stream));
    MmioHandle mmio(::mmioOpenW(nullptr, &info, MMIO_READ));
    if (!mmio)
        error = InputMessage("Cannot open recording", name,
                             ": mmioOpen failed (error " + std::to_string(info.wErrorRet) + ")");
    return mmio;
}

// Samples as libsndfile scales them to floats.
void ToFloats(Encoding encoding, const unsigned char* bytes, std::size_t samples, float* out)
{
    switch (encoding) {
    case Encoding::Unsigned8:
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = static_cast<float>(static_cast<int>(bytes[i]) - 128) * (1.0f / 128.0f);
        return;
    case Encoding::Signed16:
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = static_cast<float>(static_cast<std::int16_t>(Le16(bytes + 2 * i))) * (1.0f / 32768.0f);
        return;
    case Encoding::Signed24:
        for (std::size_t i = 0; i < samples; ++i) {
            const unsigned char* sample = bytes + 3 * i;
            const std::uint32_t value = static_cast<std::uint32_t>(sample[0]) << 8
                | static_cast<std::uint32_t>(sample[1]) << 16 | static_cast<std::uint32_t>(sample[2]) << 24;
            out[i] = static_cast<float>(static_cast<std::int32_t>(value)) * (1.0f / 2147483648.0f);
        }
        return;
    case Encoding::Signed32:
        for (std::size_t i = 0; i < samples; ++i)
            out[i] = static_cast<float>(static_cast<std::int32_t>(Le32(bytes + 4 * i))) * (1.0f / 2147483648.0f);
        return;
    case Encoding::Float32:
        std::memcpy(out, bytes, samples * sizeof(float));
        return;
    case Encoding::Float64:
        for (std::size_t i = 0; i < samples; ++i) {
            double value = 0;
            std::memcpy(&value, bytes + 8 * i, sizeof value);
            out[i] = static_cast<float>(value);
        }
        return;
    }
}

class MmioWavSource final : public FrameSource {
public:
    // `stream`: what mmio reads through our I/O procedure, when the input is not a file.
    MmioWavSource(std::string name, std::unique_ptr<RewindableStream> stream, MmioHandle mmio, const WavFormat& format,
                  std::int64_t frames)
        : name_(std::move(name)), stream_(std::move(stream)), mmio_(std::move(mmio)), format_(format), left_(frames)
    {
    }

    const std::string& name() const override { return name_; }
    std::uint32_t channels() const override { return format_.channels; }
    std::uint32_t rate() const override { return format_.rate; }
    const std::string& error() const override { return error_; }
    bool waitsForInput() const override { return stream_ != nullptr; }
    bool holdsShorts() const override { return format_.encoding == Encoding::Signed16; }

    std::int64_t read(float* frames, std::int64_t maxFrames) override
    {
        const std::int64_t wanted = framesToRead(maxFrames);
        if (wanted <= 0)
            return wanted;
        bytes_.resize(std::max(bytes_.size(), static_cast<std::size_t>(wanted) * format_.frameBytes));
        const std::int64_t got = readInto(bytes_.data(), wanted);
        if (got > 0)
            ToFloats(format_.encoding, bytes_.data(), static_cast<std::size_t>(got) * format_.channels, frames);
        return got;
    }

    std::int64_t readShorts(std::int16_t* frames, std::int64_t maxFrames) override
    {
        if (!holdsShorts())
            return Failed;
        const std::int64_t wanted = framesToRead(maxFrames);
        return wanted <= 0 ? wanted : readInto(frames, wanted);
    }

    void interrupt() override
    {
        if (stream_)
            stream_->interrupt();
    }

private:
    // How many frames the next read asks for: NotYet when there is no room for one, 0 at the
    // end of the audio.
    std::int64_t framesToRead(std::int64_t maxFrames) const
    {
        if (maxFrames < 1)
            return NotYet;
        return std::min({maxFrames, left_, std::max<std::int64_t>(MaxBytesPerRead / format_.frameBytes, 1)});
    }

    // `frames` whole frames into `into` as they are stored; fewer where the input ends.
    std::int64_t readInto(void* into, std::int64_t frames)
    {
        const auto bytes = static_cast<LONG>(frames * format_.frameBytes);
        const LONG got = ::mmioRead(mmio_.get(), static_cast<HPSTR>(into), bytes);
        if (got < 0 || (stream_ && !stream_->failure().empty())) {
            const std::string why = stream_ && !stream_->failure().empty() ? stream_->failure() : "mmioRead failed";
            error_ = InputMessage("Cannot read recording", name_, ": " + why);
            return Failed;
        }
        // A short read is the input's end; a part of a frame there is no frame.
        left_ = got < bytes ? 0 : left_ - frames;
        return got / static_cast<LONG>(format_.frameBytes);
    }

    std::string name_;
    std::unique_ptr<RewindableStream> stream_; // outlives mmio_, which reads it
    MmioHandle mmio_;
    WavFormat format_;
    std::int64_t left_; // frames the data chunk holds beyond those read
    std::vector<unsigned char> bytes_;
    std::string error_;
};

// How many frames a file's audio holds: what its data chunk says, cut to the file's length.
std::int64_t FileFrames(HMMIO mmio, const WavHeader& header)
{
    const LONG fileBytes = ::mmioSeek(mmio, 0, SEEK_END);
    const std::int64_t there = fileBytes < 0 ? 0 : static_cast<std::int64_t>(static_cast<DWORD>(fileBytes));
    const std::int64_t bytes =
        std::min<std::int64_t>(header.dataBytes, std::max<std::int64_t>(there - header.dataOffset, 0));
    return bytes / header.format.frameBytes;
}

// Why a recording with `header` and `frames` cannot be decoded; empty when it can.
std::string UnusableBecause(const std::string& name, const WavHeader& header, std::int64_t frames)
{
    return UnusableRecordingError(name, frames, header.format.channels, header.format.rate);
}

} // namespace

std::unique_ptr<FrameSource> OpenMmioWavFile(const std::string& path, std::string& error)
{
    MmioHandle mmio = OpenFile(path, error);
    if (!mmio)
        return nullptr;
    std::string why;
    const std::optional<WavHeader> header = ReadHeader(mmio.get(), false, why);
    if (!header) {
        error = InputMessage("Cannot open recording", path, ": " + why);
        return nullptr;
    }
    const std::int64_t frames = FileFrames(mmio.get(), *header);
    error = UnusableBecause(path, *header, frames);
    if (!error.empty())
        return nullptr;
    if (::mmioSeek(mmio.get(), static_cast<LONG>(header->dataOffset), SEEK_SET) < 0) {
        error = InputMessage("Cannot read recording", path, ": mmioSeek failed");
        return nullptr;
    }
    return std::make_unique<MmioWavSource>(path, nullptr, std::move(mmio), header->format, frames);
}

std::unique_ptr<FrameSource> OpenMmioWavStream(std::unique_ptr<RewindableStream> stream, const std::string& name,
                                               std::string& error)
{
    MmioHandle mmio = OpenStreamMmio(*stream, name, error);
    if (!mmio)
        return nullptr;
    std::string why;
    const std::optional<WavHeader> header = ReadHeader(mmio.get(), false, why);
    if (!header) {
        error =
            InputMessage("Cannot open recording", name, ": " + (stream->failure().empty() ? why : stream->failure()));
        return nullptr;
    }
    stream->stopKeeping();
    const std::int64_t frames = header->dataBytes / header->format.frameBytes;
    error = UnusableBecause(name, *header, frames);
    if (!error.empty())
        return nullptr;
    return std::make_unique<MmioWavSource>(name, std::move(stream), std::move(mmio), header->format, frames);
}

std::unique_ptr<FrameSource> OpenRecordingStream(std::unique_ptr<InputStream> stream, std::vector<unsigned char> first,
                                                 const std::string& name, std::string& error)
{
    return OpenMmioWavStream(std::make_unique<RewindableStream>(std::move(stream), std::move(first)), name, error);
}

std::unique_ptr<RecordingSource> OpenRecordingFile(const std::string& path, const RecordingOptions& options,
                                                   std::string& error)
{
    return OpenCheckedSource(
        path, [path](std::string& e) { return OpenMmioWavFile(path, e); }, options, error);
}

std::optional<RecordingDating> ReadRecordingDating(const std::string& path, std::string& error)
{
    MmioHandle mmio = OpenFile(path, error);
    if (!mmio)
        return std::nullopt;
    std::string why;
    const std::optional<WavHeader> header = ReadHeader(mmio.get(), true, why);
    if (!header) {
        error = InputMessage("Cannot open recording", path, ": " + why);
        return std::nullopt;
    }
    const std::int64_t frames = FileFrames(mmio.get(), *header);
    error = UnusableBecause(path, *header, frames);
    if (!error.empty())
        return std::nullopt;
    return RecordingDating{header->origination, AudioDuration(static_cast<std::uint64_t>(frames), header->format.rate)};
}

} // namespace platform
