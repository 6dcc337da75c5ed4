// The desktop's word on audio the receiver could not keep up with: one line on the error stream
// for each overrun of the capture ring (a run of dropped blocks), as the window's status strip
// tells it (ui/status_strip.h), with the audio lost in it and in the capture so far.
#pragma once

#include "ui/status_strip.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace cli {

class DroppedAudioReport final : public DroppedAudioListener {
public:
    explicit DroppedAudioReport(std::FILE* errors) : errors_(errors) {}
    void audioDropped(std::uint32_t blocks, std::uint32_t blocksInCapture) override;

private:
    std::FILE* errors_;
};

// "korvale: audio dropped: 3 blocks (70 ms) the receiver could not keep up with; 4 blocks in
// this capture"
std::string DroppedAudioLine(std::uint32_t blocks, std::uint32_t blocksInCapture);

} // namespace cli
