// Writes the fuzz targets' seed corpora into the directory given, one folder per target:
// short DTMF recordings in the formats and layouts the recording reader meets, raw streams in
// the raw-stream target's pieces, stored settings and command lines.
#include "support/sound_files.h"
#include "support/tone_signals.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Two keys, cut to a size that keeps every seed small.
std::vector<std::int16_t> ShortTones(int rate)
{
    tonegen::ToneOptions options;
    options.sampleRate = rate;
    options.toneMs = 20;
    options.pauseMs = 10;
    options.frameGapMs = 0;
    std::vector<std::int16_t> samples = MakeTones(options, "0A");
    samples.resize(std::min<std::size_t>(samples.size(), 1000));
    return samples;
}

bool WriteRecordings(const fs::path& folder)
{
    struct Recording {
        const char* name;
        int format;
        int channels;
        int rate;
    };
    const Recording recordings[] = {
        {"mono-11025.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 11025},
        {"stereo-8000.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000},
        {"stereo-11025.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 11025}, // 16-bit frames mixed at the capture rate
        {"float-22050.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 22050},
        {"ima-adpcm-11025.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 11025},
        {"mono-44100.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 44100},
        {"three-16000.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 3, 16000},
        {"ulaw-4000.au", SF_FORMAT_AU | SF_FORMAT_ULAW, 1, 4000},
        {"u8-768000.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_U8, 1, 768000},
        {"alaw-11025.caf", SF_FORMAT_CAF | SF_FORMAT_ALAW, 2, 11025},
        {"mono-11025.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 11025},
    };
    for (const Recording& r : recordings) {
        const std::vector<std::int16_t> interleaved = SpreadToChannels(ShortTones(r.rate), r.channels);
        if (!WriteSoundFile((folder / r.name).string(), interleaved, r.channels, r.rate, r.format))
            return false;
    }
    return true;
}

// Float samples at the edges of 16-bit rounding: just under and at half a step, odd and even
// halves, full scale and beyond.
bool WriteFloatBoundaries(const fs::path& path)
{
    const float step = 1.0f / 32768.0f;
    std::vector<float> samples;
    for (const float steps : {0.49999997f, 0.5f, 1.5f, 2.5f, 32766.5f, 32767.49f, 32767.5f, 32768.0f, 40000.0f}) {
        samples.push_back(steps * step);
        samples.push_back(-steps * step);
    }
    SF_INFO info{};
    info.samplerate = 11025;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const auto count = static_cast<sf_count_t>(samples.size());
    const bool written = sf_writef_float(file, samples.data(), count) == count;
    return sf_close(file) == 0 && written;
}

void AppendLittleEndian(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The rate, then the samples in pieces of `pieceBytes` (at most 255) read `readFrames` at a
// time (0: the converter's own size).
std::string RawStream(std::uint32_t rate, std::size_t pieceBytes, std::uint8_t readFrames)
{
    std::string pcm;
    for (const std::int16_t sample : ShortTones(static_cast<int>(rate)))
        AppendLittleEndian(pcm, static_cast<std::uint16_t>(sample), 2);
    std::string stream;
    AppendLittleEndian(stream, rate, 4);
    for (std::size_t at = 0; at < pcm.size(); at += pieceBytes) {
        const std::string_view piece = std::string_view(pcm).substr(at, pieceBytes);
        stream += static_cast<char>(piece.size());
        stream += static_cast<char>(readFrames);
        stream += piece;
    }
    return stream;
}

// Each seed's settings, one per line in the parameter table target's order.
std::string SettingLines(const std::vector<std::string_view>& values)
{
    std::string text;
    for (const std::string_view value : values)
        text += std::string(value) + '\n';
    return text;
}

bool WriteFile(const fs::path& path, std::string_view bytes)
{
    return WriteRawFile(path.string(), bytes.data(), bytes.size());
}

bool WriteSeeds(const fs::path& folder, const std::vector<std::pair<const char*, std::string>>& seeds)
{
    for (const auto& [name, bytes] : seeds)
        if (!WriteFile(folder / name, bytes))
            return false;
    return true;
}

std::string Arguments(const std::vector<std::string_view>& arguments)
{
    std::string text;
    for (const std::string_view argument : arguments)
        text += (text.empty() ? "" : std::string(1, '\0')) + std::string(argument);
    return text;
}

const std::vector<std::string_view> FreshSettings = {
    "3",
    "PA Temp",
    "72.7329",
    "-0.31056",
    "\xB0"
    "C",
    "PA Power",
    "-0.69",
    "0.02753",
    "W",
    "RSSI",
    "-143.667",
    "0.392157",
    "dBm",
    "Parameter 4",
    "0",
    "1",
    "Units 4",
    "Parameter 5",
    "0",
    "1",
    "Units 5",
};

// Daily logs as the receiver writes them.
const std::string SampleRun =
    "KORVALE v1.1,20261222 01:24:10.000,UTC,Open   \r\n"
    "KORVALE v1.1,20261222 01:24:10.000,UTC,Start  \r\n"
    "KORVALE v1.1,20261222 01:24:15.605,UTC,Data   ,0A1D96,160,209,105,  0,  0,23.04,5.064,-102.5,0,0\r\n"
    "KORVALE v1.1,20261222 01:24:23.756,UTC,Data   ,D92D76,157,210,103,  0,  0,23.97,5.091,-103.3,0,0\r\n"
    "KORVALE v1.1,20261222 01:24:45.000,UTC,Stop  \r\n"
    "KORVALE v1.1,20261222 01:26:50.000,UTC,Data   ,193DF5,145,211, 95,  0,  0,27.7,5.119,-106.4,0,0\r\n"
    "KORVALE v1.1,20261222 01:27:00.000,UTC,Close  \r\n";
const std::string ValueForms =
    "KORVALE v1.1,20261222 01:24:15.605,UTC,Data   ,0000C3FFFF,  0,  0, "
    "60,255,255,2.55E+004,-0.00175,1.53E-005,INF,-NAN\r\n"
    "KORVALE v1.1,20261222 01:24:15.605,UTC,Data   ,5A,165,  0,  0,  0,  0,21.49,0,0,0,0\r\n";
const std::string OutOfOrder =
    "KORVALE v1.1,20261223 00:00:04.000,UTC,Data   ,1A,161,  0,  0,  0,  0,22.73,0,0,0,0\r\n"
    "KORVALE v1.1,20261222 23:59:58.000,UTC,Data   ,0A,160,  0,  0,  0,  0,23.04,0,0,0,0\r\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvale_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const fs::path root = argv[1];
    fs::remove_all(root);
    for (const char* target : {"recording", "raw_stream", "parameter_table", "options", "daily_log"})
        fs::create_directories(root / target);

    const bool written = WriteRecordings(root / "recording")
        && !WriteAdpcmWavWithALyingDataSize((root / "recording" / "ima-adpcm-lying-size.wav").string()).empty()
        && WriteFloatBoundaries(root / "recording" / "float-rounding-edges.wav")
        && WriteSeeds(root / "raw_stream",
                      {{"whole-11025", RawStream(11025, 255, 0)},
                       {"odd-pieces-8000", RawStream(8000, 77, 0)},
                       {"short-reads-44100", RawStream(44100, 200, 3)},
                       {"rate-too-low", RawStream(3999, 255, 0)}})
        && WriteSeeds(root / "parameter_table",
                      {{"fresh", SettingLines(FreshSettings)},
                       {"five", SettingLines({"5", "Mains", "0", "0.5", "V", "Fan", "1e3", "-2.5E-004", "rpm"})},
                       {"count-out-of-range", SettingLines({"9"})},
                       {"count-with-text", SettingLines({" +2 parameters"})},
                       {"too-long-name", SettingLines({"1", "A name far longer than thirty bytes allow"})},
                       {"nul-inside", SettingLines({"4", std::string_view("Na\0me", 5), "1e999", "-1e-999", "U"})}})
        && WriteSeeds(root / "options",
                      {{"decode", Arguments({"-r22050", "--threshold=12", "-l", "logs", "--json", "--keys", "-"})},
                       {"decode-alsa", Arguments({"--realtime", "--no-log", "--spectrum", "s.csv", "alsa:default"})},
                       {"tone", Arguments({"--snr", "15", "--gap", "6.5s", "-r", "8000", "test.flac", "0A2D96"})},
                       {"tone-values", Arguments({"--values", "23.04,5.091,-102.5", "--offset=-3", "out.wav"})},
                       {"desktop", Arguments({"-i", "a.wav", "--input=b.flac", "--log-dir", "logs", "-hV"})},
                       {"plot",
                        Arguments({"-o", "chart.svg", "--csv", "-", "--from", "2026-12-22T01:30", "--to=2026-12-23",
                                   "--gap", "7.5", "--size", "800x600", "--rescale", "logs"})}})
        && WriteSeeds(root / "daily_log",
                      {{"run", SampleRun},
                       {"forms", ValueForms},
                       {"out-of-order", OutOfOrder},
                       {"no-line-end", SampleRun.substr(0, SampleRun.size() - 2)},
                       {"overlong-line", SampleRun + std::string(1100, '7') + "\r\n"}});
    if (!written) {
        std::fprintf(stderr, "korvale_fuzz_seeds: cannot write the seeds under %s\n", root.c_str());
        return 1;
    }
    return 0;
}
