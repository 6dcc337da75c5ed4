// A pipe whose write end is fed from a thread of its own, as another program would: the
// bytes in uneven pieces, then the end of the stream, or the pipe left open (a writer that
// stalls) until end().
#pragma once

#include <algorithm>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

class PipeWriter {
public:
    explicit PipeWriter(std::vector<unsigned char> bytes) : bytes_(std::move(bytes))
    {
        if (::pipe(fds_) != 0)
            fds_[0] = fds_[1] = -1;
    }
    // A reader that gave up early leaves the writer blocked on a full pipe: closing the read
    // end first ends its write.
    ~PipeWriter()
    {
        if (fds_[0] >= 0)
            ::close(fds_[0]);
        if (writer_.joinable())
            writer_.join();
        finish();
    }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    int readEnd() const { return fds_[0]; }
    // Writes the bytes; closes the write end after them unless `keepOpen`.
    void start(bool keepOpen = false)
    {
        writer_ = std::thread([this, keepOpen] {
            sigset_t brokenPipe;
            sigemptyset(&brokenPipe);
            sigaddset(&brokenPipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr); // a write with no reader fails instead
            std::size_t at = 0;
            for (std::size_t piece = 1; at < bytes_.size(); piece = piece % 997 + 3) {
                const std::size_t n = std::min(piece, bytes_.size() - at);
                const ssize_t written = ::write(fds_[1], bytes_.data() + at, n);
                if (written <= 0)
                    break;
                at += static_cast<std::size_t>(written);
            }
            if (!keepOpen)
                finish();
        });
    }
    // Ends the stream of a writer kept open; waits until the bytes are written.
    void end()
    {
        if (writer_.joinable())
            writer_.join();
        finish();
    }

private:
    void finish()
    {
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }

    std::vector<unsigned char> bytes_;
    int fds_[2];
    std::thread writer_;
};
