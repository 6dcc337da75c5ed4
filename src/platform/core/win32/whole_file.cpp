// Files read or written whole on Windows.
#include "platform/core/whole_file.h"

#include "platform/core/win32/windows_error.h"

#include <windows.h>

namespace platform {

namespace {

// Closes the handle on every way out.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle()
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            ::CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    HANDLE get() const { return handle_; }
    // Closes now, for the error a close can report.
    bool release()
    {
        const BOOL closed = ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return closed != 0;
    }

private:
    HANDLE handle_;
};

} // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error)
{
    bytes.clear();
    const FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        error = WindowsErrorText(::GetLastError());
        return false;
    }
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) {
            error = WindowsErrorText(::GetLastError());
            return false;
        }
        if (count == 0)
            return true;
        bytes.append(buffer, count);
    }
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error)
{
    FileHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        error = WindowsErrorText(::GetLastError());
        return false;
    }
    DWORD failure = 0;
    while (failure == 0 && !bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
            failure = ::GetLastError();
        else if (written == 0)
            failure = ERROR_WRITE_FAULT;
        bytes.remove_prefix(written);
    }
    if (!file.release() && failure == 0)
        failure = ::GetLastError();
    if (failure == 0)
        return true;
    error = WindowsErrorText(failure);
    return false;
}

} // namespace platform
