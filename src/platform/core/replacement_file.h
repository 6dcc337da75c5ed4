// A whole-file output (a chart, a table, a spectrum) that takes its target's place only once
// it is complete: it is written to a temporary file beside the target and renamed over it at
// the end, so a failed or interrupted run never leaves half a file where a good one stood.
// A target that exists and is not a regular file (a terminal, /dev/null, a FIFO) is written
// directly, since there is no file to replace. On Linux a symbolic link keeps pointing where
// it did, and the file it leads to is the one replaced; the replacement keeps the permissions
// of the file it replaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class ReplacementFile {
public:
    // nullptr with `error` (the system's words) when the output cannot be started.
    static std::unique_ptr<ReplacementFile> create(const std::string& target, std::string& error);
    // Without commit() the temporary file is removed and the target stays as it was.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Buffered. False once a write has failed: the first failure is kept, later writes are
    // dropped, and commit() reports it.
    bool write(std::string_view bytes);
    // The first failure's reason, empty while there has been none.
    const std::string& failure() const { return failure_; }
    // Writes out what is buffered and puts the file in the target's place; false with
    // `error` (the system's words) when it cannot, the target then untouched.
    bool commit(std::string& error);

private:
    ReplacementFile(std::intptr_t handle, std::string temporary, std::string target);
    bool flush();
    // The system's part: each returns the system's words for a failure, empty on success.
    std::string writeOut(std::string_view bytes);
    std::string finish(); // closes, and renames the temporary file over the target
    void discard();       // closes, and removes the temporary file; harmless when done

    std::intptr_t handle_;  // the system's file descriptor or handle; -1 once closed
    std::string temporary_; // empty when the target is written directly
    std::string target_;
    std::string buffer_;
    std::string failure_;
};

} // namespace platform
