// Counts the analysed blocks (for progress) and, when given a spectrum file, writes one CSV row
// per block: block index, arrival tick, detection level, then the 128 magnitudes. The rows are
// written by the capture worker; the messages are taken on the program's own thread.
#pragma once

#include "context/decoder_context.h"
#include "platform/core/replacement_file.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace cli {

class BlockRecorder final : public BlockObserver {
public:
    BlockRecorder() = default;
    // The spectrum takes the place of the file at `path` in finish(), once it is complete.
    BlockRecorder(std::unique_ptr<platform::ReplacementFile> spectrum, std::string path);

    void blockAnalysed(const std::int32_t* magnitudes, std::uint32_t arrivalTick, std::int32_t detectionLevel) override;

    std::uint64_t blocks() const { return blocks_.load(); }
    // The arrival tick of the last block counted, once there is one.
    std::uint32_t lastArrivalTick() const { return lastArrivalTick_.load(); }
    // The message for a row that could not be written, with the path and the system's reason:
    // once, as soon as it happened; empty otherwise.
    std::string untoldFailure();
    // After the last block: puts the spectrum in place. False when it could not be written
    // whole, with `message` set unless untoldFailure() has told it already.
    bool finish(std::string& message);

private:
    std::string failureMessage(const std::string& reason) const;

    std::unique_ptr<platform::ReplacementFile> spectrum_;
    std::string path_;
    std::atomic<std::uint64_t> blocks_{0};
    std::atomic<std::uint32_t> lastArrivalTick_{0}; // stored before the block is counted
    std::atomic<bool> failed_{false};               // set once the spectrum's failure() holds its reason
    bool told_ = false;
};

} // namespace cli
