// korvale.exe as a user starts it: its window in the language asked for (the captions read back
// from the running program's controls), the Linux window's options, and its help and usage
// errors on the streams it was started with.
#include "running_program.h"

#include "support/file_text.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The system's headers last, after every header of ours.
#include <windows.h>

using namespace std::chrono_literals;

namespace {

const std::string Window = KORVALE_WINDOW;
const std::string Tone = KORVALE_TONE;
constexpr auto ShowLimit = 60s; // an upper bound only: the window shows in a second or two

struct Found {
    DWORD process;
    HWND window;
};

BOOL CALLBACK NoteProgramWindow(HWND window, LPARAM found)
{
    auto& wanted = *reinterpret_cast<Found*>(found);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != wanted.process || !::IsWindowVisible(window))
        return TRUE;
    wanted.window = window;
    return FALSE;
}

// The program's main window once it shows; nullptr when it does not within the limit.
HWND ShownWindow(const RunningProgram& program)
{
    const auto until = std::chrono::steady_clock::now() + ShowLimit;
    Found found{program.processId(), nullptr};
    while (found.window == nullptr && std::chrono::steady_clock::now() < until) {
        ::EnumWindows(NoteProgramWindow, reinterpret_cast<LPARAM>(&found));
        if (found.window == nullptr)
            std::this_thread::sleep_for(20ms); // the next look, not a wait for the result
    }
    return found.window;
}

std::wstring TextOf(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

BOOL CALLBACK NoteChildText(HWND child, LPARAM texts)
{
    if (const std::wstring text = TextOf(child); !text.empty())
        reinterpret_cast<std::set<std::wstring>*>(texts)->insert(text);
    return TRUE;
}

// The texts of the window's controls.
std::set<std::wstring> Captions(HWND window)
{
    std::set<std::wstring> texts;
    ::EnumChildWindows(window, NoteChildText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

std::string Utf8(const std::wstring& text)
{
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), length, nullptr,
                          nullptr);
    return utf8;
}

std::string Joined(const std::set<std::wstring>& texts)
{
    std::string joined;
    for (const std::wstring& text : texts)
        joined += "\"" + Utf8(text) + "\" ";
    return joined;
}

bool HasCjk(const std::wstring& text)
{
    for (const wchar_t c : text)
        if (c >= 0x2E80)
            return true;
    return false;
}

// The window closed as its close box closes it; the program's exit status.
int Close(RunningProgram& program, HWND window)
{
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    return program.finish().exitCode;
}

// A window that never showed: the program is ended, so that the test does not wait for it.
void EndProgram(const RunningProgram& program)
{
    if (const HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, program.processId())) {
        ::TerminateProcess(process, 99);
        ::CloseHandle(process);
    }
}

// A text the receiver keeps in the system's registry, or "(none)".
std::string StoredText(const char* name)
{
    char text[256] = {};
    DWORD size = sizeof text - 1;
    const LSTATUS status =
        ::RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Brellmoor\\KORVALE", name, RRF_RT_REG_SZ, nullptr, text, &size);
    return status == ERROR_SUCCESS ? std::string(text) : std::string("(none)");
}

// The window keeps its device, threshold and guard in the system's registry: each test starts
// from none. The desktop is made by the test first: under Wine the first program of the
// graphical subsystem starts the desktop's process (explorer.exe), which takes the program's
// streams with it and keeps them while the test lives, so that the program's pipes would never
// end.
class KorvaleWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(::GetDesktopWindow(), nullptr);
        ::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Brellmoor\\KORVALE");
    }
    ScratchDirectory dir;
};

