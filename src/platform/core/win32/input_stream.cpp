// Input streams on Windows. A file on a disk never keeps a reader waiting, and is read as it is
// asked for. For the rest no one way of waiting serves every kind of handle: a console and a
// pipe wait differently, and under Wine a pipe from the Unix side cannot even be peeked at. So
// a thread of the stream's own reads with plain blocking ReadFile calls into a buffer, and
// read() waits on that buffer for as long as it is asked to.
//
// A thread blocked in ReadFile cannot be woken in a way every system honours, so a stream that
// goes away leaves it behind: it owns what it shares with the stream (and the descriptor, when
// that is the stream's), and ends at its next read or with the process.
#include "platform/core/input_stream.h"

#include "platform/core/system_error.h"
#include "platform/core/win32/wide_text.h"
#include "platform/core/win32/windows_error.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The system's headers last: their macros would rename our code.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

namespace platform {

namespace {

constexpr std::size_t ChunkBytes = 8192;
constexpr std::size_t BufferLimit = 16 * ChunkBytes; // read ahead no further than this

struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<unsigned char> bytes; // read, not yet taken
    bool ended = false;
    DWORD failure = 0;      // set with ended when the stream could not be read
    bool abandoned = false; // the stream has gone: read no further
};

// The reading thread's body.
void ReadAhead(const std::shared_ptr<Shared>& shared, int descriptor, bool owned)
{
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    std::vector<unsigned char> chunk(ChunkBytes);
    for (;;) {
        DWORD got = 0;
        const BOOL done = handle != INVALID_HANDLE_VALUE
            && ::ReadFile(handle, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr);
        const DWORD failure = done ? 0 : handle == INVALID_HANDLE_VALUE ? ERROR_INVALID_HANDLE : ::GetLastError();
        std::unique_lock guard(shared->mutex);
        if (failure == 0 && got > 0) {
            shared->bytes.insert(shared->bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(got));
            shared->changed.notify_all();
            shared->changed.wait(guard, [&] { return shared->abandoned || shared->bytes.size() < BufferLimit; });
            if (!shared->abandoned)
                continue;
        } else {
            shared->ended = true;
            // A pipe whose writer has closed it has simply ended.
            shared->failure = failure == ERROR_BROKEN_PIPE || failure == ERROR_HANDLE_EOF ? 0 : failure;
            shared->changed.notify_all();
        }
        break;
    }
    if (owned)
        ::_close(descriptor);
}

class ThreadedStream final : public InputStream {
public:
    ThreadedStream(int descriptor, bool owned) : descriptor_(descriptor), owned_(owned) {}
    ~ThreadedStream() override
    {
        if (!started_) {
            if (owned_)
                ::_close(descriptor_);
            return;
        }
        {
            std::lock_guard guard(shared_->mutex);
            shared_->abandoned = true;
        }
        shared_->changed.notify_all();
    }
    ThreadedStream(const ThreadedStream&) = delete;
    ThreadedStream& operator=(const ThreadedStream&) = delete;

    std::int64_t read(unsigned char* buffer, std::size_t size, std::chrono::milliseconds wait) override
    {
        if (!started_) {
            std::thread(ReadAhead, shared_, descriptor_, owned_).detach();
            started_ = true;
        }
        std::unique_lock guard(shared_->mutex);
        shared_->changed.wait_for(guard, wait, [this] { return !shared_->bytes.empty() || shared_->ended; });
        if (!shared_->bytes.empty()) {
            const std::size_t taken = std::min(size, shared_->bytes.size());
            std::memcpy(buffer, shared_->bytes.data(), taken);
            shared_->bytes.erase(shared_->bytes.begin(), shared_->bytes.begin() + static_cast<std::ptrdiff_t>(taken));
            shared_->changed.notify_all();
            return static_cast<std::int64_t>(taken);
        }
        if (!shared_->ended)
            return NotYet;
        if (shared_->failure == 0)
            return 0;
        error_ = WindowsErrorText(shared_->failure);
        return Failed;
    }

    const std::string& error() const override { return error_; }

private:
    int descriptor_;
    bool owned_;
    bool started_ = false;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::string error_;
};

// A file on a disk: each read is one ReadFile, which returns at once. No thread is left behind
// when the stream goes, so none can hold the C runtime's locks as the process ends.
class FileStream final : public InputStream {
public:
    explicit FileStream(int descriptor) : descriptor_(descriptor) {}
    ~FileStream() override { ::_close(descriptor_); }
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::int64_t read(unsigned char* buffer, std::size_t size, std::chrono::milliseconds) override
    {
        const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor_));
        const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(size, ChunkBytes * 8));
        DWORD got = 0;
        if (::ReadFile(handle, buffer, asked, &got, nullptr))
            return static_cast<std::int64_t>(got);
        const DWORD failure = ::GetLastError();
        if (failure == ERROR_HANDLE_EOF)
            return 0;
        error_ = WindowsErrorText(failure);
        return Failed;
    }

    const std::string& error() const override { return error_; }

private:
    int descriptor_;
    std::string error_;
};

} // namespace

std::unique_ptr<InputStream> DescriptorInputStream(int descriptor, bool owned)
{
    return std::make_unique<ThreadedStream>(descriptor, owned);
}

std::unique_ptr<InputStream> StandardInputStream() { return DescriptorInputStream(::_fileno(stdin), false); }

std::unique_ptr<InputStream> OpenInputStream(const std::string& path, std::string& error)
{
    const int descriptor = ::_wopen(WideFromUtf8(path).c_str(), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        error = SystemErrorText(errno);
        return nullptr;
    }
    if (::GetFileType(reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor))) == FILE_TYPE_DISK)
        return std::make_unique<FileStream>(descriptor);
    return DescriptorInputStream(descriptor, true);
}

} // namespace platform
