// korvale-decode.exe and korvale-tone.exe as a user runs them on Windows: raw PCM through a
// pipe, what the Windows build refuses, the recordings korvale-tone.exe writes to files and to
// standard output, and several of them decoded in one run.
#include "running_program.h"

#include "support/file_text.h"
#include "support/scratch_directory.h"
#include "support/tone_signals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// The system's headers last, after every header of ours; then the settings a test stores there.
#include <windows.h>
#include "system_settings.h"
#include <mmsystem.h>

using namespace std::chrono_literals;

namespace {

const std::string Decoder = KORVALE_DECODE;
const std::string Tone = KORVALE_TONE;

// The first frame's text and values with the parameter table a fresh machine stores.
const std::string FirstFrame = " 0A2D96 PA Temp=23.04 \xC2\xB0"
                               "C, PA Power=5.091 W, RSSI=-102.5 dBm";

std::string Bytes(const std::vector<std::int16_t>& samples)
{
    std::string bytes;
    for (const std::int16_t sample : samples) {
        const auto value = static_cast<std::uint16_t>(sample);
        bytes.push_back(static_cast<char>(value & 0xFF));
        bytes.push_back(static_cast<char>(value >> 8));
    }
    return bytes;
}

tonegen::ToneOptions Tones(bool noise)
{
    tonegen::ToneOptions options;
    options.sampleRate = 11025;
    options.frameGapMs = 5600;
    options.addNoise = noise ? 1 : 0;
    options.snrDb = 12;
    return options;
}

// The programs read and write the settings in the system's registry: each test starts from a
// machine that has none, so the default parameter table applies.
class WindowsPrograms : public ::testing::Test {
protected:
    void SetUp() override { ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Brellmoor\\KORVALE"); }

    std::string logFile() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            if (entry.path().extension() == ".csv")
                return ReadFileText(entry.path().string());
        return {};
    }

    ScratchDirectory dir;
};

TEST_F(WindowsPrograms, RawPcmThroughAPipeIsDecodedByteForByteAndLogged)
{
    // Noise makes every byte value occur, CR, LF and Ctrl+Z among them: text mode would lose them.
    const std::string input = Bytes(MakeTones(Tones(true), "0A2D96 112233"));
    RunningProgram program(Decoder, {"--log-dir", dir.path().string(), "--json", "-"});
    ASSERT_TRUE(program.started());
    const std::size_t half = input.size() / 2;
    ASSERT_TRUE(program.write(input.data(), half));
    ASSERT_TRUE(program.waitForOutput("\"frame\":\"0A2D96\"", 60s)) << "the first frame before the input ends";
    ASSERT_TRUE(program.write(input.data() + half, input.size() - half));
    const ProgramResult& run = program.finish();
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_NE(lines[1].find("\"frame\":\"112233\",\"bytes\":[17,34,51]"), std::string::npos) << lines[1];
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << "standard output is binary";
    const std::string log = logFile();
    const std::vector<std::string> data = Lines(log, ",UTC,Data   ,");
    ASSERT_EQ(data.size(), 2u) << log;
    EXPECT_NE(data[0].find(",UTC,Data   ,0A2D96,160,210,105,  0,  0,23.04,5.091,-102.5,0,0\r"), std::string::npos);
    EXPECT_EQ(log.find("\r\r"), std::string::npos) << "the log's records end in CR LF, not CR CR LF";
}

// Raw PCM stamped from a time given: a stream across midnight writes both days' logs, the
// run's records divided by their dates. The recording's own time needs a file (a WAV file's:
// wav_formats_test.cpp), which must be there.
TEST_F(WindowsPrograms, RawPcmStampedFromAStartTimeWritesTheLogsOfItsOwnDays)
{
    const std::string input = Bytes(MakeTones(Tones(false), "0A2D96 112233 445566"));
    const ProgramResult run =
        RunProgram(Decoder, {"--log-dir", dir.path().string(), "--start-time", "2026-06-01T23:59:50Z", "-"}, input);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The kinds of the records of a day's log, each of which must be stamped with its day.
    const auto kinds = [&](const std::string& name) {
        const std::string day = name.substr(7, 8);
        std::vector<std::string> found;
        for (const std::string& line : Lines(ReadFileText((dir.path() / name).string()))) {
            EXPECT_EQ(line.rfind("KORVALE v1.1," + day + " ", 0), 0u) << line;
            const std::string kind = line.substr(line.find(",UTC,") + 5);
            found.push_back(kind.substr(0, kind.find_first_of(" ,")));
        }
        return found;
    };
    EXPECT_EQ(kinds("KORVALE20260601.csv"), (std::vector<std::string>{"Open", "Start", "Data"}));
    EXPECT_EQ(kinds("KORVALE20260602.csv"), (std::vector<std::string>{"Data", "Data", "Stop", "Close"}));

    const ProgramResult own = RunProgram(Decoder, {"--no-log", "--start-time", "file", "-"}, input);
    EXPECT_EQ(own.exitCode, 2);
    EXPECT_NE(own.err.find("--start-time file takes the time of a recording file, and standard input has none"),
              std::string::npos)
        << own.err;
    const ProgramResult recording = RunProgram(Decoder, {"--no-log", "--start-time", "file", "recording.wav"});
    EXPECT_EQ(recording.exitCode, 1);
    EXPECT_NE(recording.err.find("Cannot open recording \"recording.wav\": No such file"), std::string::npos)
        << recording.err;
}

TEST_F(WindowsPrograms, RawPcmAtRatesInSmallRatiosToTheCaptureRateNeedsNoGeneralResampler)
{
    for (const std::int32_t rate : {8000, 22050, 44100, 48000}) {
        tonegen::ToneOptions options = Tones(false);
        options.sampleRate = rate;
        const ProgramResult run = RunProgram(Decoder, {"--no-log", "-r", std::to_string(rate), "-"},
                                             Bytes(MakeTones(options, "0A2D96 112233")));
        EXPECT_EQ(run.exitCode, 0) << rate << ": " << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 2u) << rate << ": " << run.out;
        EXPECT_NE(lines[0].find(FirstFrame), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find(" 112233 "), std::string::npos) << lines[1];
    }
}

