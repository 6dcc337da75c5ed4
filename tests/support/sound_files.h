// Writing test recordings with libsndfile, and raw PCM files.
#pragma once

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Interleaved samples; true when the whole file was written.
inline bool WriteSoundFile(const std::string& path, const std::vector<std::int16_t>& interleaved, int channels,
                           int rate, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16)
{
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
    const bool written = sf_writef_short(file, interleaved.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

// A mono 16-bit Broadcast WAV whose bext chunk holds these origination date and time, at most
// 10 and 8 bytes, written as they are (libsndfile checks neither); true when all was written.
inline bool WriteBroadcastWav(const std::string& path, const std::vector<std::int16_t>& samples, int rate,
                              const std::string& originationDate, const std::string& originationTime)
{
    SF_INFO info{};
    info.channels = 1;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SF_BROADCAST_INFO broadcast{};
    if (originationDate.size() > sizeof broadcast.origination_date
        || originationTime.size() > sizeof broadcast.origination_time)
        return false;
    originationDate.copy(broadcast.origination_date, originationDate.size());
    originationTime.copy(broadcast.origination_time, originationTime.size());
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = static_cast<sf_count_t>(samples.size());
    const bool written = sf_command(file, SFC_SET_BROADCAST_INFO, &broadcast, sizeof broadcast) == SF_TRUE
        && sf_writef_short(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && written;
}

inline bool WriteRawFile(const std::string& path, const void* bytes, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Each sample repeated on every channel.
inline std::vector<std::int16_t> SpreadToChannels(const std::vector<std::int16_t>& mono, int channels)
{
    std::vector<std::int16_t> out;
    out.reserve(mono.size() * static_cast<std::size_t>(channels));
    for (std::int16_t s : mono)
        out.insert(out.end(), static_cast<std::size_t>(channels), s);
    return out;
}

// Raw signed 16-bit little-endian PCM, as a pipe carries it.
inline std::vector<unsigned char> LittleEndianBytes(const std::vector<std::int16_t>& samples)
{
    std::vector<unsigned char> bytes;
    for (std::int16_t s : samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes.push_back(static_cast<unsigned char>(u & 0xFF));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    }
    return bytes;
}

// A mono 16-bit WAV as a program recording live streams it: both lengths in the header say
// 0xFFFFFFFF, "unknown", and the samples follow.
inline std::vector<unsigned char> LiveWavBytes(const std::vector<std::int16_t>& samples, std::uint32_t rate)
{
    std::vector<unsigned char> bytes;
    const auto put = [&](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    const auto tag = [&](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    tag("RIFF");
    put(0xFFFFFFFFu, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(rate, 4);
    put(2 * rate, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(0xFFFFFFFFu, 4);
    const std::vector<unsigned char> pcm = LittleEndianBytes(samples);
    bytes.insert(bytes.end(), pcm.begin(), pcm.end());
    return bytes;
}

// Writes to `path` an IMA ADPCM WAV of a key, made by libsndfile: a few blocks, but its data
// chunk claims 0x90000000 bytes (2.4 GB, some 742 s at 11025 Hz) while its fact chunk tells the
// frames there really are. Its bytes; empty when it could not be written.
inline std::string WriteAdpcmWavWithALyingDataSize(const std::string& path)
{
    std::vector<std::int16_t> key(1100);
    for (std::size_t i = 0; i < key.size(); ++i) { // 697 + 1209 Hz, as key 1
        const double t = static_cast<double>(i);
        key[i] = static_cast<std::int16_t>(8000 * (std::sin(t * 0.3972) + std::sin(t * 0.6890)));
    }
    if (!WriteSoundFile(path, key, 1, 11025, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM))
        return {};
    std::stringstream read;
    read << std::ifstream(path, std::ios::binary).rdbuf();
    std::string bytes = read.str();
    const std::size_t data = bytes.find("data");
    if (data == std::string::npos)
        return {};
    const auto putSize = [&](std::size_t at, std::uint32_t size) {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFFu);
    };
    putSize(data + 4, 0x90000000u);
    putSize(4, static_cast<std::uint32_t>(0x90000000u + data));
    return WriteRawFile(path, bytes.data(), bytes.size()) ? bytes : std::string();
}
