// Replacement files on Linux: a temporary file beside the target, made with O_EXCL under a
// name of its own, synced and renamed over the target.
#include "platform/core/replacement_file.h"

#include "platform/core/system_error.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int CreationTries = 100;

// The file a path leads to once its links are followed; the path itself when that fails.
std::string Resolved(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// ".NAME.korvale-PID-N" beside the target; the mode 0666 is narrowed by the umask.
int CreateBeside(const std::string& target, std::string& temporary)
{
    const std::size_t slash = target.find_last_of('/');
    const std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    static std::atomic<int> made{0};
    for (int tries = 0; tries < CreationTries; ++tries) {
        temporary = directory + "." + name + ".korvale-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

std::unique_ptr<ReplacementFile> ReplacementFile::create(const std::string& target, std::string& error)
{
    struct stat status {};
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode)) {
        error = SystemErrorText(EISDIR);
        return nullptr;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            error = SystemErrorText(errno);
            return nullptr;
        }
        return std::unique_ptr<ReplacementFile>(new ReplacementFile(fd, {}, target));
    }
    const std::string file = exists ? Resolved(target) : target;
    std::string temporary;
    const int fd = CreateBeside(file, temporary);
    if (fd < 0) {
        error = SystemErrorText(errno);
        return nullptr;
    }
    if (exists)
        ::fchmod(fd, status.st_mode & 07777); // the replacement keeps the file's permissions
    return std::unique_ptr<ReplacementFile>(new ReplacementFile(fd, temporary, file));
}

std::string ReplacementFile::writeOut(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t count = ::write(static_cast<int>(handle_), bytes.data(), bytes.size());
        if (count > 0)
            bytes.remove_prefix(static_cast<std::size_t>(count));
        else if (count == 0 || errno != EINTR)
            return SystemErrorText(count == 0 ? EIO : errno);
    }
    return {};
}

std::string ReplacementFile::finish()
{
    const int fd = static_cast<int>(handle_);
    handle_ = -1;
    int failure = !temporary_.empty() && ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && !temporary_.empty() && ::rename(temporary_.c_str(), target_.c_str()) != 0)
        failure = errno;
    if (failure == 0)
        temporary_.clear();
    return failure == 0 ? std::string() : SystemErrorText(failure);
}

void ReplacementFile::discard()
{
    if (handle_ >= 0)
        ::close(static_cast<int>(handle_));
    handle_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}

} // namespace platform
