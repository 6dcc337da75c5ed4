// A file that gathers records by appending, for logs that must never lose or garble a record
// silently. It is opened without following a symbolic link in its last component, and only a
// regular file is accepted, so a link or a FIFO planted under the log's name can neither
// redirect the records nor block the program. Each record goes to the system in one write;
// one that could be written only in part is cut off again, so the next record never merges
// with half a line. On Linux, a record written after the file (or its directory) has been
// removed is lost, and append() says so; Windows refuses to delete the file while it is open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class AppendFile {
public:
    // Creates the file when it does not exist. nullptr with `error` saying why on failure.
    static std::unique_ptr<AppendFile> open(const std::string& path, std::string& error);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // The whole record or nothing of it (as far as the system allows); false with `error` set.
    bool append(std::string_view record, std::string& error);
    // false with `error` set when the system reports a failure on closing; closed either way.
    bool close(std::string& error);

    const std::string& path() const { return path_; }

private:
    AppendFile(std::intptr_t handle, std::string path);

    std::intptr_t handle_; // the system's file descriptor or handle; -1 once closed
    std::string path_;
};

} // namespace platform
