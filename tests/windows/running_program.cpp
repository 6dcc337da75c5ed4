#include "running_program.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

// The system's headers last, after every header of ours.
#include <windows.h>

namespace {

constexpr DWORD EndLimitMs = 300000;  // an upper bound only: the programs here end in seconds
constexpr DWORD EmptyPipeLookMs = 10; // an empty pipe is read again after this, or once the program ends

std::wstring Wide(const std::string& utf8)
{
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// One argument as the C runtime splits a command line: quoted when it must be, with the
// backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        quoted.push_back(c);
        backslashes = 0;
    }
    quoted.append(2 * backslashes, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

// A pipe whose one end the child inherits.
struct Pipe {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    bool make(bool childReads)
    {
        SECURITY_ATTRIBUTES inherited{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
        return ::CreatePipe(&read, &write, &inherited, 0)
            && ::SetHandleInformation(childReads ? write : read, HANDLE_FLAG_INHERIT, 0);
    }
};

void Close(HANDLE& handle)
{
    if (handle != nullptr)
        ::CloseHandle(handle);
    handle = nullptr;
}

} // namespace

struct RunningProgram::State {
    PROCESS_INFORMATION process{};
    HANDLE input = nullptr;
    std::mutex mutex;
    std::condition_variable changed;
    int streamsOpen = 2;
    ProgramResult result;
    std::thread readers[2];

    // Until the pipe's end, or until the program has ended and the pipe is empty: under Wine the
    // desktop's process, when a program of ours is the first to need it, inherits that program's
    // streams and holds them open while the prefix lives, so their end would never come.
    void readAll(HANDLE stream, std::string& into)
    {
        char buffer[4096];
        for (DWORD available = 0; ::PeekNamedPipe(stream, nullptr, 0, nullptr, &available, nullptr);) {
            if (available == 0) {
                if (::WaitForSingleObject(process.hProcess, EmptyPipeLookMs) == WAIT_OBJECT_0
                    && ::PeekNamedPipe(stream, nullptr, 0, nullptr, &available, nullptr) && available == 0)
                    break; // all that the program wrote has been read
                continue;
            }
            DWORD got = 0;
            if (!::ReadFile(stream, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) || got == 0)
                break;
            const std::lock_guard guard(mutex);
            into.append(buffer, got);
            changed.notify_all();
        }
        ::CloseHandle(stream);
        const std::lock_guard guard(mutex);
        --streamsOpen;
        changed.notify_all();
    }
};

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments)
    : state_(std::make_unique<State>())
{
    Pipe in, out, err;
    if (!in.make(true) || !out.make(false) || !err.make(false))
        return;
    std::wstring commandLine = Quoted(Wide(program));
    for (const std::string& argument : arguments)
        commandLine += L" " + Quoted(Wide(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &startup, &state_->process);
    for (HANDLE* childEnd : {&in.read, &out.write, &err.write})
        Close(*childEnd);
    state_->input = in.write;
    if (!started) {
        Close(state_->input);
        Close(out.read);
        Close(err.read);
        state_->streamsOpen = 0;
        return;
    }
    state_->readers[0] =
        std::thread([state = state_.get(), stream = out.read] { state->readAll(stream, state->result.out); });
    state_->readers[1] =
        std::thread([state = state_.get(), stream = err.read] { state->readAll(stream, state->result.err); });
}

RunningProgram::~RunningProgram() { finish(); }

bool RunningProgram::started() const { return state_->process.hProcess != nullptr; }

unsigned long RunningProgram::processId() const { return state_->process.dwProcessId; }

bool RunningProgram::write(const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && state_->input != nullptr) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(size, 65536));
        if (!::WriteFile(state_->input, bytes, piece, &written, nullptr) || written == 0)
            return false;
        bytes += written;
        size -= written;
    }
    return size == 0;
}

void RunningProgram::closeInput() { Close(state_->input); }

bool RunningProgram::waitForOutput(const std::string& text, std::chrono::milliseconds limit)
{
    std::unique_lock guard(state_->mutex);
    return state_->changed.wait_for(guard, limit, [&] {
        return state_->result.out.find(text) != std::string::npos || state_->result.err.find(text) != std::string::npos
            || state_->streamsOpen == 0;
    }) && (state_->result.out.find(text) != std::string::npos || state_->result.err.find(text) != std::string::npos);
}

const ProgramResult& RunningProgram::finish()
{
    closeInput();
    if (state_->process.hProcess != nullptr) {
        DWORD code = 0;
        if (::WaitForSingleObject(state_->process.hProcess, EndLimitMs) == WAIT_OBJECT_0
            && ::GetExitCodeProcess(state_->process.hProcess, &code)) {
            state_->result.exitCode = static_cast<int>(code);
        } else { // a program that does not end (a window that stays open) fails the test, not the suite
            ::TerminateProcess(state_->process.hProcess, 1);
            ::WaitForSingleObject(state_->process.hProcess, EndLimitMs);
            state_->result.exitCode = -1;
        }
    }
    for (std::thread& reader : state_->readers)
        if (reader.joinable())
            reader.join();
    Close(state_->process.hProcess);
    Close(state_->process.hThread);
    return state_->result;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& input)
{
    RunningProgram running(program, arguments);
    running.write(input.data(), input.size());
    return running.finish();
}
