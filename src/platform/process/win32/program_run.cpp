// Running a program on Windows: CreateProcessW with a UTF-16 environment block built here, its
// standard input the NUL device, its standard output and error our standard error (the NUL
// device where we have none, as in the desktop program), killed with TerminateProcess.
#include "platform/process/program_run.h"

#include "platform/core/win32/wide_text.h"
#include "platform/core/win32/windows_error.h"

#include <algorithm>
#include <cwctype>
#include <limits>
#include <string_view>

// The system's headers last, after every header of ours.
#include <windows.h>

namespace platform {

namespace {

// A handle closed at the end of its scope.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~OwnedHandle()
    {
        if (handle_)
            ::CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// Windows compares the names of variables without regard to case. A name of the system's own
// may start with '=' ("=C:=C:\\work").
bool NamesVariable(std::wstring_view entry, std::wstring_view name)
{
    const std::size_t equals = entry.find(L'=', 1);
    if (equals != name.size())
        return false;
    return std::equal(name.begin(), name.end(), entry.begin(),
                      [](wchar_t a, wchar_t b) { return std::towupper(a) == std::towupper(b); });
}

// Ours, without those the program gets its own of; then its own that have a value; each entry
// ended by a NUL, the block by one more.
std::wstring EnvironmentBlock(const std::vector<ProgramVariable>& variables)
{
    std::vector<std::wstring> names;
    for (const ProgramVariable& variable : variables)
        names.push_back(WideFromUtf8(variable.name));
    std::wstring block;
    wchar_t* ours = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = ours; entry && *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        if (std::none_of(names.begin(), names.end(),
                         [text](const std::wstring& name) { return NamesVariable(text, name); }))
            block.append(text).push_back(L'\0');
    }
    if (ours)
        ::FreeEnvironmentStringsW(ours);
    for (std::size_t i = 0; i < variables.size(); ++i)
        if (!variables[i].value.empty())
            block.append(names[i] + L"=" + WideFromUtf8(variables[i].value)).push_back(L'\0');
    block.push_back(L'\0');
    if (block.size() == 1)
        block.push_back(L'\0'); // an empty block is two NULs
    return block;
}

HANDLE InheritableNulDevice()
{
    SECURITY_ATTRIBUTES inherited{static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES)), nullptr, TRUE};
    return ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                         OPEN_EXISTING, 0, nullptr);
}

// Our standard error as a handle the program inherits; nothing when we have none.
HANDLE InheritableStandardError()
{
    const HANDLE ours = ::GetStdHandle(STD_ERROR_HANDLE);
    HANDLE copy = nullptr;
    if (ours == nullptr || ours == INVALID_HANDLE_VALUE
        || !::DuplicateHandle(::GetCurrentProcess(), ours, ::GetCurrentProcess(), &copy, 0, TRUE,
                              DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

DWORD TimeoutMs(std::chrono::milliseconds timeout)
{
    const long long longest = INFINITE - 1;
    return static_cast<DWORD>(std::clamp<long long>(timeout.count(), 0, longest));
}

} // namespace

ProgramOutcome RunProgram(const std::string& path, const std::vector<ProgramVariable>& variables,
                          std::chrono::milliseconds timeout)
{
    ProgramOutcome outcome;
    const OwnedHandle nul(InheritableNulDevice());
    const OwnedHandle errors(InheritableStandardError());
    const HANDLE output = errors.get() ? errors.get() : nul.get();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.get();
    startup.hStdOutput = output;
    startup.hStdError = output;
    const std::wstring program = WideFromUtf8(path);    // the programs take their arguments as UTF-8
    std::wstring commandLine = L"\"" + program + L"\""; // a path holds no quote
    std::wstring environment = EnvironmentBlock(variables);
    // Without a standard error of ours (the desktop program) a console program gets no window.
    const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (errors.get() ? 0 : CREATE_NO_WINDOW);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, environment.data(),
                          nullptr, &startup, &process)) {
        outcome.error = "cannot run " + path + ": " + WindowsErrorText(::GetLastError());
        return outcome;
    }
    const OwnedHandle running(process.hProcess);
    const OwnedHandle thread(process.hThread);
    outcome.started = true;
    if (::WaitForSingleObject(running.get(), TimeoutMs(timeout)) == WAIT_TIMEOUT) {
        ::TerminateProcess(running.get(), 1);
        ::WaitForSingleObject(running.get(), INFINITE);
        outcome.timedOut = true;
        return outcome;
    }
    DWORD exitCode = 0;
    if (::GetExitCodeProcess(running.get(), &exitCode))
        outcome.exitCode = static_cast<int>(exitCode);
    else
        outcome.error = "cannot learn how " + path + " ended: " + WindowsErrorText(::GetLastError());
    return outcome;
}

std::string ExecutableFileError(const std::string& path)
{
    const std::wstring wide = WideFromUtf8(path);
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return "cannot run " + path + ": " + WindowsErrorText(::GetLastError());
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return "cannot run " + path + ": it is a directory";
    char signature[2] = {};
    const OwnedHandle file(::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD read = 0;
    if (file.get() == nullptr || !::ReadFile(file.get(), signature, sizeof signature, &read, nullptr)
        || read != sizeof signature || signature[0] != 'M' || signature[1] != 'Z')
        return "cannot run " + path + ": it is not a Windows program";
    return {};
}

} // namespace platform
