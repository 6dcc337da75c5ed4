#include "platform/core/replacement_file.h"

namespace platform {

namespace {

constexpr std::size_t FlushBytes = 65536;

} // namespace

ReplacementFile::ReplacementFile(std::intptr_t handle, std::string temporary, std::string target)
    : handle_(handle), temporary_(std::move(temporary)), target_(std::move(target))
{
}

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::write(std::string_view bytes)
{
    if (!failure_.empty())
        return false;
    buffer_.append(bytes);
    return buffer_.size() < FlushBytes || flush();
}

bool ReplacementFile::commit(std::string& error)
{
    if (failure_.empty() && flush())
        failure_ = finish();
    if (!failure_.empty())
        discard();
    error = failure_;
    return failure_.empty();
}

bool ReplacementFile::flush()
{
    if (!buffer_.empty())
        failure_ = writeOut(buffer_);
    buffer_.clear();
    return failure_.empty();
}

} // namespace platform
