#include "cli/outputs/line_output.h"

#include "platform/core/system_error.h"

#include <cerrno>

namespace cli {

LineOutput::LineOutput(std::FILE* stream, std::string name, std::string program, std::FILE* errors)
    : stream_(stream), name_(std::move(name)), program_(std::move(program)), errors_(errors)
{
}

void LineOutput::print(const std::string& line)
{
    if (readerGone_)
        return;
    errno = 0;
    if (std::fputs(line.c_str(), stream_) >= 0 && std::fputc('\n', stream_) != EOF && std::fflush(stream_) == 0)
        return;
    const int error = errno;
    std::clearerr(stream_);
    if (error == EPIPE) {
        readerGone_ = true;
        return;
    }
    if (!failed_)
        std::fprintf(errors_, "%s: cannot write to %s: %s\n", program_.c_str(), name_.c_str(),
                     platform::SystemErrorText(error != 0 ? error : EIO).c_str());
    failed_ = true;
}

} // namespace cli