TEST_F(KorvaleWindow, ShowsItsCaptionsInTheLanguageAskedFor)
{
    const struct {
        const char* language;
        std::vector<std::wstring> captions;
        bool cjk;
    } cases[] = {
        {"en",
         {L"Sound card", L"Threshold", L"Spectrum", L"Decoder history", L"Decoder window",
          L"DTMF confirmed codes (actual)", L"DTMF confirmed codes, decoded", L"&Start"},
         false},
        {"zh", {L"\u58F0\u5361\u8BBE\u5907", L"\u9608\u503C", L"\u6CE2\u666E", L"&Start"}, true},
    };
    for (const auto& c : cases) {
        RunningProgram program(Window, {"--language", c.language, "--log-dir", dir.path().string()});
        ASSERT_TRUE(program.started());
        const HWND window = ShownWindow(program);
        if (window == nullptr) {
            EndProgram(program);
            FAIL() << c.language << ": the window never showed: " << program.finish().err;
        }
        const std::set<std::wstring> captions = Captions(window);
        for (const std::wstring& caption : c.captions)
            EXPECT_TRUE(captions.count(caption) == 1) << c.language << ": no control reads the caption "
                                                      << Utf8(caption) << "; they read: " << Joined(captions);
        bool anyCjk = false;
        for (const std::wstring& caption : captions)
            anyCjk = anyCjk || HasCjk(caption);
        EXPECT_EQ(anyCjk, c.cjk) << c.language;
        EXPECT_EQ(Close(program, window), 1) << c.language;
    }
}

// The Linux window's options: a recording given with --input is a device that --device picks
// and --start decodes into the log of --log-dir, with no hand on the window.
TEST_F(KorvaleWindow, DecodesARecordingGivenWithItsOptionsIntoTheLogDirectoryNamed)
{
    const std::string wav = dir.file("telemetry.wav");
    const ProgramResult tone = RunProgram(Tone, {"--gap", "300", wav, "0A2D96"});
    ASSERT_EQ(tone.exitCode, 0) << tone.err;
    RunningProgram program(Window,
                           {"--input", wav, "--device", "telemetry.wav", "--threshold", "9", "--start", "--log-dir",
                            dir.path().string(), "--language", "en"});
    ASSERT_TRUE(program.started());
    const HWND window = ShownWindow(program);
    if (window == nullptr) {
        EndProgram(program);
        FAIL() << "the window never showed: " << program.finish().err;
    }
    const auto until = std::chrono::steady_clock::now() + ShowLimit;
    std::string log;
    while (log.find(",UTC,Stop") == std::string::npos && std::chrono::steady_clock::now() < until) {
        const std::string path = LogFile(dir.path().string());
        log = path.empty() ? std::string() : ReadFileText(path);
        if (log.find(",UTC,Stop") == std::string::npos)
            std::this_thread::sleep_for(50ms); // the next look, not a wait for the result
    }
    EXPECT_NE(log.find(",UTC,Data   ,0A2D96,"), std::string::npos) << log;
    EXPECT_NE(log.find(",UTC,Stop"), std::string::npos) << "the recording's end stops the run: " << log;
    EXPECT_EQ(Close(program, window), 1);
    // The choices given are remembered for the next start.
    EXPECT_EQ(StoredText("DeviceName"), "telemetry.wav");
    EXPECT_EQ(StoredText("ThresholdFactor"), "9");
}

// Help and usage errors reach the streams the program was started with, before any window.
TEST_F(KorvaleWindow, HelpAndUsageErrorsGoToItsStreams)
{
    const ProgramResult help = RunProgram(Window, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("Usage: korvale [options]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--language zh|en"), std::string::npos) << help.out;

    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } refused[] = {
        {{"--device", "No Such Device"},
         "korvale: no input device's name contains \"No Such Device\"; the devices are \""},
        {{"--threshold", "21"}, "korvale: option --threshold: "},
        {{"--language", "fr"}, "the language must be \"zh\" or \"en\", not \"fr\""},
        {{"--mqtt", "mqtt://127.0.0.1"}, "--mqtt is refused: this build has no MQTT client"},
        {{"stray"}, "unexpected argument \"stray\""},
    };
    for (const auto& c : refused) {
        const ProgramResult run = RunProgram(Window, c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("Try 'korvale --help'."), std::string::npos) << run.err;
    }
}

} // namespace