// Raw PCM sent at another rate and read without -r gives no key: the run says at which rate it
// read the input and how to give another, and still exits with 0.
TEST_F(WindowsPrograms, RawPcmWithoutAKeyEndsWithAHintAtItsRate)
{
    tonegen::ToneOptions options = Tones(false);
    options.sampleRate = 22050;
    const std::string input = Bytes(MakeTones(options, "0A2D96"));
    const ProgramResult unheard = RunProgram(Decoder, {"--no-log", "-"}, input);
    EXPECT_EQ(unheard.exitCode, 0) << unheard.err;
    EXPECT_EQ(unheard.out, "");
    EXPECT_EQ(Lines(unheard.err).size(), 1u) << unheard.err;
    EXPECT_NE(unheard.err.find("korvale-decode: no key was heard in standard input, read as raw PCM (signed 16-bit "
                               "little-endian mono) at 11025 Hz"),
              std::string::npos)
        << unheard.err;
    EXPECT_NE(unheard.err.find("-r RATE"), std::string::npos) << unheard.err;
    const ProgramResult heard = RunProgram(Decoder, {"--no-log", "-r", "22050", "-"}, input);
    EXPECT_EQ(heard.exitCode, 0) << heard.err;
    EXPECT_EQ(heard.err, "");
    EXPECT_NE(heard.out.find(FirstFrame), std::string::npos) << heard.out;
}

TEST_F(WindowsPrograms, TheDecoderRefusesWhatTheWindowsBuildCannotRead)
{
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"recording.wav"}, "Cannot open recording \"recording.wav\": No such file"},
        {{"alsa:default"}, "cannot read alsa:default: ALSA devices exist only on Linux"},
        {{"-r", "7999", "-"}, "cannot read raw PCM at 7999 Hz: the Windows build has no general resampler"},
        {{"-r", "44056", "-"}, "cannot read raw PCM at 44056 Hz: the Windows build has no general resampler"},
        {{"wavein:99"}, "there is no wave-input device 99"},
        {{"wavein:No Such Device"}, "no wave-input device is named \"No Such Device\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--no-log"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ProgramResult run = RunProgram(Decoder, arguments);
        EXPECT_EQ(run.exitCode, 1) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    const ProgramResult refused = RunProgram(Decoder, {"--no-log", "alsa:default"});
    EXPECT_NE(refused.err.find("the Windows build reads only WAV recordings, and raw 16-bit little-endian mono PCM at "
                               "11025 Hz or a rate in a ratio of small terms to it (8000, 16000, 22050, 44100, 48000 "
                               "Hz ...) on standard input "
                               "(\"-\") and live wave-input devices (wavein:N or wavein:NAME"),
              std::string::npos)
        << refused.err;
    // UDP audio is the Linux build's alone: a usage error that says so.
    const ProgramResult udp = RunProgram(Decoder, {"--no-log", "udp:7355"});
    EXPECT_EQ(udp.exitCode, 2) << udp.err;
    EXPECT_NE(udp.err.find("cannot listen on udp:7355: UDP audio is read only by the Linux build"), std::string::npos)
        << udp.err;
    EXPECT_EQ(udp.out, "");
}

