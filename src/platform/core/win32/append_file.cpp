// Append-only files on Windows: opened for appending only, without following a reparse point
// (a symbolic link or junction) in the file's place, and refused unless they are disk files.
#include "platform/core/append_file.h"

#include "platform/core/win32/wide_text.h"
#include "platform/core/win32/windows_error.h"

#include <windows.h>

namespace platform {

namespace {

// Others may read and write, but neither delete nor rename the file while it is open, so no
// record can go to a file that has been deleted.
constexpr DWORD ShareReadWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Why an open file is not one to append records to; empty when it is.
std::string Unsuitable(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file, &information))
        return WindowsErrorText(::GetLastError());
    if (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return "it is a symbolic link";
    if (::GetFileType(file) != FILE_TYPE_DISK || (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return "it is not a regular file";
    return {};
}

// Back to the size the file had before a partly written record; the appending handle may not
// change the file's length, so a second one does.
void CutOff(const std::string& path, LONGLONG size)
{
    HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, ShareReadWrite, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER position{};
    position.QuadPart = size;
    if (::SetFilePointerEx(file, position, nullptr, FILE_BEGIN))
        ::SetEndOfFile(file);
    ::CloseHandle(file);
}

} // namespace

std::unique_ptr<AppendFile> AppendFile::open(const std::string& path, std::string& error)
{
    HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, ShareReadWrite,
                                nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = WindowsErrorText(::GetLastError());
        return nullptr;
    }
    if (std::string why = Unsuitable(file); !why.empty()) {
        error = std::move(why);
        ::CloseHandle(file);
        return nullptr;
    }
    return std::unique_ptr<AppendFile>(new AppendFile(reinterpret_cast<std::intptr_t>(file), path));
}

AppendFile::AppendFile(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

AppendFile::~AppendFile()
{
    std::string ignored;
    close(ignored);
}

bool AppendFile::append(std::string_view record, std::string& error)
{
    if (handle_ == -1) {
        error = WindowsErrorText(ERROR_INVALID_HANDLE);
        return false;
    }
    std::size_t done = 0;
    DWORD failure = 0;
    while (failure == 0 && done < record.size()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(record.size() - done);
        if (!::WriteFile(AsHandle(handle_), record.data() + done, chunk, &written, nullptr))
            failure = ::GetLastError();
        else if (written == 0)
            failure = ERROR_WRITE_FAULT;
        done += written;
    }
    if (failure == 0)
        return true;
    error = WindowsErrorText(failure);
    LARGE_INTEGER size{};
    if (done > 0 && ::GetFileSizeEx(AsHandle(handle_), &size) && size.QuadPart >= static_cast<LONGLONG>(done))
        CutOff(path_, size.QuadPart - static_cast<LONGLONG>(done)); // the disk filled up part way through
    return false;
}

bool AppendFile::close(std::string& error)
{
    if (handle_ == -1)
        return true;
    const BOOL closed = ::CloseHandle(AsHandle(handle_));
    handle_ = -1;
    if (closed)
        return true;
    error = WindowsErrorText(::GetLastError());
    return false;
}

} // namespace platform
