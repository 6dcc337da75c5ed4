#include "cli/desktop/dropped_audio_report.h"

#include "cli/options/desktop_options.h"
#include "platform/core/console.h"

namespace cli {

namespace {

constexpr std::uint64_t BlockSamples = 256;
constexpr std::uint64_t SamplesPerSecond = 11025;

std::string Blocks(std::uint32_t count) { return std::to_string(count) + (count == 1 ? " block" : " blocks"); }

} // namespace

void DroppedAudioReport::audioDropped(std::uint32_t blocks, std::uint32_t blocksInCapture)
{
    platform::WriteText(errors_, DroppedAudioLine(blocks, blocksInCapture) + "\n");
    std::fflush(errors_);
}

std::string DroppedAudioLine(std::uint32_t blocks, std::uint32_t blocksInCapture)
{
    const std::uint64_t ms = (blocks * BlockSamples * 1000 + SamplesPerSecond / 2) / SamplesPerSecond;
    return std::string(DesktopProgram) + ": audio dropped: " + Blocks(blocks) + " (" + std::to_string(ms)
        + " ms) the receiver could not keep up with; " + Blocks(blocksInCapture) + " in this capture";
}

} // namespace cli
