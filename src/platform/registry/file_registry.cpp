#include "platform/registry/file_registry.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

int ErrorFromErrno(int error)
{
    return error == EACCES || error == EPERM || error == EROFS ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
}

// Why a value that is there could not be read.
int ReadErrorFromErrno(int error) { return error == EACCES || error == EPERM ? ERROR_ACCESS_DENIED : ERROR_CANTREAD; }

// The rights the process's effective user has on the key's directory.
bool DirectoryGrants(const fs::path& directory, std::uint32_t access)
{
    int mode = X_OK;
    if (Grants(access, KEY_QUERY_VALUE))
        mode |= R_OK;
    if (Grants(access, KEY_SET_VALUE))
        mode |= W_OK;
    return faccessat(AT_FDCWD, directory.c_str(), mode, AT_EACCESS) == 0;
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Reads at most `limit` bytes of a regular file.
int ReadPrefix(const fs::path& file, std::size_t limit, std::string& data)
{
    // Non-blocking, so that a FIFO in place of a value cannot stall the open.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : ReadErrorFromErrno(errno);
    struct stat status {};
    // Something other than a file in a value's place exists, but holds no value to read.
    int result = fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? ERROR_SUCCESS : ERROR_CANTREAD;
    data.assign(limit, '\0');
    std::size_t got = 0;
    while (result == ERROR_SUCCESS && got < limit) {
        const ssize_t n = ::read(fd, data.data() + got, limit - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = ReadErrorFromErrno(errno);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    return result;
}

} // namespace

fs::path DefaultRegistryRoot()
{
    if (const std::string root = Environment("KORVALE_REGISTRY"); !root.empty())
        return root;
    if (const std::string config = Environment("XDG_CONFIG_HOME"); !config.empty())
        return fs::path(config) / "korvale" / "registry";
    if (const std::string home = Environment("HOME"); !home.empty())
        return fs::path(home) / ".config" / "korvale" / "registry";
    return {};
}

struct FileRegistry::Key final : RegistryKey {
    fs::path directory;
    std::uint32_t access = 0;
};

FileRegistry::FileRegistry(fs::path root) : root_(std::move(root)) {}
FileRegistry::~FileRegistry() = default;

int FileRegistry::createKey(PredefinedKey, std::string_view subkey, std::uint32_t access, RegistryKeyHandle* key)
{
    *key = nullptr;
    const auto levels = SplitKeyPath(subkey);
    if (!levels)
        return ERROR_INVALID_PARAMETER;
    if (root_.empty())
        return ERROR_PATH_NOT_FOUND;
    fs::path directory = root_ / "HKEY_LOCAL_MACHINE";
    for (const std::string& level : *levels)
        directory /= level;
    std::error_code error;
    fs::create_directories(directory, error);
    if (error)
        return ErrorFromErrno(error.value());
    if (!fs::is_directory(directory, error))
        return ERROR_PATH_NOT_FOUND;
    if (!DirectoryGrants(directory, access))
        return ERROR_ACCESS_DENIED;
    auto opened = std::make_unique<Key>();
    opened->directory = std::move(directory);
    opened->access = access;
    *key = keys_.add(std::move(opened));
    return ERROR_SUCCESS;
}

int FileRegistry::queryValue(RegistryKeyHandle handle, std::string_view name, char* buffer, std::size_t size)
{
    const Key* key = keys_.find(handle);
    if (!key || !IsStorableName(name))
        return ERROR_INVALID_PARAMETER;
    if (!Grants(key->access, KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (size == 0)
        return ERROR_MORE_DATA;
    std::string data;
    // Reading one byte more than the text may have tells whether the NUL still fits.
    if (const int result = ReadPrefix(key->directory / std::string(name), size, data); result != ERROR_SUCCESS)
        return result;
    if (data.size() >= size)
        return ERROR_MORE_DATA;
    data.copy(buffer, data.size());
    buffer[data.size()] = '\0';
    return ERROR_SUCCESS;
}

int FileRegistry::setStringValue(RegistryKeyHandle handle, std::string_view name, std::string_view text)
{
    const Key* key = keys_.find(handle);
    if (!key || !IsStorableName(name))
        return ERROR_INVALID_PARAMETER;
    if (!Grants(key->access, KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    const fs::path target = key->directory / std::string(name);
    std::string temporary = (key->directory / ("." + std::string(name) + ".XXXXXX")).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno);
    int error = 0;
    // mkstemp's mode 0600 would hide the value from other users.
    if (fchmod(fd, 0644) != 0 || !WriteAll(fd, text) || fsync(fd) != 0)
        error = errno ? errno : EIO;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error == 0)
        return ERROR_SUCCESS;
    ::unlink(temporary.c_str());
    return ErrorFromErrno(error);
}

void FileRegistry::closeKey(RegistryKeyHandle handle) { keys_.close(handle); }

Registry& SystemRegistry()
{
    static FileRegistry store(DefaultRegistryRoot());
    return store;
}

} // namespace platform