TEST_F(WindowsPrograms, ANumericOptionThatIsNotANumberIsAUsageErrorNamingTheOptionAndTheText)
{
    const std::string output = dir.file("frames.raw");
    const struct {
        std::string program;
        std::vector<std::string> arguments;
        std::string message; // a part of the first line
    } cases[] = {
        {Decoder, {"--threshold", "9x", "-"}, "korvale-decode: option --threshold: "},
        {Decoder, {"--rate", "11025abc", "-"}, "korvale-decode: option --rate: "},
        {Tone, {"--gap", "6q", output, "0A"}, "korvale-tone: option --gap: "},
        {Tone, {"--level", "1,5", output, "0A"}, "korvale-tone: option --level: "},
    };
    for (const auto& c : cases) {
        const ProgramResult run = RunProgram(c.program, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("not \"" + c.arguments[1] + "\""), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// The settings in the system's registry: an offset stored as "abc" is told once by each program
// that reads the table, and stays as it is.
TEST_F(WindowsPrograms, AStoredOffsetThatIsNotANumberIsToldOnceAndKeptInTheRegistry)
{
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Brellmoor\\KORVALE", 0, nullptr, 0, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExA(key, "ParameterOffset1", 0, REG_SZ, reinterpret_cast<const BYTE*>("abc"), 4),
              ERROR_SUCCESS);
    const auto stored = [key](const char* name) {
        char text[64] = {};
        DWORD type = 0;
        DWORD size = sizeof text - 1;
        const LSTATUS status = ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
        return status == ERROR_SUCCESS && type == REG_SZ ? std::string(text) : std::string("(none)");
    };
    const std::string told = ": Could not use the setting ParameterOffset1 (\"abc\" is not a number: 0 applies for "
                             "this run); the stored text is kept until a new value is saved";
    const auto toldOnce = [&told](const std::string& program, const std::string& err) {
        const std::size_t first = err.find(program + told);
        return first != std::string::npos && err.find(told, first + program.size() + 1) == std::string::npos;
    };

    const std::string raw = dir.file("frames.raw");
    const ProgramResult tone = RunProgram(Tone, {"--gap", "300", "--values", "-49.69,5.091,-102.5", raw});
    EXPECT_EQ(tone.exitCode, 0) << tone.err;
    EXPECT_TRUE(toldOnce("korvale-tone", tone.err)) << tone.err;
    EXPECT_EQ(stored("ParameterOffset1"), "abc");
    EXPECT_EQ(stored("ParameterMultiplier1"), "-0.31056") << "a missing setting still gets its default";

    const ProgramResult decoded = RunProgram(Decoder, {"--no-log", "-"}, ReadFileText(raw));
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_NE(decoded.out.find(" 0A2D96 PA Temp=-49.69 "), std::string::npos) << decoded.out;
    EXPECT_TRUE(toldOnce("korvale-decode", decoded.err)) << decoded.err;
    EXPECT_EQ(stored("ParameterOffset1"), "abc");
    ::RegCloseKey(key);
}

// Arguments are taken as they were typed, whatever the system's code page can show: a limit
// naming a parameter with an accent, and a log directory named in Cyrillic.
TEST_F(WindowsPrograms, ArgumentsBeyondTheSystemsCodePageReachTheProgramIntact)
{
    ASSERT_TRUE(StoreSystemSetting(L"ParameterName1", L"Temp\u00E9rature"));
    const std::filesystem::path logs = dir.path() / std::u8string(u8"\u0436\u0443\u0440\u043D\u0430\u043B");
    ASSERT_TRUE(std::filesystem::create_directory(logs));

    const std::string logDirectory(reinterpret_cast<const char*>(logs.u8string().c_str()));
    const ProgramResult run = RunProgram(Decoder, {"--log-dir", logDirectory, "--limit", "Temp\u00E9rature<20", "-"},
                                         Bytes(MakeTones(Tones(false), "0A2D96")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Temp\u00E9rature=23.04"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ALARM Temp\u00E9rature=23.04"), std::string::npos) << run.out;
    std::size_t logsWritten = 0;
    for (const auto& entry : std::filesystem::directory_iterator(logs))
        logsWritten += entry.path().extension() == ".csv" ? 1 : 0;
    EXPECT_EQ(logsWritten, 1u) << "the day's log in the directory named";
}

TEST_F(WindowsPrograms, TheDecoderRefusesToPublishToMqttAndHelpSaysSo)
{
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"--mqtt", "mqtt://127.0.0.1"}, "--mqtt is refused: this build has no MQTT client"},
        {{"--mqtt-discovery"}, "--mqtt-discovery is refused: this build has no MQTT client"},
        {{"--mqtt", "mqtt://127.0.0.1", "--mqtt-discovery=ha"}, "--mqtt-discovery is refused: this build has no MQTT"},
    };
    for (const auto& [options, error] : refused) {
        std::vector<std::string> arguments{"--no-log"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back("-");
        const ProgramResult run = RunProgram(Decoder, arguments);
        EXPECT_EQ(run.exitCode, 2) << error;
        EXPECT_NE(run.err.find(error), std::string::npos) << run.err;
    }
    const ProgramResult help = RunProgram(Decoder, {"--help"});
    EXPECT_NE(help.out.find("(refused here: this build has no MQTT client"), std::string::npos) << help.out;
}

