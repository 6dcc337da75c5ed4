#include "cli/outputs/line_output.h"

#include "platform/core/console.h"
#include "platform/core/system_error.h"

#include <cerrno>

namespace cli {

LineOutput::LineOutput(std::FILE* stream, std::string name, std::string program, std::FILE* errors)
    : stream_(stream), name_(std::move(name)), program_(std::move(program)), errors_(errors)
{
}

void LineOutput::print(const std::string& line)
{
    const std::lock_guard lock(printing_);
    if (readerGone_)
        return;
    errno = 0;
    if (platform::WriteText(stream_, line + '\n') && std::fflush(stream_) == 0)
        return;
    const int error = errno;
    std::clearerr(stream_);
    if (error == EPIPE) {
        readerGone_ = true;
        return;
    }
    if (!failed_)
        platform::WriteText(errors_,
                            program_ + ": cannot write to " + name_ + ": "
                                + platform::SystemErrorText(error != 0 ? error : EIO) + "\n");
    failed_ = true;
}

} // namespace cli
