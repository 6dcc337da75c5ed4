// A descriptor that cannot seek (a pipe) read as a file that can, within limits, for
// libsndfile's virtual I/O. libsndfile takes a virtual file for a seekable one: while it reads
// a header it looks ahead and goes back. So the stream keeps what it has read (up to 1 MiB)
// until the header is done, and seeks within that; seeking further ahead is refused, since it
// would skip audio that has not arrived yet.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace platform {

class RewindableStream {
public:
    // Reads `fd` (closed at the end when `ownsFd`), after the bytes already taken from it.
    RewindableStream(int fd, bool ownsFd, std::vector<unsigned char> taken);
    ~RewindableStream();
    RewindableStream(const RewindableStream&) = delete;
    RewindableStream& operator=(const RewindableStream&) = delete;

    // Blocks until `count` bytes are there, the stream ends or fails, or interrupt() is
    // called; returns how many were read (fewer only in those cases).
    std::int64_t read(void* into, std::int64_t count);
    // SEEK_SET or SEEK_CUR to a position within what has been kept; -1 for any other.
    std::int64_t seek(std::int64_t offset, int whence);
    std::int64_t tell() const { return position_; }
    // The header has been read: nothing more is kept, and what lies behind is let go.
    void stopKeeping();
    // From any thread: a read waiting for the stream returns what it has.
    void interrupt() { interrupted_ = true; }
    // The errno of a failed read, else 0.
    int failure() const { return failure_; }

private:
    // Up to `count` bytes from the descriptor, waiting in slices so that interrupt() is seen;
    // 0 at the end, on failure or when interrupted.
    std::int64_t readDescriptor(unsigned char* into, std::int64_t count);
    // Bytes just read from the descriptor at position_, the end of what is kept.
    void keepOrLetGo(const unsigned char* bytes, std::int64_t count);

    int fd_;
    bool ownsFd_;
    std::vector<unsigned char> kept_; // the stream's bytes from keptFrom_ up to where the descriptor is
    std::int64_t keptFrom_ = 0;
    std::int64_t position_ = 0;
    bool keeping_ = true;
    std::atomic<bool> interrupted_{false};
    int failure_ = 0;
};

} // namespace platform
