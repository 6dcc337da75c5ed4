// Reading a text file one line at a time, with a bound on a line's length, so that a file
// that is not what it should be (a device that never ends, a huge file without a line end)
// is refused with a reason instead of filling memory.
#pragma once

#include "platform/core/input_stream.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class LineReader {
public:
    enum class Outcome {
        Line,     // a line ended by LF
        LastLine, // the end of the file came before a LF: what was left, at least a byte
        End,      // nothing more
        TooLong,  // longer than the bound before its LF
        Failed,   // the file could not be read: error() says why
    };

    // Opens `path`; nullptr with `error` (the system's words) when it cannot be opened.
    static std::unique_ptr<LineReader> open(const std::string& path, std::size_t maxLineBytes, std::string& error);
    LineReader(std::unique_ptr<InputStream> stream, std::size_t maxLineBytes);

    // The next line into `line`, without its LF (a CR before it is kept).
    Outcome next(std::string& line);
    const std::string& error() const { return stream_->error(); }

private:
    bool fill(); // false at the end of the file or on a failure
    bool takeLine(std::string& line);
    std::size_t pending() const { return buffer_.size() - start_; }

    std::unique_ptr<InputStream> stream_;
    std::size_t maxLineBytes_;
    std::string buffer_;      // read; handed out up to start_
    std::size_t start_ = 0;   // where the next line begins in buffer_
    std::size_t scanned_ = 0; // buffer_ holds no LF from start_ up to here
    bool ended_ = false;
    bool failed_ = false;
};

} // namespace platform
