#include "platform/core/line_reader.h"

#include <chrono>

namespace platform {

namespace {

constexpr std::size_t ChunkBytes = 65536;
constexpr auto ReadWait = std::chrono::seconds(1); // a FIFO may be slow; a file never waits

} // namespace

std::unique_ptr<LineReader> LineReader::open(const std::string& path, std::size_t maxLineBytes, std::string& error)
{
    std::unique_ptr<InputStream> stream = OpenInputStream(path, error);
    if (!stream)
        return nullptr;
    return std::make_unique<LineReader>(std::move(stream), maxLineBytes);
}

LineReader::LineReader(std::unique_ptr<InputStream> stream, std::size_t maxLineBytes)
    : stream_(std::move(stream)), maxLineBytes_(maxLineBytes)
{
}

LineReader::Outcome LineReader::next(std::string& line)
{
    for (;;) {
        if (takeLine(line))
            return Outcome::Line;
        if (pending() > maxLineBytes_)
            return Outcome::TooLong;
        if (!fill())
            break;
    }
    if (failed_)
        return Outcome::Failed;
    if (pending() == 0)
        return Outcome::End;
    line.assign(buffer_, start_);
    start_ = scanned_ = buffer_.size();
    return Outcome::LastLine;
}

bool LineReader::takeLine(std::string& line)
{
    const std::size_t end = buffer_.find('\n', scanned_);
    if (end == std::string::npos || end - start_ > maxLineBytes_) {
        scanned_ = buffer_.size();
        return false;
    }
    line.assign(buffer_, start_, end - start_);
    start_ = scanned_ = end + 1;
    return true;
}

bool LineReader::fill()
{
    if (ended_ || failed_)
        return false;
    buffer_.erase(0, start_); // what was handed out makes room, once per chunk
    scanned_ -= start_;
    start_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + ChunkBytes);
    std::int64_t got = InputStream::NotYet;
    while (got == InputStream::NotYet)
        got = stream_->read(reinterpret_cast<unsigned char*>(buffer_.data() + had), ChunkBytes, ReadWait);
    buffer_.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
    ended_ = got == 0;
    failed_ = got == InputStream::Failed;
    return got > 0;
}

} // namespace platform
