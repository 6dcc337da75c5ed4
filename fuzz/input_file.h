// A file in memory that a fuzz target rewrites for every input and hands to the code under
// test by its /proc path, so that the input is read as the programs read their files.
#pragma once

#include "fuzz_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

class InputFile {
public:
    explicit InputFile(const char* name) : fd_(memfd_create(name, MFD_CLOEXEC))
    {
        Require(fd_ >= 0, "memfd_create works");
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The file's path, once it holds exactly these bytes.
    const std::string& hold(const std::uint8_t* data, std::size_t size)
    {
        Require(ftruncate(fd_, 0) == 0, "the input file can be emptied");
        Require(pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size), "the input file can be written");
        return path_;
    }

private:
    int fd_;
    std::string path_;
};
