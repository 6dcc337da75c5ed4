#include "cli/decoding/block_recorder.h"

#include "analysis/spectrum_analyser.h"
#include "platform/core/crt.h"

namespace cli {

BlockRecorder::BlockRecorder(std::unique_ptr<platform::ReplacementFile> spectrum, std::string path)
    : spectrum_(std::move(spectrum)), path_(std::move(path))
{
}

void BlockRecorder::blockAnalysed(const std::int32_t* magnitudes, std::uint32_t arrivalTick,
                                  std::int32_t detectionLevel)
{
    lastArrivalTick_.store(arrivalTick);
    const std::uint64_t index = blocks_.fetch_add(1);
    if (spectrum_ == nullptr || failed_.load(std::memory_order_relaxed))
        return;
    std::string row =
        std::to_string(index) + ',' + std::to_string(arrivalTick) + ',' + platform::FormatInt(detectionLevel);
    for (std::int32_t k = 0; k < analysis::BinCount; ++k) {
        row += ',';
        row += platform::FormatInt(magnitudes[k]);
    }
    row += '\n';
    if (!spectrum_->write(row))
        failed_.store(true, std::memory_order_release);
}

std::string BlockRecorder::untoldFailure()
{
    if (told_ || !failed_.load(std::memory_order_acquire))
        return {};
    told_ = true;
    return failureMessage(spectrum_->failure());
}

bool BlockRecorder::finish(std::string& message)
{
    message.clear();
    if (spectrum_ == nullptr)
        return true;
    std::string reason;
    const bool written = spectrum_->commit(reason);
    spectrum_.reset();
    if (!written && !told_)
        message = failureMessage(reason);
    told_ = told_ || !written;
    return written;
}

std::string BlockRecorder::failureMessage(const std::string& reason) const
{
    return "cannot write the spectrum file " + path_ + ": " + reason;
}

} // namespace cli
