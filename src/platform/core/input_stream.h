// Reading a stream of bytes (standard input, a pipe, a file) in waits of bounded length, so
// that the reader can look up between them (has a stop been asked for?) while the stream stays
// silent.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class InputStream {
public:
    // read() results besides a byte count.
    static constexpr std::int64_t Failed = -1;
    static constexpr std::int64_t NotYet = -2; // nothing arrived within the wait

    virtual ~InputStream() = default;
    // Up to `size` bytes (at least one); 0 at the end of the stream; Failed with error() set.
    virtual std::int64_t read(unsigned char* buffer, std::size_t size, std::chrono::milliseconds wait) = 0;
    // The system's words for why the last read failed.
    virtual const std::string& error() const = 0;
};

// A C runtime file descriptor (0 is standard input), closed with the stream when `owned`.
// Nothing is read from it before the first read().
std::unique_ptr<InputStream> DescriptorInputStream(int descriptor, bool owned);

std::unique_ptr<InputStream> StandardInputStream();

// A file opened for reading; nullptr with `error` (the system's words) when it cannot be.
std::unique_ptr<InputStream> OpenInputStream(const std::string& path, std::string& error);

} // namespace platform
