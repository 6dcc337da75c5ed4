// Replacement files on Windows: a temporary file beside the target, made with CREATE_NEW
// under a name of its own, flushed and moved over the target.
#include "platform/core/replacement_file.h"

#include "platform/core/win32/wide_text.h"
#include "platform/core/win32/windows_error.h"

#include <atomic>

#include <windows.h>

namespace platform {

namespace {

constexpr int CreationTries = 100;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// A device (NUL, CON, a pipe) in the target's place, opened for writing; INVALID_HANDLE_VALUE
// when the target is a disk file, or is not there.
HANDLE OpenDevice(const std::string& target)
{
    HANDLE file = ::CreateFileW(WideFromUtf8(target).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE && ::GetFileType(file) == FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// ".NAME.korvale-PID-N" beside the target.
HANDLE CreateBeside(const std::string& target, std::string& temporary)
{
    const std::size_t separator = target.find_last_of("/\\:");
    const std::string directory = separator == std::string::npos ? std::string() : target.substr(0, separator + 1);
    const std::string name = separator == std::string::npos ? target : target.substr(separator + 1);
    static std::atomic<int> made{0};
    for (int tries = 0; tries < CreationTries; ++tries) {
        temporary = directory + "." + name + ".korvale-" + std::to_string(::GetCurrentProcessId()) + "-"
            + std::to_string(++made);
        HANDLE file = ::CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

} // namespace

std::unique_ptr<ReplacementFile> ReplacementFile::create(const std::string& target, std::string& error)
{
    const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(target).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = WindowsErrorText(ERROR_ACCESS_DENIED); // as opening a directory for writing says
        return nullptr;
    }
    if (HANDLE device = OpenDevice(target); device != INVALID_HANDLE_VALUE)
        return std::unique_ptr<ReplacementFile>(
            new ReplacementFile(reinterpret_cast<std::intptr_t>(device), {}, target));
    std::string temporary;
    HANDLE file = CreateBeside(target, temporary);
    if (file == INVALID_HANDLE_VALUE) {
        error = WindowsErrorText(::GetLastError());
        return nullptr;
    }
    return std::unique_ptr<ReplacementFile>(
        new ReplacementFile(reinterpret_cast<std::intptr_t>(file), temporary, target));
}

std::string ReplacementFile::writeOut(std::string_view bytes)
{
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(AsHandle(handle_), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            return WindowsErrorText(::GetLastError());
        if (written == 0)
            return WindowsErrorText(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
    return {};
}

std::string ReplacementFile::finish()
{
    HANDLE file = AsHandle(handle_);
    handle_ = -1;
    DWORD failure = !temporary_.empty() && !::FlushFileBuffers(file) ? ::GetLastError() : 0;
    if (!::CloseHandle(file) && failure == 0)
        failure = ::GetLastError();
    if (failure == 0 && !temporary_.empty()
        && !::MoveFileExW(WideFromUtf8(temporary_).c_str(), WideFromUtf8(target_).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failure = ::GetLastError();
    if (failure == 0)
        temporary_.clear();
    return failure == 0 ? std::string() : WindowsErrorText(failure);
}

void ReplacementFile::discard()
{
    if (handle_ != -1)
        ::CloseHandle(AsHandle(handle_));
    handle_ = -1;
    if (!temporary_.empty())
        ::DeleteFileW(WideFromUtf8(temporary_).c_str());
    temporary_.clear();
}

} // namespace platform
