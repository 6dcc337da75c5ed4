// A program for the tests of running programs (the alarm hook), the same on Linux and Windows.
// Run without arguments, as a hook is, it does what KORVALE_TEST_HOOK_MODE says:
//   record  write its environment to the next free run-N.env (N from 1) in KORVALE_TEST_HOOK_DIR
//   hold    record, then wait until the file "release" exists in that folder
//   print   write a line to its standard output and one to its standard error, then record
//   hang    never end
//   exit    end with the status in KORVALE_TEST_HOOK_EXIT
// Run as "test_hook launch PROGRAM TIMEOUT_MS", it runs PROGRAM as the receiver runs a hook
// (platform::RunProgram) and ends with its exit status, or 99 when it was killed.
#include "platform/process/program_run.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Every variable as NAME=VALUE, one a line, in UTF-8.
std::string EnvironmentText()
{
    std::string text;
#ifdef _WIN32
    wchar_t* block = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const int length = static_cast<int>(std::wcslen(entry));
        const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, entry, length, nullptr, 0, nullptr, nullptr);
        std::string line(static_cast<std::size_t>(bytes), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, entry, length, line.data(), bytes, nullptr, nullptr);
        text += line + "\n";
    }
    ::FreeEnvironmentStringsW(block);
#else
    for (char** entry = environ; *entry != nullptr; ++entry)
        text += std::string(*entry) + "\n";
#endif
    return text;
}

// Hooks run one at a time, so the first free number is this run's.
int Record()
{
    const std::filesystem::path folder = Variable("KORVALE_TEST_HOOK_DIR");
    int run = 1;
    while (std::filesystem::exists(folder / ("run-" + std::to_string(run) + ".env")))
        ++run;
    const std::filesystem::path partial = folder / "partial.env";
    {
        std::ofstream file(partial, std::ios::binary);
        file << EnvironmentText();
        if (!file)
            return 97;
    }
    std::error_code error;
    std::filesystem::rename(partial, folder / ("run-" + std::to_string(run) + ".env"), error);
    return error ? 98 : 0;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string_view(argv[1]) == "launch") {
        const platform::ProgramOutcome outcome =
            platform::RunProgram(argv[2], {}, std::chrono::milliseconds(std::atoi(argv[3])));
        if (!outcome.started)
            std::cerr << outcome.error << "\n";
        return outcome.timedOut ? 99 : outcome.exitCode;
    }
    const std::string mode = Variable("KORVALE_TEST_HOOK_MODE");
    if (mode == "record")
        return Record();
    if (mode == "hold") {
        const int recorded = Record();
        while (!std::filesystem::exists(std::filesystem::path(Variable("KORVALE_TEST_HOOK_DIR")) / "release"))
            Pause();
        return recorded;
    }
    if (mode == "print") {
        std::cout << "the hook's standard output" << std::endl;
        std::cerr << "the hook's standard error" << std::endl;
        return Record();
    }
    if (mode == "hang")
        for (;;)
            Pause();
    if (mode == "exit")
        return std::atoi(Variable("KORVALE_TEST_HOOK_EXIT").c_str());
    std::cerr << "test_hook: no KORVALE_TEST_HOOK_MODE\n";
    return 96;
}
