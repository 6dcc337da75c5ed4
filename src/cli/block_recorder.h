// Counts the analysed blocks (for progress) and, when given a file, writes one CSV row per
// block: block index, arrival tick, detection level, then the 128 magnitudes.
#pragma once

#include "context/decoder_context.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace cli {

class BlockRecorder final : public BlockObserver {
public:
    explicit BlockRecorder(std::FILE* spectrum = nullptr) : spectrum_(spectrum) {}

    void blockAnalysed(const std::int32_t* magnitudes, std::uint32_t arrivalTick, std::int32_t detectionLevel) override;

    std::uint64_t blocks() const { return blocks_.load(); }
    // False once a row could not be written.
    bool written() const { return !failed_.load(); }

private:
    std::FILE* spectrum_;
    std::atomic<std::uint64_t> blocks_{0};
    std::atomic<bool> failed_{false};
};

} // namespace cli
