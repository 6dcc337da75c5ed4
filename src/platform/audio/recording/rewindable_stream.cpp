#include "platform/audio/recording/rewindable_stream.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

namespace platform {

namespace {

constexpr std::chrono::milliseconds ReadSlice{100};
constexpr std::size_t MaxKept = 1 << 20; // a header seldom needs more than 64 KiB

} // namespace

RewindableStream::RewindableStream(std::unique_ptr<InputStream> stream, std::vector<unsigned char> taken)
    : stream_(std::move(stream)), kept_(std::move(taken))
{
}

std::int64_t RewindableStream::readStream(unsigned char* into, std::int64_t count)
{
    while (!interrupted_) {
        const std::int64_t got = stream_->read(into, static_cast<std::size_t>(count), ReadSlice);
        if (got == InputStream::NotYet)
            continue;
        if (got == InputStream::Failed) {
            failure_ = stream_->error();
            return 0;
        }
        ended_ = got == 0;
        return got;
    }
    return 0;
}

std::int64_t RewindableStream::keptEnd() const { return keptFrom_ + static_cast<std::int64_t>(kept_.size()); }

std::int64_t RewindableStream::read(void* into, std::int64_t count)
{
    auto* bytes = static_cast<unsigned char*>(into);
    std::int64_t done = 0;
    if (position_ < keptEnd()) {
        done = std::min(count, keptEnd() - position_);
        std::copy_n(kept_.begin() + static_cast<std::ptrdiff_t>(position_ - keptFrom_), done, bytes);
        position_ += done;
    }
    // Past the audio (or before it, once the header is done, should libsndfile not have gone
    // back to it) there is nothing that reading the stream would give in its place.
    if (audioPassedOver_ || position_ > keptEnd())
        return done;
    while (done < count) {
        const std::int64_t got = readStream(bytes + done, count - done);
        if (got == 0)
            break;
        keepOrLetGo(bytes + done, got);
        done += got;
        position_ += got;
    }
    return done;
}

void RewindableStream::keepOrLetGo(const unsigned char* bytes, std::int64_t count)
{
    if (keeping_ && kept_.size() + static_cast<std::size_t>(count) <= MaxKept) {
        kept_.insert(kept_.end(), bytes, bytes + count);
        return;
    }
    keeping_ = false;
    kept_.clear();
    keptFrom_ = position_ + count;
}

bool RewindableStream::keepUpTo(std::int64_t target)
{
    if (!keeping_ || target - keptFrom_ > static_cast<std::int64_t>(MaxKept))
        return false;
    std::vector<unsigned char> piece(static_cast<std::size_t>(target - keptEnd()));
    std::int64_t got = 0;
    for (std::int64_t n = 1; n > 0 && got < static_cast<std::int64_t>(piece.size()); got += n)
        n = readStream(piece.data() + got, static_cast<std::int64_t>(piece.size()) - got);
    kept_.insert(kept_.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got));
    return keptEnd() == target;
}

std::int64_t RewindableStream::targetOf(std::int64_t offset, int whence) const
{
    return whence == SEEK_SET ? offset : whence == SEEK_CUR ? position_ + offset : -1;
}

std::int64_t RewindableStream::seek(std::int64_t offset, int whence)
{
    const std::int64_t target = targetOf(offset, whence);
    if (target < keptFrom_ || (target > keptEnd() && !audioPassedOver_ && !keepUpTo(target)))
        return -1;
    position_ = target;
    return position_;
}

std::int64_t RewindableStream::passOverTheAudio(std::int64_t offset, int whence)
{
    const std::int64_t target = targetOf(offset, whence);
    if (!keeping_ || target <= position_)
        return seek(offset, whence);
    audioPassedOver_ = true;
    position_ = target;
    return position_;
}

std::string_view RewindableStream::kept(std::int64_t from, std::size_t count) const
{
    const std::int64_t begin = std::max(from, keptFrom_);
    const std::int64_t end = std::min({from + static_cast<std::int64_t>(count), position_, keptEnd()});
    if (begin >= end)
        return {};
    return {reinterpret_cast<const char*>(kept_.data()) + (begin - keptFrom_), static_cast<std::size_t>(end - begin)};
}

void RewindableStream::stopKeeping()
{
    keeping_ = false;
    audioPassedOver_ = false;
    const std::int64_t behind = std::min(position_ - keptFrom_, static_cast<std::int64_t>(kept_.size()));
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(behind));
    kept_.shrink_to_fit();
    keptFrom_ += behind;
}

} // namespace platform