TEST_F(WindowsPrograms, AnEmptyStandardInputIsAFailureNamingIt)
{
    const ProgramResult run = RunProgram(Decoder, {"--no-log", "-"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("\"standard input\""), std::string::npos) << run.err;
}

TEST_F(WindowsPrograms, HelpTellsWhatThisBuildReadsAndWrites)
{
    const ProgramResult decode = RunProgram(Decoder, {"--help"});
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_NE(decode.out.find("INPUT               a WAV recording (PCM of 8 to 32 bits or float"), std::string::npos)
        << decode.out;
    EXPECT_NE(decode.out.find("This build reads no other recordings and\n                      no ALSA devices"),
              std::string::npos)
        << decode.out;
    EXPECT_NE(decode.out.find("11025 (default), 8000, 12000"), std::string::npos) << decode.out;
    EXPECT_EQ(decode.out.find("libsndfile"), std::string::npos);
    const ProgramResult tone = RunProgram(Tone, {"--help"});
    EXPECT_EQ(tone.exitCode, 0);
    EXPECT_NE(tone.out.find("wav (16-bit PCM) or raw"), std::string::npos) << tone.out;
    EXPECT_EQ(tone.out.find("flac"), std::string::npos);
}

// The suite runs with a PulseAudio server, so that Wine has capture devices to list.
TEST_F(WindowsPrograms, TheDeviceListIsTheSystemsNumberedAsWaveInTakesThem)
{
    const ProgramResult run = RunProgram(Decoder, {"--list-devices"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string expected;
    for (UINT id = 0; id < ::waveInGetNumDevs(); ++id) {
        WAVEINCAPSA caps{};
        if (::waveInGetDevCapsA(id, &caps, sizeof caps) == MMSYSERR_NOERROR && (caps.dwFormats & WAVE_FORMAT_1M16))
            expected += std::to_string(id) + ": " + caps.szPname + "\n";
    }
    EXPECT_FALSE(expected.empty()) << "no capture device: is PULSE_SERVER set?";
    EXPECT_EQ(run.out, expected);
}

TEST_F(WindowsPrograms, ToneWritesRawAndWavThatHoldTheFrames)
{
    const std::string raw = dir.file("frames.raw");
    const std::string wav = dir.file("frames.wav");
    for (const std::string& output : {raw, wav}) {
        const ProgramResult run = RunProgram(Tone, {"--gap", "300", output, "0A2D96"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    tonegen::ToneOptions options = Tones(false);
    options.frameGapMs = 300;
    const std::string samples = Bytes(MakeTones(options, "0A2D96"));
    EXPECT_EQ(ReadFileText(raw), samples);
    const std::string wave = ReadFileText(wav);
    ASSERT_EQ(wave.size(), 44 + samples.size());
    EXPECT_EQ(wave.substr(0, 4), "RIFF");
    EXPECT_EQ(wave.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(wave.substr(44), samples);

    const ProgramResult decoded = RunProgram(Decoder, {"--no-log", "-"}, ReadFileText(raw));
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    ASSERT_EQ(Lines(decoded.out).size(), 1u) << decoded.out;
    EXPECT_NE(decoded.out.find(FirstFrame), std::string::npos) << decoded.out;
}

// Standard output is binary: every sample byte as it is, LF and CR among them.
TEST_F(WindowsPrograms, ToneWritesRawAndWavToStandardOutputByteForByte)
{
    tonegen::ToneOptions options = Tones(false);
    options.frameGapMs = 300;
    const std::string samples = Bytes(MakeTones(options, "0A2D96"));
    ASSERT_NE(samples.find('\n'), std::string::npos);
    const ProgramResult raw = RunProgram(Tone, {"-v", "--gap", "300", "-", "0A2D96"});
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    EXPECT_EQ(raw.out, samples);
    EXPECT_NE(raw.err.find("Wrote standard output: 1 frame (0A2D96)"), std::string::npos) << raw.err;

    const ProgramResult wav = RunProgram(Tone, {"--format", "wav", "--gap", "300", "-", "0A2D96"});
    ASSERT_EQ(wav.exitCode, 0) << wav.err;
    ASSERT_EQ(wav.out.size(), 44 + samples.size());
    EXPECT_EQ(wav.out.substr(0, 4), "RIFF");
    std::uint32_t dataSize = 0;
    for (int i = 3; i >= 0; --i)
        dataSize = dataSize << 8 | static_cast<unsigned char>(wav.out[40 + static_cast<std::size_t>(i)]);
    EXPECT_EQ(dataSize, samples.size()) << "the data chunk's size, known before the samples";
    EXPECT_EQ(wav.out.substr(44), samples);

    const ProgramResult decoded = RunProgram(Decoder, {"--no-log", "-"}, raw.out);
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_NE(decoded.out.find(FirstFrame), std::string::npos) << decoded.out;
}

// A WAV known by its header is decoded as a recording, not as raw PCM, its header and all.
TEST_F(WindowsPrograms, AWavOnStandardInputIsDecodedAsARecording)
{
    const ProgramResult wav = RunProgram(Tone, {"--format", "wav", "-", "0A2D96"});
    ASSERT_EQ(wav.exitCode, 0) << wav.err;
    const ProgramResult run = RunProgram(Decoder, {"--no-log", "-"}, wav.out);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out).size(), 1u) << run.out;
    EXPECT_NE(run.out.find(FirstFrame), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("raw PCM"), std::string::npos) << run.err;
}

TEST_F(WindowsPrograms, ToneRefusesTheFormatsOnlyLibsndfileWrites)
{
    for (const char* name : {"out.flac", "out.ogg", "out.aiff", "out.au"}) {
        const ProgramResult run = RunProgram(Tone, {dir.file(name), "00"});
        EXPECT_EQ(run.exitCode, 2) << name;
        EXPECT_NE(run.err.find("the Windows build writes no other formats"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file(name)));
    }
}

} // namespace

// Two WAV files and one that is not there, decoded one after another and two at once: each
// line names its file, the lines and the log's records come in the files' order either way
// (each file's records whole), and the missing one is told with exit status 1.
TEST_F(WindowsPrograms, SeveralWavFilesAreDecodedInTheirOrderOneAfterAnotherOrAtOnce)
{
    const std::string first = dir.file("first.wav"), second = dir.file("second.wav");
    const std::string missing = dir.file("missing.wav");
    ASSERT_EQ(RunProgram(Tone, {"--gap", "6s", first, "0A2D96", "112233", "445566"}).exitCode, 0);
    ASSERT_EQ(RunProgram(Tone, {"--gap", "6s", second, "778899"}).exitCode, 0);
    for (const std::string jobs : {"-j1", "-j2"}) {
        SCOPED_TRACE(jobs);
        const std::string logs = dir.file("logs" + jobs);
        std::filesystem::create_directory(logs);
        const ProgramResult run = RunProgram(Decoder, {"--log-dir", logs, jobs, first, missing, second});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 4u) << run.out;
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind((i < 3 ? first : second) + ": ", 0), 0u) << lines[i];
        EXPECT_NE(lines[3].find(" 778899 "), std::string::npos) << lines[3];
        std::string kinds;
        for (const std::string& record : Lines(ReadFileText(LogFile(logs))))
            kinds += record.substr(39, 1);
        EXPECT_EQ(kinds, "OSDDDSCOSDSC") << "Open, Start, Data …, Stop, Close of each file in turn";
    }
}
