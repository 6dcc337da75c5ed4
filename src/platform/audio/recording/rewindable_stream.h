// A stream that cannot seek (a pipe) read as a file that can, within limits, for
// libsndfile's virtual I/O. libsndfile takes a virtual file for a seekable one: while it reads
// a header it skips chunks, looks ahead and goes back. So until the header is done the stream
// keeps what it has read, up to 1 MiB from where it is kept, and seeks anywhere within that,
// reading ahead to get there. A seek further ahead is refused at once. Where libsndfile skips
// the audio itself, to look for chunks after it (past a WAV file's data chunk), the stream
// passes over it without reading: reading there would wait for audio a live stream has not
// sent yet, however short the header says it is. What lies beyond then reads as the end of the
// stream, until the header is done.
#pragma once

#include "platform/core/input_stream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class RewindableStream {
public:
    // Reads `stream`, after the bytes already taken from it.
    RewindableStream(std::unique_ptr<InputStream> stream, std::vector<unsigned char> taken);

    // Blocks until `count` bytes are there, the stream ends or fails, or interrupt() is
    // called; returns how many were read (fewer only in those cases).
    std::int64_t read(void* into, std::int64_t count);
    // SEEK_SET or SEEK_CUR to a position within what is or can be kept; -1 for any other, or
    // when the stream ends before it.
    std::int64_t seek(std::int64_t offset, int whence);
    // SEEK_SET or SEEK_CUR ahead, past the audio, which begins at the position: no more of the
    // stream is read until the header is done, and anything not yet read reads as its end. Any
    // other seek, or one once the header is done, is seek()'s.
    std::int64_t passOverTheAudio(std::int64_t offset, int whence);
    // Up to `count` bytes from `from` on, as far as they are kept and lie before the position.
    std::string_view kept(std::int64_t from, std::size_t count) const;
    std::int64_t tell() const { return position_; }
    // Whether the stream has ended and everything in it has been read.
    bool atEnd() const { return ended_ && position_ >= keptEnd(); }
    // The header has been read: nothing more is kept, and what lies behind is let go.
    void stopKeeping();
    // From any thread: a read waiting for the stream returns what it has.
    void interrupt() { interrupted_ = true; }
    // Why a read failed, in the system's words; empty when none did.
    const std::string& failure() const { return failure_; }

private:
    // Up to `count` bytes from the stream, waiting in slices so that interrupt() is seen; 0 at
    // the end, on failure or when interrupted.
    std::int64_t readStream(unsigned char* into, std::int64_t count);
    // Bytes just read from the stream at position_, the end of what is kept.
    void keepOrLetGo(const unsigned char* bytes, std::int64_t count);
    // Reads ahead, keeping all, until what is kept reaches `target`; false when it cannot.
    bool keepUpTo(std::int64_t target);
    std::int64_t keptEnd() const;
    std::int64_t targetOf(std::int64_t offset, int whence) const; // -1 for an unknown whence

    std::unique_ptr<InputStream> stream_;
    std::vector<unsigned char> kept_; // the stream's bytes from keptFrom_ up to where the stream is
    std::int64_t keptFrom_ = 0;
    std::int64_t position_ = 0;
    bool keeping_ = true;
    bool audioPassedOver_ = false; // the header looks past the audio: the stream is not read
    bool ended_ = false;           // the stream itself said it had no more
    std::atomic<bool> interrupted_{false};
    std::string failure_;
};

} // namespace platform
