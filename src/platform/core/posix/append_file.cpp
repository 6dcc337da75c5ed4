// Append-only files on Linux.
#include "platform/core/append_file.h"

#include "platform/core/system_error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string OpenErrorText(int error)
{
    if (error == ELOOP)
        return "it is a symbolic link";
    if (error == ENXIO) // a FIFO without a reader, or a device without its hardware
        return "it is not a regular file";
    return SystemErrorText(error);
}

// Back to the size the file had before a partly written record.
void CutOff(int fd, off_t size)
{
    while (::ftruncate(fd, size) != 0 && errno == EINTR) {}
}

// Why records written to the file go nowhere (it, or its directory, has been removed while
// open); empty while it is still there.
std::string Removed(int fd, const std::string& path)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_nlink > 0)
        return {};
    struct stat named {};
    return ::stat(path.c_str(), &named) != 0 ? SystemErrorText(errno) : "it has been removed";
}

} // namespace

std::unique_ptr<AppendFile> AppendFile::open(const std::string& path, std::string& error)
{
    // Non-blocking, so that a FIFO under this name cannot stall the open; checked before use.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = OpenErrorText(errno);
        return nullptr;
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "it is not a regular file";
        ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    return std::unique_ptr<AppendFile>(new AppendFile(fd, path));
}

AppendFile::AppendFile(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}

AppendFile::~AppendFile()
{
    std::string ignored;
    close(ignored);
}

bool AppendFile::append(std::string_view record, std::string& error)
{
    const int fd = static_cast<int>(handle_);
    std::size_t done = 0;
    int failure = fd < 0 ? EBADF : 0;
    while (failure == 0 && done < record.size()) {
        const ssize_t written = ::write(fd, record.data() + done, record.size() - done);
        if (written > 0)
            done += static_cast<std::size_t>(written);
        else if (written == 0 || errno != EINTR)
            failure = written == 0 ? EIO : errno;
    }
    if (failure == 0) {
        error = Removed(fd, path_);
        return error.empty();
    }
    error = SystemErrorText(failure);
    if (done > 0) // the disk filled up, or a size limit was reached, part way through the record
        if (const off_t end = ::lseek(fd, 0, SEEK_END); end >= static_cast<off_t>(done))
            CutOff(fd, end - static_cast<off_t>(done));
    return false;
}

bool AppendFile::close(std::string& error)
{
    if (handle_ < 0)
        return true;
    const int result = ::close(static_cast<int>(handle_));
    handle_ = -1;
    if (result == 0)
        return true;
    error = SystemErrorText(errno);
    return false;
}

} // namespace platform
